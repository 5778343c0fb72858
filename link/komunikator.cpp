/*
 * Drives one serial port as a request-and-reply master. SendFrame writes a request and records in
 * expectedLength how many reply bytes are awaited. The port's arrival callback, DataReceived,
 * sorts what comes into a whole reply to judge, an early answer, a partial one to wait for, or
 * bytes to drop. expectedLength is nonzero only while a reply is awaited, and Judge zeroes it
 * before CheckAnswer so a handler may send again at once. WakeForRest tells the port how many more
 * bytes to wait for. When a traffic handler is set, every step is also reported as a TBusFrame.
 */
#include "link/komunikator.h"

#include "link/link_log.h"
#include "link/link_texts.h"

#include <QByteArray>
#include <QDateTime>

#include <algorithm>
#include <limits>

namespace {

QByteArray HexDump(const quint8* bytes, int count) {
    return QByteArray(reinterpret_cast<const char*>(bytes), count).toHex(' ').toUpper();
}

}  // namespace

TKomunikator::TKomunikator(std::unique_ptr<SerialPort> serialPort) : port(std::move(serialPort)) {
    // Applies the default settings at construction, so the port and the settings copy agree from
    // the start.
    SetSettings(TCommSettings{});
    port->SetDataArrivalHandler([this](int bytesWaiting) { DataReceived(bytesWaiting); });
    port->SetLineLostHandler([this](const QString& reason) { CloseLostLine(reason); });
}

// Clears the arrival handler, whose lambda captures this.
TKomunikator::~TKomunikator() { port->SetDataArrivalHandler(nullptr); }

void TKomunikator::SetSettings(const TCommSettings& newSettings) {
    settings = newSettings;
    port->SetPortName(settings.PortName);
    port->SetBaudRateCode(settings.BaudRate);
    port->SetParity(settings.Parity);
    port->SetDataBits(settings.Databits);
    port->SetStopBits(settings.Stopbits);
    port->SetFlowControl(settings.FlowControl);
    // Called last, so the port's speed code ends as brUser whatever newSettings.BaudRate held.
    SetUserBaudRate(settings.UserBaudRate);
}

void TKomunikator::SetPortName(const QString& name) {
    port->SetPortName(name);
    settings.PortName = name;
}

void TKomunikator::SetUserBaudRate(quint32 bitsPerSecond) {
    port->SetBaudRateCode(TBaudRateCode::brUser);
    port->SetUserBaudRate(bitsPerSecond);
    settings.BaudRate = TBaudRateCode::brUser;
    settings.UserBaudRate = bitsPerSecond;
}

void TKomunikator::SetParity(TParity parity) {
    port->SetParity(parity);
    settings.Parity = parity;
}

void TKomunikator::SetStopBits(TStopBits stopBits) {
    port->SetStopBits(stopBits);
    settings.Stopbits = stopBits;
}

bool TKomunikator::Active() const { return port->IsOpen(); }

void TKomunikator::Open() {
    if (port->IsOpen()) {
        return;
    }
    // Counters and reply state are reset before opening, so a reopened port starts with no awaited
    // reply and no open burst.
    counters.Reset();
    expectedLength = 0;
    burstOpen = false;
    try {
        port->Open();
    } catch (...) {
        // A close error after a failed open is swallowed, so the original open exception is the
        // one rethrown.
        try {
            port->Close();
        } catch (const ESerialPortError&) {
            // the open failure is the one worth reporting
        }
        counters.SetStatus(StatusCommunicationError);
        throw;
    }
    qCInfo(lcLink) << "opened" << settings.PortName << settings.UserBaudRate << "Bd";
    counters.SetStatus(StatusConnected);
}

void TKomunikator::Close() {
    if (!port->IsOpen()) {
        return;
    }
    port->Close();
    qCInfo(lcLink) << "closed" << settings.PortName;
    counters.SetStatus(StatusDisconnected);
}

void TKomunikator::CloseLostLine(const QString& reason) {
    // Acts only on an open port, so a second loss report does nothing.
    if (!port->IsOpen()) return;
    qCWarning(lcLink) << "line lost:" << reason;
    try {
        port->Close();
    } catch (const ESerialPortError&) {
        // the device is gone already
    }
    // Zeroed so the next send does not count the lost request as a timeout.
    expectedLength = 0;
    counters.SetStatus(StatusCommunicationError);
    LineLost(reason);
}

void TKomunikator::SendFrame(const TCommFrame& frame, quint16 expected) {
    if (!port->IsOpen()) {
        throw ECommError(LinkTexts::PortInactive);
    }
    // The previous unanswered request is settled before expectedLength is overwritten, counting it
    // as a timeout.
    SettleUnansweredRequest();
    expectedLength = expected;
    partialArrivalMs.reset();
    // Stale input is discarded, so a late reply to an earlier request is not taken for this one's.
    port->DiscardInput();
    if (!port->IsOpen()) {  // the device went away just now; the owner has been told
        expectedLength = 0;
        return;
    }
    // With the new expectedLength set, the port waits for the whole reply, or for the shortest
    // early answer.
    WakeForRest(0);
    qCDebug(lcLinkFrames).noquote() << "tx" << HexDump(frame.Data.data(), frame.Length);
    port->Write(frame.Data.data(), frame.Length);
    counters.IncTx();
    // Reported after the write, which stamps requestTimeMs for the reply times that follow.
    ReportFrame(TBusFrame::Kind::Request, std::span(frame.Data.data(), frame.Length));
}

void TKomunikator::SettleUnansweredRequest() {
    if (expectedLength == 0) {
        return;
    }
    qCInfo(lcLink) << "no complete reply of" << expectedLength << "bytes";
    // Reported while expectedLength still holds the awaited length, so the frame carries it and a
    // reply time.
    ReportUnanswered();
    counters.SetStatus(StatusTimeout);
    counters.IncErr();
    expectedLength = 0;
    WakeForRest(0);
}

void TKomunikator::SetCountsHandler(TPocitadlo::ChangeHandler handler) {
    counters.SetOnChange(std::move(handler));
}

void TKomunikator::DataReceived(int bytesWaiting) {
    if (bytesWaiting <= 0) {
        return;
    }
    // More bytes than awaited, or any with none awaited, are all dropped. With 8 awaited and 10
    // waiting, all 10 go as one unexpected frame, and expectedLength stays 8.
    if (bytesWaiting > expectedLength) {
        // Unrequested or over-long: dropped unjudged, so the next send counts a timeout.
        const bool awaited = expectedLength > 0;
        DropWaitingBytes();
        if (awaited) CheckOverlongAnswer();
        WakeForRest(0);
        return;
    }
    if (bytesWaiting < expectedLength) {
        // A shorter frame may be an early answer, such as an exception. Otherwise the port waits
        // for the rest.
        if (TakeEarlyAnswer(bytesWaiting)) return;
        // The rest is still on its way, or never comes: a short reply is shown with
        // the time its bytes came, not the time it was given up.
        if (onTraffic) partialArrivalMs = TrafficNow();
        WakeForRest(bytesWaiting);
        return;
    }
    TCommFrame answer;
    // Fails only when more bytes wait than the buffer holds. They are then dropped, and the reply
    // stays awaited.
    if (!ReadAnswer(answer)) {
        DropWaitingBytes();
        return;
    }
    Judge(answer, expectedLength);
}

bool TKomunikator::TakeEarlyAnswer(int bytesWaiting) {
    // Early answers are off when ShortestEarlyAnswer gives 0. More bytes than fit in the buffer
    // are not peeked.
    if (ShortestEarlyAnswer() == 0 || bytesWaiting > TCommFrame::Capacity) return false;
    TCommFrame answer;
    // Peek leaves the bytes in the port, so a frame that is no early answer can still complete
    // normally.
    const int seen = port->Peek(answer.Data.data(), bytesWaiting);
    if (seen <= 0 || !IsEarlyAnswer(std::span(answer.Data.data(), static_cast<size_t>(seen))))
        return false;
    // Judged against its own length, so CheckAnswer's length test passes it as whole.
    answer.Length = static_cast<quint16>(port->Read(answer.Data.data(), seen));
    Judge(answer, answer.Length);
    return true;
}

void TKomunikator::Judge(const TCommFrame& answer, quint16 replyLength) {
    qCDebug(lcLinkFrames).noquote() << "rx" << HexDump(answer.Data.data(), answer.Length);
    // Told before judging: an accepted reply may send the next request at once.
    ReportFrame(TBusFrame::Kind::Reply, std::span(answer.Data.data(), answer.Length));
    // The awaited length is kept so that StillAwaited can restore the wait.
    const quint16 awaited = expectedLength;
    expectedLength = 0;
    WakeForRest(0);  // before the judges, who may send the next request at once
    // CheckAnswer reads wholeLength: a reply shorter than it is refused with StatusBytesMissing.
    wholeLength = replyLength;
    switch (CheckAnswer(answer)) {
        case Verdict::Accepted: counters.IncRx(); break;
        case Verdict::Refused: counters.IncErr(); break;
        case Verdict::StillAwaited:
            // The wait is restored and the counters are left unchanged.
            expectedLength = awaited;
            WakeForRest(0);
            break;
    }
}

TKomunikator::Verdict TKomunikator::CheckAnswer(const TCommFrame& answer) {
    if (answer.Length >= wholeLength) return Verdict::Accepted;
    counters.SetStatus(StatusBytesMissing);
    return Verdict::Refused;
}

bool TKomunikator::ReadAnswer(TCommFrame& answer) {
    const int waiting = port->BytesWaiting();
    if (waiting > TCommFrame::Capacity) {
        // Read nothing here; DataReceived then drops the waiting bytes.
        return false;  // never read past the buffer
    }
    answer.Length = waiting > 0 ? static_cast<quint16>(port->Read(answer.Data.data(), waiting)) : 0;
    return true;
}

void TKomunikator::WakeForRest(int bytesWaiting) {
    if (expectedLength == 0) {
        // With nothing awaited, the port wakes on any single byte, so unexpected bytes are dropped
        // promptly.
        port->WakeAfter(1);
        return;
    }
    int whole = expectedLength;
    const quint16 shortestEarly = ShortestEarlyAnswer();
    // With 25 bytes awaited and a shortest early answer of 5, two waiting bytes wake after 3 more.
    // Six waiting bytes wake after 19 more.
    if (bytesWaiting < shortestEarly) whole = std::min<int>(whole, shortestEarly);
    port->WakeAfter(whole - bytesWaiting);
}

void TKomunikator::DropWaitingBytes() {
    std::array<quint8, TCommFrame::Capacity> scratch;
    QByteArray kept;  // for the traffic handler only
    int dropped = 0;
    for (int waiting = port->BytesWaiting(); waiting > 0; waiting = port->BytesWaiting()) {
        // Reads in buffer-sized chunks until nothing waits or a read yields nothing. The bytes are
        // kept only when a traffic handler is set.
        const int got = port->Read(scratch.data(), std::min<int>(waiting, scratch.size()));
        if (got <= 0) {
            break;
        }
        if (onTraffic) kept.append(reinterpret_cast<const char*>(scratch.data()), got);
        dropped += got;
    }
    qCDebug(lcLinkFrames) << "dropped" << dropped << "unexpected bytes";
    if (dropped > 0) {
        // All the dropped bytes are reported as one unexpected frame. ReportFrame marks it as
        // continuing an open burst.
        ReportFrame(TBusFrame::Kind::Unexpected,
                    std::span(reinterpret_cast<const quint8*>(kept.constData()), kept.size()));
    }
}

void TKomunikator::ReportUnanswered() {
    if (!onTraffic) return;
    TCommFrame partial;
    // What came is dropped unread at the next send anyway; read here, it can be shown.
    if (port->IsOpen()) {
        port->Gather();
        const int waiting = std::min<int>(port->BytesWaiting(), TCommFrame::Capacity);
        const int got = waiting > 0 ? port->Read(partial.Data.data(), waiting) : 0;
        partial.Length = static_cast<quint16>(std::max(got, 0));
    }
    // The partial arrival time is used only when bytes came; otherwise the frame is stamped now.
    const auto arrived = partial.Length > 0 ? partialArrivalMs : std::nullopt;
    ReportFrame(TBusFrame::Kind::Unanswered, std::span(partial.Data.data(), partial.Length),
                arrived);
}

qint64 TKomunikator::TrafficNow() const {
    return trafficClock ? trafficClock() : QDateTime::currentMSecsSinceEpoch();
}

void TKomunikator::ReportFrame(TBusFrame::Kind kind, std::span<const quint8> bytes,
                               std::optional<qint64> seenMs) {
    if (!onTraffic) return;
    TBusFrame frame;
    frame.kind = kind;
    frame.TimeMs = seenMs.value_or(TrafficNow());
    frame.Bytes = bytes;
    // Taken at report time, so Judge and SettleUnansweredRequest report before zeroing
    // expectedLength.
    frame.Expected = expectedLength;
    const bool unawaited = kind == TBusFrame::Kind::Unexpected && expectedLength == 0;
    // A burst is a run of unexpected frames with nothing awaited. Any other frame closes it.
    frame.ContinuesBurst = unawaited && burstOpen;
    burstOpen = unawaited;
    if (kind == TBusFrame::Kind::Request) {
        requestTimeMs = frame.TimeMs;
    } else if (expectedLength > 0) {
        // Measured from the latest request and clamped to 0…qint32 max, so a clock step back gives
        // 0. A frame with nothing awaited keeps -1.
        frame.ReplyMs = static_cast<qint32>(std::clamp<qint64>(frame.TimeMs - requestTimeMs, 0,
                                                               std::numeric_limits<qint32>::max()));
    }
    onTraffic(frame);
}
