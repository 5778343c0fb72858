#pragma once

#include "cli/cli_arguments.h"
#include "link/modbus_komunikator.h"

#include <QEventLoop>
#include <QTextStream>

#include <functional>
#include <optional>
#include <vector>

// An accepted reply: the register it names (for a read, the one asked for) and its words.
struct RegisterAnswer {
    quint16 Address = 0;
    std::vector<quint16> Words;
};

// A Modbus master that asks one question at a time and waits for the answer in
// the event loop, trying again after a timeout or a rejected reply.
class RegisterSession : public TModbusKomunikator {
public:
    RegisterSession(std::unique_ptr<SerialPort> port, const LinkOptions& options);

    // Runs send() once per try until a reply is accepted; answers the reply, or
    // nothing when every try failed or the port went away.
    std::optional<RegisterAnswer> Exchange(const std::function<void()>& send);

protected:
    bool CheckAnswer(TCommFrame& answer) override;
    void LineLost(const QString& reason) override;
    void DoRegisters(quint8 function, quint16 address, std::span<const quint16> words) override;

private:
    bool TryOnce(const std::function<void()>& send);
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
