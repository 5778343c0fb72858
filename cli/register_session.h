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

// A one-shot client of the Modbus master, built on it: it asks one question at a time
// and waits for the answer in the event loop, trying again after a timeout or a
// rejected reply. Its questions go through Exchange alone.
class RegisterSession : private TModbusKomunikator {
public:
    RegisterSession(std::unique_ptr<SerialPort> port, const LinkOptions& options);

    // Sends the request once per try until a reply is accepted; answers the reply, or
    // nothing when every try failed or the port went away.
    std::optional<RegisterAnswer> Exchange(const ModbusRtu::Request& request);

    using TModbusKomunikator::Open;
    // The master the session asks through, for its counters.
    const TModbusKomunikator& Master() const { return *this; }

protected:
    // Every reply ends the try; bytes past the reply are dropped and it goes on waiting.
    Verdict CheckAnswer(const TCommFrame& frame) override;
    // The device is gone: no try is left to wait for.
    void LineLost(const QString& reason) override;

private:
    bool TryOnce(const ModbusRtu::Request& request);
    void Rest();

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
