#pragma once

#include "link/bus_frame.h"
#include "link/comm_frame.h"
#include "link/comm_settings.h"
#include "link/link_counters.h"
#include "link/serial_port.h"

#include <memory>
#include <optional>
#include <span>
#include <stdexcept>

// Raised when a request is sent on a closed link.
class ECommError : public std::runtime_error {
public:
    explicit ECommError(const char* message) : std::runtime_error(message) {}
};

// The byte link of a request/reply master on one serial port. It sends one request
// at a time with the length of the reply it expects and has the reply judged once
// exactly that many bytes are waiting. It keeps no timer: a request without a
// complete reply is counted as a timeout when the next request is sent. The protocol
// layers are built on it: each overrides the reply check, calling this one's first.
class TKomunikator {
public:
    // What a reply of the awaited length came to: accepted and refused replies are
    // counted and end the request; one still awaited ends nothing.
    enum class Verdict : quint8 { Accepted, Refused, StillAwaited };

    explicit TKomunikator(std::unique_ptr<SerialPort> port);
    virtual ~TKomunikator();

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
    // Judges a reply once its bytes are in; the request is settled by then. This layer
    // checks only the length: a reply short of it lost bytes on the way ("Bytes
    // missing"). Each layer above calls the inherited check first and builds on it.
    virtual Verdict CheckAnswer(const TCommFrame& answer);
    // More bytes came than the awaited reply has; they were dropped unjudged. Here the
    // request stays open, so that the next send counts a timeout.
    virtual void CheckOverlongAnswer() {}
    // Whether bytes fewer than awaited already make a whole reply (an exception), and
    // the fewest such a reply has: the port is woken no later than that. This layer
    // knows of none.
    virtual bool IsEarlyAnswer(std::span<const quint8> /*waiting*/) const { return false; }
    virtual quint16 ShortestEarlyAnswer() const { return 0; }
    // The port's device went away while the link was open; the link is closed by then,
    // with the status "Disconnected - communication error".
    virtual void LineLost(const QString& /*reason*/) {}

    TPocitadlo& Counters() { return counters; }

private:
    // The device is gone: writing on would only fail, so the link closes.
    void CloseLostLine(const QString& reason);
    void DataReceived(int bytesWaiting);
    // A reply that ends early, read whole when the bytes waiting make one.
    bool TakeEarlyAnswer(int bytesWaiting);
    // A reply short of its whole length is refused by the length check.
    void Judge(const TCommFrame& answer, quint16 replyLength);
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
    quint16 wholeLength = 0;  // what the reply being judged must have
    BusTrafficHandler onTraffic;
    std::function<qint64()> trafficClock;
    qint64 requestTimeMs = 0;
    std::optional<qint64> partialArrivalMs;  // when the last bytes of a short reply came
    bool burstOpen = false;  // the last frame told was unexpected bytes with nothing awaited
};
