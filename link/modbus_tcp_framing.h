#pragma once

#include "link/dropped_bytes_report.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// Modbus TCP as a port to a TCP-to-RTU gateway speaks it. Each RTU frame the master
// writes (address, PDU, CRC) goes out as the MBAP header and the PDU: the address is
// the unit identifier and the CRC is left off, as TCP keeps the bytes whole. Each reply
// comes back up as the RTU frame it stands for, with its CRC, so the master judges it
// as any other. A reply is handed up only when it carries the transaction identifier
// of the request last sent: a late reply to a request already given up is dropped,
// never taken for the answer to the next one.
class ModbusTcpFraming {
public:
    static constexpr int HeaderLength = 7;  // transaction, protocol, length, unit
    // The most the length field may say: the unit and the longest PDU.
    static constexpr int MaxFollowing = 254;

    // The MBAP frame of an RTU frame, under a new transaction identifier. Empty when
    // the bytes are too few to be a frame.
    QByteArray Wrap(QByteArrayView rtuFrame);
    // Takes bytes as they arrive; answers the replies completed by them, as RTU frames.
    QByteArray Unwrap(QByteArrayView wire);
    // Replies dropped: another transaction's, or bytes that are no Modbus TCP.
    int Dropped() const { return dropped; }
    // A new connection, or none: nothing is awaited and nothing half-received is kept;
    // drops not yet logged are logged now.
    void Reset();

private:
    QByteArray TakeFrame(int following);

    quint16 lastTransaction = 0;
    std::optional<quint16> awaited;
    QByteArray pending;  // the start of a frame not yet complete
    int dropped = 0;
    // A server may send either without end: the log hears of it once a minute at most.
    DroppedBytesReport noFrame{QStringLiteral("bytes of no frame")};
    DroppedBytesReport otherTransactions{QStringLiteral("bytes of replies to other transactions")};
};
