/*
 * Renders a TBusFrame as readable text for the traffic columns and saved lines. Decoded chooses by
 * the frame's kind. Requests and write echoes go through Addressed. Replies go through Reply,
 * which tests for an exception, then missing bytes, then the CRC, before naming the function.
 * IsError applies the same length, function and CRC tests to decide whether a reply is sound, and
 * Line joins all the columns.
 */
#include "link/bus_frame_text.h"

#include "link/link_counters.h"
#include "link/modbus_rtu.h"

#include <QByteArray>
#include <QDateTime>

namespace {

using namespace ModbusRtu;

// Eight bytes: address, function, two words and two CRC bytes.
constexpr int RequestLength = 8;  // address, function, two words, CRC

// Big-endian, as Modbus sends words: bytes 0x01 0x2C give 300. The caller ensures offset + 1 is in
// range.
quint16 Word(std::span<const quint8> bytes, size_t offset) {
    return static_cast<quint16>((bytes[offset] << 8) | bytes[offset + 1]);
}

bool KnownFunction(quint8 function) {
    return function == ReadHoldingRegisters || function == WriteSingleRegister ||
           function == WriteMultipleRegisters;
}

QString FunctionName(quint8 function) {
    switch (function) {
        case ReadHoldingRegisters: return QStringLiteral("Read holding registers");
        case WriteSingleRegister: return QStringLiteral("Write single register");
        case WriteMultipleRegisters: return QStringLiteral("Write multiple registers");
        default: return QStringLiteral("Function %1").arg(function);
    }
}

// The meaning as the first word of its clause.
QString ExceptionName(quint8 code) {
    QString meaning = ExceptionMeaning(code);
    // Upper-cases only the first character and leaves the rest as ExceptionMeaning gives it.
    meaning[0] = meaning[0].toUpper();
    return meaning;
}

QString Exception(std::span<const quint8> bytes) {
    return QStringLiteral("Exception %1 to %2: %3")
        .arg(bytes[2])
        .arg(FunctionName(bytes[1] & ~ExceptionFlag), ExceptionName(bytes[2]));
}

// A request, or a write's echo: the function with its register, count or value.
QString Addressed(std::span<const quint8> bytes) {
    const quint8 function = bytes[1];
    // An unknown function or a frame shorter than a full request shows only the function name, so
    // Word never reads past the bytes.
    if (!KnownFunction(function) || bytes.size() < RequestLength) return FunctionName(function);
    const quint16 address = Word(bytes, 2);
    const quint16 second = Word(bytes, 4);
    // For a single-register write, the second word is the value, shown in decimal and as four hex
    // digits.
    if (function == WriteSingleRegister) {
        return QStringLiteral("%1, address %2, value %3 (0x%4)")
            .arg(FunctionName(function))
            .arg(address)
            .arg(second)
            .arg(second, 4, 16, QLatin1Char('0'));
    }
    // For a read or a multiple write, the words are the start register and the count.
    return QStringLiteral("%1, start %2, count %3")
        .arg(FunctionName(function))
        .arg(address)
        .arg(second);
}

QString Missing(const TBusFrame& frame) {
    return QStringLiteral("%1 (%2 of %3)")
        .arg(StatusText(StatusBytesMissing))
        .arg(frame.Bytes.size())
        .arg(frame.Expected);
}

QString Reply(const TBusFrame& frame) {
    const std::span<const quint8> bytes = frame.Bytes;
    if (IsException(bytes)) return Exception(bytes);
    // An exception is tested first because it is shorter than the awaited reply. Missing bytes are
    // tested before the CRC, since a cut-off frame's CRC cannot match.
    if (bytes.size() < frame.Expected) return Missing(frame);
    if (!CrcMatches(bytes)) return StatusText(StatusCrcError);
    if (bytes[1] == ReadHoldingRegisters) {
        return QStringLiteral("%1, %2 registers")
            .arg(FunctionName(ReadHoldingRegisters))
            .arg((bytes.size() - 5) / 2);
    }
    return Addressed(bytes);
}

QString Unexpected(const TBusFrame& frame) {
    const QString text = QStringLiteral("Unexpected bytes (%1").arg(frame.Bytes.size());
    // Gives "Unexpected bytes (7, 5 expected)" while a reply was awaited, else "Unexpected bytes
    // (7)".
    return frame.Expected > 0 ? text + QStringLiteral(", %1 expected)").arg(frame.Expected)
                              : text + QLatin1Char(')');
}

}  // namespace

namespace BusFrameText {

QString Time(qint64 timeMs) {
    return QDateTime::fromMSecsSinceEpoch(timeMs).toString(QStringLiteral("HH:mm:ss.zzz"));
}

QString Direction(const TBusFrame& frame) {
    return frame.kind == TBusFrame::Kind::Request ? QStringLiteral("TX") : QStringLiteral("RX");
}

QString ReplyTime(const TBusFrame& frame) {
    return frame.ReplyMs < 0 ? QString() : QStringLiteral("%1 ms").arg(frame.ReplyMs);
}

QString Decoded(const TBusFrame& frame) {
    switch (frame.kind) {
        case TBusFrame::Kind::Request:
            // Fewer than two bytes hold no function byte. A request then shows nothing, and a
            // reply shows missing bytes.
            return frame.Bytes.size() < 2 ? QString() : Addressed(frame.Bytes);
        case TBusFrame::Kind::Reply: return frame.Bytes.size() < 2 ? Missing(frame) : Reply(frame);
        case TBusFrame::Kind::Unanswered:
            // An unanswered frame with no bytes means nothing came at all, so it reads as a
            // timeout.
            if (frame.Bytes.empty()) return StatusText(StatusTimeout);
            return IsException(frame.Bytes) ? Exception(frame.Bytes) : Missing(frame);
        case TBusFrame::Kind::Unexpected: return Unexpected(frame);
    }
    return QString();
}

QString Hex(std::span<const quint8> bytes) {
    return QString::fromLatin1(QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                                       static_cast<qsizetype>(bytes.size()))
                                   .toHex(' ')
                                   .toUpper());
}

bool IsError(const TBusFrame& frame) {
    switch (frame.kind) {
        case TBusFrame::Kind::Request: return false;
        case TBusFrame::Kind::Reply:
            // The length test comes first, so Bytes[1] is read only when two bytes are present.
            // Any function byte other than the three known ones counts as an error.
            return frame.Bytes.size() < std::max<size_t>(frame.Expected, 2) ||
                   !KnownFunction(frame.Bytes[1]) || !CrcMatches(frame.Bytes);
        default: return true;
    }
}

QString Line(const TBusFrame& frame) {
    // The reply time is right-aligned in eight characters so the columns line up. It stays blank
    // for requests.
    QString line = QStringLiteral("%1 %2 %3  %4")
                       .arg(Time(frame.TimeMs), Direction(frame))
                       .arg(ReplyTime(frame), 8)
                       .arg(Decoded(frame));
    // Bytes are appended only when some exist, so a timeout line ends with its text.
    if (!frame.Bytes.empty()) line += QStringLiteral("  ") + Hex(frame.Bytes);
    return line;
}

}  // namespace BusFrameText
