/*
 * Keeps the link's traffic counters and status, and maps each status code to the text and colour
 * that displays show. Every TPocitadlo setter changes the counts first and then calls Changed, so
 * the one handler sees the new values. The counters wrap through NextCount.
 */
#include "link/link_counters.h"

#include "link/modbus_rtu.h"

namespace {

constexpr quint32 Red = 0xFF0000;
constexpr quint32 Green = 0x008000;

constexpr quint32 LargestCount = 1'000'000'000;

}  // namespace

// At LargestCount the next event gives 0, as in 999,999,999 → 1,000,000,000 → 0, so a counter
// stays at or below a billion and quint32 cannot overflow.
quint32 NextCount(quint32 count) { return count >= LargestCount ? 0 : count + 1; }

QString StatusText(quint8 code) {
    switch (code) {
        case StatusDisconnected: return QStringLiteral("Disconnected");
        case StatusCommunicationError: return QStringLiteral("Disconnected - communication error");
        case StatusConnected: return QStringLiteral("Connected");
        case StatusAnswerOk: return QStringLiteral("Connected - answer OK");
        case StatusBytesMissing: return QStringLiteral("Bytes missing");
        case StatusCrcError: return QStringLiteral("CRC error");
        case StatusTimeout: return QStringLiteral("Timeout");
        case StatusException: return QStringLiteral("Exception");
        // StatusNone and any code outside the table get an empty text.
        default: return QString();
    }
}

QString ExceptionStatusText(quint8 exceptionCode) {
    return QStringLiteral("Exception %1, %2")
        .arg(exceptionCode)
        .arg(ModbusRtu::ExceptionMeaning(exceptionCode));
}

std::optional<quint32> StatusColor(quint8 code) {
    switch (code) {
        case StatusDisconnected:
        case StatusCommunicationError:
        case StatusBytesMissing:
        case StatusCrcError:
        case StatusTimeout:
        // Disconnection and every failed reply show red, only a good answer shows green, and
        // StatusConnected and StatusNone fall to no colour.
        case StatusException: return Red;
        case StatusAnswerOk: return Green;
        default: return std::nullopt;
    }
}

// No handler can be set yet, so the first Changed reports to nobody.
TPocitadlo::TPocitadlo() { Reset(); }

void TPocitadlo::Reset() {
    counts.Rx = 0;
    counts.Tx = 0;
    counts.Err = 0;
    counts.Status = StatusNone;  // the text stays: the last word on the link remains visible
    Changed();
}

void TPocitadlo::IncRx() {
    counts.Rx = NextCount(counts.Rx);
    Changed();
}

void TPocitadlo::IncTx() {
    counts.Tx = NextCount(counts.Tx);
    Changed();
}

void TPocitadlo::IncErr() {
    counts.Err = NextCount(counts.Err);
    Changed();
}

void TPocitadlo::SetStatus(quint8 code) {
    counts.Status = code;
    counts.StatusText = StatusText(code);
    Changed();
}

void TPocitadlo::SetException(quint8 exceptionCode) {
    counts.Status = StatusException;
    counts.StatusText = ExceptionStatusText(exceptionCode);
    Changed();
}

// An empty handler is skipped, and the handler gets the live counts by reference rather than a
// copy.
void TPocitadlo::Changed() {
    if (OnChange) {
        OnChange(counts);
    }
}
