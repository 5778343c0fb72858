#pragma once

#include "bridge/send_command.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

class GatewaySession;

// The send commands of one gateway. At most MaxWaiting wait their turn; one at a time
// goes to the gateway, and between two the read cycle takes every telegram the gateway
// kept, so that no rate of commands holds up the channels' telegrams. Every command taken is
// answered exactly once: acknowledged by the gateway, refused, or failed with why.
class TxCommandQueue : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxWaiting = 16;
    // A command the gateway has not acknowledged by then fails, and is dropped.
    static constexpr std::chrono::seconds Patience{10};

    struct Command {
        int Channel = 0;
        std::vector<quint16> Values;  // written before the send; none: sent as defined
        CommandOrigin Origin;
    };
    // Whether the gateway can take a command now: connected, and read whole.
    using ReadyCheck = std::function<bool()>;

    TxCommandQueue(GatewaySession& session, ReadyCheck ready, QObject* parent = nullptr);

    // Queued, or refused at once while MaxWaiting wait.
    void Take(Command command);
    // The command under way and every waiting one fail for the reason given.
    void FailAll(const QString& reason);

signals:
    void Answered(const CommandOrigin& origin, bool ok, const QString& error);
    // The gateway acknowledged values written to a Tx channel; its record holds them now.
    void ChannelWritten(int channel);

private:
    void StartNext();
    // The gateway's refusal of a command it cannot take; empty when it was sent.
    QString Send(const Command& command);
    void Acknowledged();
    void Fail(const QString& reason);

    GatewaySession& session;
    ReadyCheck ready;
    std::deque<Command> waiting;
    std::optional<Command> running;
    bool cycleTurnOwed = false;  // a command ended; the read cycle drains the stacks next
    QTimer patience;
};
