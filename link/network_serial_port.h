#pragma once

#include "link/modbus_tcp_framing.h"
#include "link/network_port_name.h"
#include "link/serial_port.h"
#include "link/telnet_codec.h"

#include <QTcpSocket>
#include <QTimer>

#include <chrono>

// A gateway's line across the network: raw bytes over TCP (tcp://), Modbus TCP to a
// TCP-to-RTU gateway (modbus+tcp://), or telnet with COM port control (rfc2217://),
// which also sets the bit rate, data bits, parity and stop bits at the far end, at the
// open and at every change, and checks the server's answers. Opening waits in a local event
// loop, so a window keeps drawing, for at most ConnectPatience; a server that closes the
// connection at once (its line taken) is asked again for a second. A connection that goes
// (server gone, reset, keep-alives unanswered) is a lost line, as a vanished device is.
class NetworkSerialPort final : public SerialPort {
public:
    static constexpr std::chrono::milliseconds ConnectPatience{5000};

    NetworkSerialPort();
    ~NetworkSerialPort() override;

    void SetPortName(const QString& name) override { portName = name; }
    void SetBaudRateCode(TBaudRateCode code) override;
    void SetUserBaudRate(quint32 bitsPerSecond) override;
    void SetParity(TParity value) override;
    void SetDataBits(TDataBits bits) override;
    void SetStopBits(TStopBits bits) override;
    void SetFlowControl(TFlowControl) override {}  // the far end's own affair

    void Open() override;
    void Close() override;
    bool IsOpen() const override { return opened; }

    int BytesWaiting() const override { return static_cast<int>(received.size()); }
    int Read(quint8* buffer, int count) override;
    int Peek(quint8* buffer, int count) override;
    void Write(const quint8* data, int count) override;
    void DiscardInput() override;
    // Twice the connection's round trip, as the connect measured it, and 50 ms more.
    std::chrono::milliseconds ReplyAllowance() const override { return allowance; }

private:
    void ConnectTo(const NetworkPortAddress& address);
    // Each answers why the server closed the connection at once, or nothing.
    QString NegotiateLine();
    QString TurnedAway();
    QString ClosedWith();
    void Pause(std::chrono::milliseconds pause);
    // Waits in a local event loop until done() holds, the socket drops, or the time is up.
    bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds patience);
    void Absorb();
    // The bytes as they go to the server: escaped for telnet, framed for Modbus TCP.
    QByteArray OnTheWire(QByteArrayView bytes);
    void RaiseIfWaiting();
    void ConnectionLost(const QString& reason);
    void LineSettingsChanged();
    void CheckAnsweredLine();
    TelnetCodec::LineSettings AskedLine() const;
    QString Where() const;
    [[noreturn]] void FailOpen(const QString& reason);

    QTcpSocket socket;
    QTimer repeatTimer;
    QString portName;
    NetworkPortAddress address;
    bool telnet = false;
    bool modbusTcp = false;
    bool opened = false;
    bool lineCheckPending = false;
    bool lineLostRaised = false;
    std::chrono::milliseconds roundTrip{0};
    std::chrono::milliseconds allowance{0};
    TelnetCodec codec;
    ModbusTcpFraming framing;
    QByteArray received;  // data not yet read, telnet commands taken out
    TBaudRateCode baudRateCode = TBaudRateCode::brUser;
    quint32 userBaudRate = 0;
    TParity parity = TParity::None;
    TDataBits dataBits = TDataBits::Eight;
    TStopBits stopBits = TStopBits::One;
};
