/*
 * Forwards the whole SerialPort interface to an inner port whose kind follows the port name,
 * keeping its own copy of every setting so a newly made port can be given them all. The kind is
 * settled at construction and at each Open, not in SetPortName, so a name that switches between
 * serial and network takes effect at the next open.
 */
#include "link/named_port.h"

#include "link/network_port_name.h"
#include "link/network_serial_port.h"
#include "link/system_serial_port.h"

// An empty name has no "://", so a new NamedPort starts with a system serial port.
NamedPort::NamedPort() { TakeKindOf({}); }

NamedPort::~NamedPort() = default;

void NamedPort::TakeKindOf(const QString& name) {
    const bool wanted = IsNetworkPortName(name);
    // The same kind keeps the existing port as it is; the settings already reached it through the
    // setters.
    if (port && wanted == network) return;
    // The old port is closed before it is replaced; the handlers are bound again on the new one so
    // listeners hear whichever port is in use.
    if (port) port->Close();
    network = wanted;
    if (network) {
        port = std::make_unique<NetworkSerialPort>();
    } else {
        port = std::make_unique<SystemSerialPort>();
    }
    port->SetDataArrivalHandler([this](int waiting) { RaiseDataArrival(waiting); });
    port->SetLineLostHandler([this](const QString& reason) { RaiseLineLost(reason); });
    port->SetPortName(name);
    port->SetBaudRateCode(baudRateCode);
    port->SetUserBaudRate(userBaudRate);
    port->SetParity(parity);
    port->SetDataBits(dataBits);
    port->SetStopBits(stopBits);
    port->SetFlowControl(flowControl);
}

void NamedPort::SetPortName(const QString& name) {
    portName = name;
    port->SetPortName(name);
}

void NamedPort::Open() {
    // The name may have changed kind since the last open.
    TakeKindOf(portName);
    port->Open();
}

void NamedPort::SetBaudRateCode(TBaudRateCode code) {
    baudRateCode = code;
    port->SetBaudRateCode(code);
}
void NamedPort::SetUserBaudRate(quint32 bitsPerSecond) {
    userBaudRate = bitsPerSecond;
    port->SetUserBaudRate(bitsPerSecond);
}
void NamedPort::SetParity(TParity value) {
    parity = value;
    port->SetParity(value);
}
void NamedPort::SetDataBits(TDataBits bits) {
    dataBits = bits;
    port->SetDataBits(bits);
}
void NamedPort::SetStopBits(TStopBits bits) {
    stopBits = bits;
    port->SetStopBits(bits);
}
void NamedPort::SetFlowControl(TFlowControl flow) {
    flowControl = flow;
    port->SetFlowControl(flow);
}
