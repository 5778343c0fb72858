#pragma once

#include "link/comm_settings.h"

#include <QString>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <utility>

// A failure reported by the serial port (open, close or write), carrying the
// system's reason.
class ESerialPortError : public std::runtime_error {
public:
    // The hint, when there is one, is a line telling the user what to do about it.
    explicit ESerialPortError(const QString& reason, QString hint = {})
        : std::runtime_error(reason.toStdString()), hint(std::move(hint)) {}

    const QString& Hint() const { return hint; }

private:
    QString hint;
};

// What the link needs from a serial port. The data-arrival event is raised on
// the user-interface thread when bytes arrive, and again at least every 200 ms
// for as long as unread bytes are waiting.
class SerialPort {
public:
    using DataArrivalHandler = std::function<void(int bytesWaiting)>;
    using LineLostHandler = std::function<void(const QString& reason)>;

    virtual ~SerialPort() = default;

    virtual void SetPortName(const QString& name) = 0;
    virtual void SetBaudRateCode(TBaudRateCode code) = 0;
    virtual void SetUserBaudRate(quint32 bitsPerSecond) = 0;
    virtual void SetParity(TParity parity) = 0;
    virtual void SetDataBits(TDataBits bits) = 0;
    virtual void SetStopBits(TStopBits bits) = 0;
    virtual void SetFlowControl(TFlowControl flow) = 0;

    // Both raise ESerialPortError when the system refuses.
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;

    virtual int BytesWaiting() const = 0;
    // Reads up to count waiting bytes; answers how many were read.
    virtual int Read(quint8* buffer, int count) = 0;
    // Copies up to count waiting bytes and leaves them waiting; answers how many.
    virtual int Peek(quint8* buffer, int count) = 0;
    // Raises ESerialPortError when the bytes cannot be taken.
    virtual void Write(const quint8* data, int count) = 0;
    virtual void DiscardInput() = 0;
    // A caller that acts on nothing less than this many bytes says so: the port may
    // hold the data-arrival event until they have come, instead of raising it for
    // every few bytes a reply arrives in. One restores the event for every byte.
    virtual void WakeAfter(int /*bytes*/) {}
    // Takes in at once what the system holds for the port, without a data-arrival
    // event: bytes short of a WakeAfter count are then waiting too.
    virtual void Gather() {}

    // How much later than on a local line a reply may come: a network's round trips.
    virtual std::chrono::milliseconds ReplyAllowance() const { return {}; }

    void SetDataArrivalHandler(DataArrivalHandler handler) { onDataArrival = std::move(handler); }
    // Raised when the device behind an open port goes away (a USB adapter pulled out).
    void SetLineLostHandler(LineLostHandler handler) { onLineLost = std::move(handler); }

protected:
    void RaiseDataArrival(int bytesWaiting) {
        if (onDataArrival) {
            onDataArrival(bytesWaiting);
        }
    }
    void RaiseLineLost(const QString& reason) {
        if (onLineLost) onLineLost(reason);
    }

private:
    DataArrivalHandler onDataArrival;
    LineLostHandler onLineLost;
};
