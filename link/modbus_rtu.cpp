/*
 * Builds Modbus RTU request frames and checks reply frames. Each request is the slave address,
 * function code and big-endian fields, followed by a CRC sent low byte first. CrcMatches
 * recomputes the CRC over all but the last two bytes. IsException and ExceptionCode build on it,
 * so only a frame of the exception length with the flag set and a good CRC counts. Frame chooses
 * the builder from the function code, and FrameLength gives that frame's length without building
 * it.
 */
#include "link/modbus_rtu.h"

#include "link/crc16.h"

namespace ModbusRtu {

namespace {

std::span<const quint8> Bytes(const QByteArray& frame) {
    // A view over the array's bytes, not a copy, valid only while the frame lives.
    return {reinterpret_cast<const quint8*>(frame.constData()), static_cast<size_t>(frame.size())};
}

// The high byte goes first.
void Put16(QByteArray& frame, quint16 value) {
    frame.append(static_cast<char>(value >> 8));
    frame.append(static_cast<char>(value & 0xFF));
}

QByteArray Begin(quint8 slave, quint8 function, quint16 address) {
    QByteArray frame;
    frame.append(static_cast<char>(slave));
    frame.append(static_cast<char>(function));
    Put16(frame, address);
    return frame;
}

}  // namespace

std::array<quint8, CrcLength> CrcBytes(std::span<const quint8> body) {
    const quint16 crc = Crc16Modbus(body);
    // Modbus sends the CRC low byte first, so 0x1234 goes out as 0x34, 0x12.
    return {static_cast<quint8>(crc & 0xFF), static_cast<quint8>(crc >> 8)};
}

bool CrcMatches(std::span<const quint8> frame) {
    // At least one byte must precede the CRC, so frames of two bytes or fewer never match.
    if (frame.size() < CrcLength + 1) return false;
    const size_t body = frame.size() - CrcLength;
    const auto crc = CrcBytes(frame.first(body));
    return frame[body] == crc[0] && frame[body + 1] == crc[1];
}

bool CrcMatches(const QByteArray& frame) { return CrcMatches(Bytes(frame)); }

void AppendCrc(QByteArray& frame) {
    for (quint8 byte : CrcBytes(Bytes(frame)))
        frame.append(static_cast<char>(byte));
}

// The length test comes first, ahead of reading the function byte.
bool IsException(std::span<const quint8> frame) {
    return frame.size() == ExceptionReplyLength && (frame[1] & ExceptionFlag) != 0 &&
           CrcMatches(frame);
}

bool IsException(const QByteArray& frame) { return IsException(Bytes(frame)); }

std::optional<quint8> ExceptionCode(std::span<const quint8> frame) {
    if (!IsException(frame)) return std::nullopt;
    return frame[2];
}

QString ExceptionMeaning(quint8 code) {
    for (const ExceptionKind& kind : ExceptionKinds) {
        // Codes not in ExceptionKinds read "unknown exception".
        if (kind.Code == code) return QString::fromLatin1(kind.Meaning);
    }
    return QStringLiteral("unknown exception");
}

bool IsFromSlave(std::span<const quint8> reply, quint8 slave) {
    // An empty reply is from no slave.
    return !reply.empty() && reply.front() == slave;
}

QByteArray ReadRequest(quint8 slave, quint16 start, quint16 count) {
    QByteArray frame = Begin(slave, ReadHoldingRegisters, start);
    Put16(frame, count);
    AppendCrc(frame);
    return frame;
}

QByteArray WriteSingleRequest(quint8 slave, quint16 address, quint16 value) {
    QByteArray frame = Begin(slave, WriteSingleRegister, address);
    Put16(frame, value);
    AppendCrc(frame);
    return frame;
}

QByteArray WriteMultipleRequest(quint8 slave, quint16 start, std::span<const quint16> words) {
    QByteArray frame = Begin(slave, WriteMultipleRegisters, start);
    Put16(frame, static_cast<quint16>(words.size()));
    // The byte count is twice the word count, narrowed to one byte, and TModbusKomunikator limits
    // the count to MaxWriteWords before framing.
    frame.append(static_cast<char>(2 * words.size()));
    for (quint16 word : words)
        Put16(frame, word);
    AppendCrc(frame);
    return frame;
}

QByteArray Frame(quint8 slave, const Request& request) {
    switch (request.Function) {
        case WriteSingleRegister:
            // at(0) throws std::out_of_range for a single write with no words.
            return WriteSingleRequest(slave, request.Address, request.Words.at(0));
        case WriteMultipleRegisters:
            return WriteMultipleRequest(slave, request.Address, request.Words);
        // Every other function code, not only function 3, is framed as a read.
        default: return ReadRequest(slave, request.Address, request.Count);
    }
}

int FrameLength(const Request& request) {
    constexpr int Fixed = 6 + CrcLength;  // address, function, two words, CRC
    return request.Function == WriteMultipleRegisters
               ? Fixed + 1 + 2 * static_cast<int>(request.Words.size())
               : Fixed;
}

}  // namespace ModbusRtu
