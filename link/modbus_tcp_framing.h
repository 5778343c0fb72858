#pragma once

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
    // A new connection: nothing is awaited and nothing half-received is kept.
    void Reset();

private:
    QByteArray TakeFrame(int following);

    quint16 lastTransaction = 0;
    std::optional<quint16> awaited;
    QByteArray pending;  // the start of a frame not yet complete
    int dropped = 0;
};
