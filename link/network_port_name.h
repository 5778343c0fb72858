#pragma once

#include <QString>

#include <optional>

// A gateway across the network, as a port name gives it.
struct NetworkPortAddress {
    enum class Kind : quint8 {
        RawTcp,     // tcp://HOST:PORT, the line's bytes as they are
        Rfc2217,    // rfc2217://HOST:PORT, telnet with COM port control
        ModbusTcp,  // modbus+tcp://HOST:PORT, Modbus TCP to a TCP-to-RTU gateway
    };
    Kind kind = Kind::RawTcp;
    QString host;  // a name, an IPv4 address, or an IPv6 address without its brackets
    quint16 port = 0;
};

// What a port name says: a serial port (no "://" in it), a network address, or why
// it is neither.
struct ParsedPortName {
    std::optional<NetworkPortAddress> network;
    QString error;  // set when the name is a network port's, written wrongly
};

ParsedPortName ParsePortName(const QString& name);

// A name written as a network port's (with "://"), right or wrong.
bool IsNetworkPortName(const QString& name);
