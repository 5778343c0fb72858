#pragma once

#include "link/serial_port.h"

#include <QSerialPort>
#include <QTimer>

// The serial port of the operating system. Settings take effect when the port is
// opened next. The data-arrival event follows readyRead and is repeated while unread
// bytes wait, so a reader that left bytes in the queue hears of them again.
class SystemSerialPort final : public SerialPort {
public:
    // The reason a line is lost when its device went away: pulled out, or the other
    // side of a pseudo-terminal closed.
    static constexpr const char* DeviceWentAway = "The serial device went away.";

    SystemSerialPort();
    ~SystemSerialPort() override;

    void SetPortName(const QString& name) override;
    void SetBaudRateCode(TBaudRateCode code) override;
    void SetUserBaudRate(quint32 bitsPerSecond) override;
    void SetParity(TParity parity) override;
    void SetDataBits(TDataBits bits) override;
    void SetStopBits(TStopBits bits) override;
    void SetFlowControl(TFlowControl flow) override;

    void Open() override;
    void Close() override;
    bool IsOpen() const override;

    int BytesWaiting() const override;
    int Read(quint8* buffer, int count) override;
    int Peek(quint8* buffer, int count) override;
    void Write(const quint8* data, int count) override;
    void DiscardInput() override;
    void WakeAfter(int bytes) override;
    void Gather() override;

private:
    void ApplyBaudRate();
    void RaiseIfWaiting();
    bool HungUp() const;

    QSerialPort port;
    QString path;  // the file the port name stands for
    QTimer repeatTimer;
    TBaudRateCode baudRateCode = TBaudRateCode::brUser;
    quint32 userBaudRate = 0;
    int wakeAfter = 1;       // the line's VMIN: the bytes a read notification waits for
    bool gathering = false;  // taking bytes in without telling
};
