#pragma once

#include "link/bus_frame.h"
#include "link/comm_frame.h"
#include "link/comm_settings.h"
#include "link/link_counters.h"
#include "link/serial_port.h"

#include <memory>
#include <optional>
#include <stdexcept>

// Raised when a request is sent on a closed link.
class ECommError : public std::runtime_error {
public:
    explicit ECommError(const char* message) : std::runtime_error(message) {}
};

// The byte link of a request/reply master on one serial port. It sends one request
// at a time with the length of the reply it expects and has the reply judged once
// exactly that many bytes are waiting. It keeps no timer: a request without a
// complete reply is counted as a timeout when the next request is sent.
class TKomunikator {
public:
    // What the judge made of a reply of the awaited length: accepted and refused
    // replies are counted and end the request; one still awaited ends nothing.
    enum class Verdict : quint8 { Accepted, Refused, StillAwaited };
    // Whole is false for a reply that lost bytes on the way; it is refused whatever
    // the judge says.
    using AnswerJudge = std::function<Verdict(const TCommFrame& answer, bool whole)>;
    // Whether bytes fewer than awaited already make a whole reply (an exception).
    using EarlyAnswer = std::function<bool(std::span<const quint8> waiting)>;

    explicit TKomunikator(std::unique_ptr<SerialPort> port);
    ~TKomunikator();

    TKomunikator(const TKomunikator&) = delete;
    TKomunikator& operator=(const TKomunikator&) = delete;

    void SetSettings(const TCommSettings& newSettings);
    TCommSettings GetSettings() const { return settings; }
    void SetPortName(const QString& name);
    QString GetPortName() const { return settings.PortName; }
    void SetUserBaudRate(quint32 bitsPerSecond);
    void SetParity(TParity parity);
    void SetStopBits(TStopBits stopBits);

    bool Active() const;
    void Open();
    void Close();

    void SendFrame(const TCommFrame& frame, quint16 expectedLength);

    // Counts the awaited reply as a timeout now instead of at the next send, for
    // a caller that will send nothing more (a one-shot tool giving up).
    void SettleUnansweredRequest();

    void SetCountsHandler(TPocitadlo::ChangeHandler handler);
    // Told when the port's device went away while the link was open; the link is
    // closed by then, with the status "Disconnected - communication error".
    void SetLineLostHandler(SerialPort::LineLostHandler handler) {
        onLineLost = std::move(handler);
    }
    // Every frame sent, received or given up on, as it happens. Without a handler
    // nothing is kept and the link behaves exactly as before.
    void SetTrafficHandler(BusTrafficHandler handler) { onTraffic = std::move(handler); }
    // What stamps the frames, in ms since the epoch; tests set their own.
    void SetTrafficClock(std::function<qint64()> clock) { trafficClock = std::move(clock); }
    const TPocitadloCounts& Counts() const { return counters.Counts(); }
    // How much later than on a local line a reply may come, as the port tells.
    std::chrono::milliseconds ReplyAllowance() const { return port->ReplyAllowance(); }
    quint16 ExpectedLength() const { return expectedLength; }

protected:
    // Without a judge every complete reply is accepted.
    void SetAnswerJudge(AnswerJudge judge) { answerJudge = std::move(judge); }
    // The fewest bytes an early reply has: the port is woken no later than that.
    void SetEarlyAnswer(EarlyAnswer early, quint16 shortest) {
        earlyAnswer = std::move(early);
        shortestEarlyAnswer = shortest;
    }
    // Told after bytes beyond the awaited length were dropped; the request stays open.
    void SetOverlongHandler(std::function<void()> handler) { onOverlong = std::move(handler); }

    TPocitadlo& Counters() { return counters; }

private:
    // The device is gone: writing on would only fail, so the link closes.
    void LineLost(const QString& reason);
    void DataReceived(int bytesWaiting);
    // A reply that ends early, read whole when the bytes waiting make one.
    bool TakeEarlyAnswer(int bytesWaiting);
    void Judge(TCommFrame& answer, quint16 wholeLength);
    // False when more bytes wait than the frame holds; nothing is read then.
    bool ReadAnswer(TCommFrame& answer);
    void DropWaitingBytes();
    // Tells the port how many more bytes the awaited reply needs before it can be
    // judged, or that any byte matters once nothing is awaited.
    void WakeForRest(int bytesWaiting);
    // Seen now, unless its bytes were seen earlier.
    void ReportFrame(TBusFrame::Kind kind, std::span<const quint8> bytes,
                     std::optional<qint64> seenMs = std::nullopt);
    qint64 TrafficNow() const;
    // Reads what came of the reply that is given up on, for the traffic handler.
    void ReportUnanswered();

    std::unique_ptr<SerialPort> port;
    TCommSettings settings;
    TPocitadlo counters;
    quint16 expectedLength = 0;
    AnswerJudge answerJudge;
    EarlyAnswer earlyAnswer;
    quint16 shortestEarlyAnswer = 0;
    std::function<void()> onOverlong;
    SerialPort::LineLostHandler onLineLost;
    BusTrafficHandler onTraffic;
    std::function<qint64()> trafficClock;
    qint64 requestTimeMs = 0;
    std::optional<qint64> partialArrivalMs;  // when the last bytes of a short reply came
    bool burstOpen = false;  // the last frame told was unexpected bytes with nothing awaited
};
