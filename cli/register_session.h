#pragma once

#include "cli/cli_arguments.h"
#include "link/modbus_komunikator.h"

#include <QEventLoop>

#include <functional>
#include <optional>
#include <vector>

// A Modbus master that asks one question at a time and waits for the answer in
// the event loop, trying again after a timeout or a rejected reply.
class RegisterSession : public TModbusKomunikator {
public:
    RegisterSession(std::unique_ptr<SerialPort> port, const LinkOptions& options);

    // Runs send() once per try until a reply is accepted; answers the reply's
    // words (empty for writes), or nothing when every try failed.
    std::optional<std::vector<quint16>> Exchange(const std::function<void()>& send);

protected:
    bool CheckAnswer(TCommFrame& answer) override;
    void DoRegisters(quint8 function, quint16 address, std::span<const quint16> words) override;

private:
    bool TryOnce(const std::function<void()>& send);

    LinkOptions options;
    QEventLoop loop;
    bool judged = false;
    bool accepted = false;
    std::vector<quint16> answerWords;
};
