/*
 * Turns each RTU frame the master writes into an MBAP frame, and MBAP replies back into RTU
 * frames. Wrap stamps a fresh transaction number and records it as awaited. Unwrap gathers
 * arriving bytes in pending, cuts them at each header's length field and passes each whole frame
 * to TakeFrame, which hands up only the awaited transaction and then clears awaited, so a repeat
 * of the same reply is dropped. Reset forgets the awaited number and any half-received bytes;
 * lastTransaction and the dropped count carry on across connections.
 */
#include "link/modbus_tcp_framing.h"

#include "link/link_log.h"
#include "link/modbus_rtu.h"

namespace {

constexpr int AddressLength = 1;
constexpr int MinimumFollowing = 2;  // the unit and a function code

// Big-endian word at at and at + 1; Unwrap only reads header words once pending holds a whole
// header.
quint16 Word(const QByteArray& bytes, int at) {
    return static_cast<quint16>(static_cast<quint8>(bytes[at]) << 8 |
                                static_cast<quint8>(bytes[at + 1]));
}

void AppendWord(QByteArray& bytes, quint16 word) {
    bytes.append(static_cast<char>(word >> 8));
    bytes.append(static_cast<char>(word & 0xFF));
}

void Warn(const std::optional<QString>& line) {
    if (line) qCWarning(lcLink).noquote() << "Modbus TCP:" << *line;
}

void Inform(const std::optional<QString>& line) {
    if (line) qCInfo(lcLink).noquote() << "Modbus TCP:" << *line;
}

}  // namespace

QByteArray ModbusTcpFraming::Wrap(QByteArrayView rtuFrame) {
    // A read request of 8 bytes (address, function, four bytes, CRC) gives pduLength 5, a length
    // field of 6 and a 12-byte MBAP frame; fewer than 4 bytes leave no function code, and the
    // empty result makes the caller refuse the write.
    const qsizetype pduLength = rtuFrame.size() - AddressLength - ModbusRtu::CrcLength;
    if (pduLength < 1) return {};
    // As a quint16 the counter wraps from 65535 to 0.
    awaited = ++lastTransaction;
    QByteArray frame;
    frame.reserve(HeaderLength + pduLength);
    AppendWord(frame, lastTransaction);
    AppendWord(frame, 0);  // the protocol: Modbus
    AppendWord(frame, static_cast<quint16>(AddressLength + pduLength));
    // The slave address becomes the unit identifier, the header's last byte; the CRC is not
    // copied.
    frame.append(rtuFrame.first(AddressLength + pduLength));
    return frame;
}

QByteArray ModbusTcpFraming::Unwrap(QByteArrayView wire) {
    pending.append(wire);
    QByteArray replies;
    while (pending.size() >= HeaderLength) {
        // The length field counts the unit and the PDU, so a whole frame is HeaderLength - 1 +
        // following bytes: a one-register read reply has following 5 and takes 11 bytes.
        const int following = Word(pending, 4);
        if (Word(pending, 2) != 0 || following < MinimumFollowing || following > MaxFollowing) {
            // A stream that is not Modbus TCP has no frame boundary left to find.
            Warn(noFrame.Dropped(pending.size()));
            pending.clear();
            ++dropped;
            break;
        }
        // A partial frame stays in pending and is finished by a later call.
        if (pending.size() < HeaderLength - 1 + following) break;
        replies += TakeFrame(following);
    }
    return replies;
}

// The frame at the start of what is pending, as an RTU frame when it is the awaited one.
QByteArray ModbusTcpFraming::TakeFrame(int following) {
    const quint16 transaction = Word(pending, 0);
    QByteArray rtu = pending.mid(HeaderLength - 1, following);
    pending.remove(0, HeaderLength - 1 + following);
    // When no request is awaited, every frame is dropped here.
    if (transaction != awaited) {
        Inform(otherTransactions.Dropped(HeaderLength - 1 + following));
        ++dropped;
        return {};
    }
    awaited.reset();
    // The RTU frame is rebuilt with a CRC so the master's own CRC check passes.
    ModbusRtu::AppendCrc(rtu);
    return rtu;
}

void ModbusTcpFraming::Reset() {
    awaited.reset();
    pending.clear();
    Warn(noFrame.Flush());
    Inform(otherTransactions.Flush());
}
