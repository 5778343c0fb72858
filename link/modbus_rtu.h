#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>
#include <span>
#include <vector>

// The Modbus RTU rules every master here shares: the function codes in use, the CRC
// that ends a frame, exception replies, the length a reply must have, and requests
// built byte for byte.
namespace ModbusRtu {

inline constexpr quint8 ReadHoldingRegisters = 3;
inline constexpr quint8 WriteSingleRegister = 6;
inline constexpr quint8 WriteMultipleRegisters = 16;
inline constexpr quint8 ExceptionFlag = 0x80;
inline constexpr quint8 BusyException = 6;  // slave device busy
inline constexpr int CrcLength = 2;
inline constexpr int ExceptionReplyLength = 5;  // address, function | 0x80, code, CRC
inline constexpr int WriteReplyLength = 8;      // address, function, two words, CRC
// The most words one function-16 request can carry: its byte count is one byte.
inline constexpr int MaxWriteWords = 127;

// The two bytes that follow a frame's body: its CRC, low byte first.
std::array<quint8, CrcLength> CrcBytes(std::span<const quint8> body);
// The frame's last two bytes are the CRC of the rest.
bool CrcMatches(std::span<const quint8> frame);
bool CrcMatches(const QByteArray& frame);
void AppendCrc(QByteArray& frame);

// A whole exception reply with a good CRC.
bool IsException(std::span<const quint8> frame);
bool IsException(const QByteArray& frame);
// The exception code of such a reply.
std::optional<quint8> ExceptionCode(std::span<const quint8> frame);

// The exception codes of the Modbus application protocol and what each means, in lower
// case to stand inside a sentence.
struct ExceptionKind {
    quint8 Code;
    const char* Meaning;
};
inline constexpr std::array<ExceptionKind, 9> ExceptionKinds{{
    {1, "illegal function"},
    {2, "illegal data address"},
    {3, "illegal data value"},
    {4, "slave device failure"},
    {5, "acknowledge"},
    {6, "slave device busy"},
    {8, "memory parity error"},
    {10, "gateway path unavailable"},
    {11, "gateway target device failed to respond"},
}};
// The meaning of an exception code; "unknown exception" for a code not in the table.
QString ExceptionMeaning(quint8 code);

// A reply starts with the address of the slave that sends it, and only the slave asked
// may answer. Another's reply, however sound its bytes, is no answer to the request: on
// a shared line, or behind a TCP gateway, it would show another device's values.
bool IsFromSlave(std::span<const quint8> reply, quint8 slave);

// The length of a normal reply to a request: a read's byte count and words, or a
// write's echo. Exceptions are ExceptionReplyLength whatever was asked.
constexpr int ReplyLength(quint8 function, quint16 count) {
    return function == ReadHoldingRegisters ? 2 * count + 5 : WriteReplyLength;
}

// A request of one of the three functions, before it is addressed to a slave.
struct Request {
    quint8 Function = ReadHoldingRegisters;
    quint16 Address = 0;
    quint16 Count = 0;           // the registers a read asks for
    std::vector<quint16> Words;  // what a write carries

    static Request Read(quint16 start, quint16 count) {
        return {ReadHoldingRegisters, start, count, {}};
    }
    static Request WriteOne(quint16 address, quint16 value) {
        return {WriteSingleRegister, address, 1, {value}};
    }
    static Request WriteMany(quint16 start, std::vector<quint16> words) {
        const auto count = static_cast<quint16>(words.size());
        return {WriteMultipleRegisters, start, count, std::move(words)};
    }
};

// The whole frame of a request to a slave, with its CRC, and its length.
QByteArray Frame(quint8 slave, const Request& request);
int FrameLength(const Request& request);

// Whole requests with their CRC.
QByteArray ReadRequest(quint8 slave, quint16 start, quint16 count);
QByteArray WriteSingleRequest(quint8 slave, quint16 address, quint16 value);
QByteArray WriteMultipleRequest(quint8 slave, quint16 start, std::span<const quint16> words);

}  // namespace ModbusRtu
