#pragma once

#include "cli/cli_arguments.h"
#include "link/modbus_komunikator.h"

#include <QEventLoop>
#include <QTextStream>

#include <optional>
#include <vector>

// An accepted reply: the register it names (for a read, the one asked for) and its words.
struct RegisterAnswer {
    quint16 Address = 0;
    std::vector<quint16> Words;
};

// A one-shot client of the Modbus master: it asks one question at a time and waits
// for the answer in the event loop, trying again after a timeout or a rejected reply.
class RegisterSession {
public:
    RegisterSession(std::unique_ptr<SerialPort> port, const LinkOptions& options);

    // Sends the request once per try until a reply is accepted; answers the reply, or
    // nothing when every try failed or the port went away.
    std::optional<RegisterAnswer> Exchange(const ModbusRtu::Request& request);

    void Open() { master.Open(); }
    const TModbusKomunikator& Master() const { return master; }

private:
    bool TryOnce(const ModbusRtu::Request& request);
    void Rest();
    void TakeReply(const ModbusReply& reply);
    void LineLost();

    TModbusKomunikator master;
    LinkOptions options;
    QEventLoop loop;
    bool judged = false;
    bool accepted = false;
    bool lineLost = false;
    RegisterAnswer answer;
};

// A session on the system's serial port, opened; nothing when the port cannot be
// opened (the reason goes to err).
std::unique_ptr<RegisterSession> OpenRegisterSession(const LinkOptions& options, QTextStream& err);
