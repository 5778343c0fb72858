#pragma once

#include "tests/support/pseudo_terminal.h"

#include <QByteArray>
#include <QList>

#include <atomic>
#include <mutex>
#include <thread>

struct _modbus;
struct _modbus_mapping_t;

// A Modbus RTU slave built on libmodbus, an implementation independent of ours,
// reached through a pseudo-terminal. A relay between the master's line and the
// slave's copies requests through and lets the test spoil the replies.
class RelayedModbusSlave {
public:
    enum class Fault { None, TwoPieces, CorruptCrc, Silent, ExtraBytes };

    // Holding registers 0 to 5999; anything beyond answers exception 2.
    static constexpr int RegisterCount = 6000;

    explicit RelayedModbusSlave(int unitAddress = 1);
    ~RelayedModbusSlave();

    // The path the master opens.
    QString PortPath() const { return masterLine.SlavePath(); }

    void SetFault(Fault fault) { this->fault = fault; }
    void SetRegister(int address, quint16 value);
    quint16 Register(int address) const;
    // Every byte the master sent, in order.
    QByteArray RequestBytes() const;
    int Replies() const { return replies; }

private:
    void Serve();
    void Relay();
    void PassReply(const QByteArray& reply);

    PseudoTerminal masterLine;  // the master opens its slave side
    PseudoTerminal slaveLine;   // libmodbus opens its slave side
    _modbus* context = nullptr;
    _modbus_mapping_t* mapping = nullptr;
    mutable std::mutex lock;
    QByteArray requests;
    std::atomic<Fault> fault{Fault::None};
    std::atomic<int> replies{0};
    std::atomic<bool> stopping{false};
    std::thread server;
    std::thread relay;
};
