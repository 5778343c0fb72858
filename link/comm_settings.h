#pragma once

#include <QString>
#include <QtGlobal>

// Speed codes of a serial port: the standard bit rates, or the user-defined
// speed given by TCommSettings::UserBaudRate. This system always uses the latter.
enum class TBaudRateCode : quint8 {
    br110,
    br300,
    br600,
    br1200,
    br2400,
    br4800,
    br9600,
    br14400,
    br19200,
    br38400,
    br56000,
    br57600,
    br115200,
    br128000,
    br256000,
    brUser,
};

enum class TParity : quint8 { None = 0, Odd = 1, Even = 2, Mark = 3, Space = 4 };
enum class TDataBits : quint8 { Five = 5, Six = 6, Seven = 7, Eight = 8 };
enum class TStopBits : quint8 { One = 0, OneAndHalf = 1, Two = 2 };
enum class TFlowControl : quint8 { None = 0, RtsCts = 1, XonXoff = 2 };

// The bit rate of a standard speed code; 0 for brUser.
quint32 StandardBitRate(TBaudRateCode code);

// Settings of the PC's serial port. A port is named by its system path
// (/dev/ttyUSB0, /dev/serial/by-id/..., or a pseudo-terminal link).
struct TCommSettings {
    QString PortName = QStringLiteral("/dev/ttyUSB0");
    TBaudRateCode BaudRate = TBaudRateCode::brUser;
    TParity Parity = TParity::None;
    TDataBits Databits = TDataBits::Eight;
    TStopBits Stopbits = TStopBits::One;
    TFlowControl FlowControl = TFlowControl::None;
    quint32 UserBaudRate = 0;

    friend bool operator==(const TCommSettings&, const TCommSettings&) = default;
};
