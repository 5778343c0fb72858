#pragma once

#include "link/serial_port.h"

#include <QByteArray>
#include <QList>

#include <optional>

// An in-memory serial port. The test plays the gateway: it delivers reply bytes
// whole, in pieces, with extras, corrupted or not at all, and can make opening
// and writing fail. Every delivery raises the data-arrival event at once.
class FakeSerialPort final : public SerialPort {
public:
    // What the link asked of the port.
    QString portName;
    TBaudRateCode baudRateCode = TBaudRateCode::br110;
    quint32 userBaudRate = 0;
    TParity parity = TParity::None;
    TDataBits dataBits = TDataBits::Five;
    TStopBits stopBits = TStopBits::One;
    TFlowControl flowControl = TFlowControl::None;
    QList<QByteArray> written;
    int discards = 0;

    // What the port does.
    std::optional<QString> openFailure;
    QString openFailureHint;  // what the user can do about it, as the system port tells
    std::optional<QString> writeFailure;

    // Received bytes not yet read.
    QByteArray input;

    void Deliver(const QByteArray& bytes);
    // Raises the arrival event announcing a count, whatever is really waiting.
    void Announce(int bytesWaiting) { RaiseDataArrival(bytesWaiting); }
    // The device goes away, as a USB adapter pulled out.
    void Lose(const QString& reason) { RaiseLineLost(reason); }

    void SetPortName(const QString& name) override { portName = name; }
    void SetBaudRateCode(TBaudRateCode code) override { baudRateCode = code; }
    void SetUserBaudRate(quint32 bitsPerSecond) override { userBaudRate = bitsPerSecond; }
    void SetParity(TParity value) override { parity = value; }
    void SetDataBits(TDataBits bits) override { dataBits = bits; }
    void SetStopBits(TStopBits bits) override { stopBits = bits; }
    void SetFlowControl(TFlowControl flow) override { flowControl = flow; }

    void Open() override;
    void Close() override { open = false; }
    bool IsOpen() const override { return open; }

    int BytesWaiting() const override { return static_cast<int>(input.size()); }
    int Read(quint8* buffer, int count) override;
    int Peek(quint8* buffer, int count) override;
    void Write(const quint8* data, int count) override;
    void DiscardInput() override;

private:
    bool open = false;
};
