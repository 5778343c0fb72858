#pragma once

#include "link/serial_port.h"

#include <memory>

// The port a name stands for when it is opened: the system's serial port, or a
// network port for a name such as tcp://HOST:PORT. The settings given before are
// handed on, and so are the later ones; the handlers hear the port in use.
class NamedPort final : public SerialPort {
public:
    NamedPort();
    ~NamedPort() override;

    void SetPortName(const QString& name) override;
    void SetBaudRateCode(TBaudRateCode code) override;
    void SetUserBaudRate(quint32 bitsPerSecond) override;
    void SetParity(TParity parity) override;
    void SetDataBits(TDataBits bits) override;
    void SetStopBits(TStopBits bits) override;
    void SetFlowControl(TFlowControl flow) override;

    void Open() override;
    void Close() override { port->Close(); }
    bool IsOpen() const override { return port->IsOpen(); }

    int BytesWaiting() const override { return port->BytesWaiting(); }
    int Read(quint8* buffer, int count) override { return port->Read(buffer, count); }
    int Peek(quint8* buffer, int count) override { return port->Peek(buffer, count); }
    void Write(const quint8* data, int count) override { port->Write(data, count); }
    void DiscardInput() override { port->DiscardInput(); }
    void WakeAfter(int bytes) override { port->WakeAfter(bytes); }
    void Gather() override { port->Gather(); }
    std::chrono::milliseconds ReplyAllowance() const override { return port->ReplyAllowance(); }

private:
    // A port of the kind the name asks for, with every setting given so far.
    void TakeKindOf(const QString& name);

    std::unique_ptr<SerialPort> port;
    bool network = false;
    QString portName;
    TBaudRateCode baudRateCode = TBaudRateCode::brUser;
    quint32 userBaudRate = 0;
    TParity parity = TParity::None;
    TDataBits dataBits = TDataBits::Eight;
    TStopBits stopBits = TStopBits::One;
    TFlowControl flowControl = TFlowControl::None;
};
