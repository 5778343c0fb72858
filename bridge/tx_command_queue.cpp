/*
 * Runs Tx send commands for one gateway, one at a time. Take queues a command, and StartNext
 * writes and sends the head of the queue. The gateway's full acknowledgement, a tick error, or the
 * patience timer then ends it with Answered. After each end, the read cycle is owed a turn, and
 * the next command starts only once a read of the current changes shows the change stacks empty.
 */
#include "bridge/tx_command_queue.h"

#include "channels/sensor_list.h"
#include "channels/tx_sensor.h"
#include "gateway/gateway_session.h"
#include "gateway/register_map.h"

TxCommandQueue::TxCommandQueue(GatewaySession& gateway, ReadyCheck readyCheck, QObject* parent)
    : QObject(parent), session(gateway), ready(std::move(readyCheck)) {
    // The timer covers one command from its send to its acknowledgement; on timeout, pending link
    // jobs are cancelled and the command fails.
    patience.setSingleShot(true);
    connect(&patience, &QTimer::timeout, this, [this] {
        session.Link().CancelJobs();
        Fail(QStringLiteral("The gateway did not acknowledge the command within %1 s.")
                 .arg(Patience.count()));
    });
    connect(&session, &GatewaySession::JobAcknowledged, this, [this](const TMessage&, int percent) {
        // Only a 100 percent acknowledgement ends the command; partial ones leave the timer
        // running.
        if (percent == 100) Acknowledged();
    });
    connect(&session, &GatewaySession::TickError, this, [this](const QString& message) {
        session.Link().CancelJobs();
        Fail(message);
    });
    // The read cycle's turn between two commands lasts until it has taken every telegram
    // the gateway kept. The next command is queued once the cycle has taken that read up.
    connect(
        &session, &GatewaySession::RegistersRead, this,
        [this](quint16 start, const std::vector<quint16>& words) {
            // A read at another start address, or one with telegrams still stacked, leaves the
            // turn owed, and nothing starts while a command runs.
            if (running || !cycleTurnOwed || start != GatewayMap::CurrentChangesStart ||
                !GatewayMap::ChangeStacksEmpty(words))
                return;
            cycleTurnOwed = false;
            StartNext();
        },
        Qt::QueuedConnection);
}

void TxCommandQueue::Take(Command command) {
    // When the queue is full, the new command is answered "busy" at once and never queued.
    if (static_cast<int>(waiting.size()) >= MaxWaiting) {
        emit Answered(command.Origin, false,
                      QStringLiteral("busy: %1 commands are waiting for the gateway already.")
                          .arg(MaxWaiting));
        return;
    }
    waiting.push_back(std::move(command));
    StartNext();
}

void TxCommandQueue::FailAll(const QString& reason) {
    // The queue is taken out before any answer goes out, so a handler that calls Take adds to a
    // fresh queue rather than to the one being failed.
    const std::deque<Command> queued = std::exchange(waiting, {});
    if (running) {
        session.Link().CancelJobs();
        Fail(reason);
    }
    // Clearing the owed turn lets a command taken afterwards start at once, without waiting for a
    // read.
    cycleTurnOwed = false;
    for (const Command& command : queued)
        emit Answered(command.Origin, false, reason);
}

void TxCommandQueue::StartNext() {
    // A refused command is answered and the loop moves on, so one bad channel does not hold up
    // those behind it.
    while (!running && !cycleTurnOwed && !waiting.empty()) {
        Command command = std::move(waiting.front());
        waiting.pop_front();
        const QString refusal = Send(command);
        if (!refusal.isEmpty()) {
            emit Answered(command.Origin, false, refusal);
            continue;
        }
        running = std::move(command);
        patience.start(Patience);
    }
}

QString TxCommandQueue::Send(const Command& command) {
    if (!ready()) return QStringLiteral("The gateway is not connected.");
    const auto& record = *session.TxChannels().Get<TTxEnOcSensor>(command.Channel);
    if (record.Free) return QStringLiteral("Tx channel %1 holds no telegram.").arg(command.Channel);
    try {
        TGWYKomunikator& link = session.Link();
        if (!command.Values.empty()) {
            // The values go into a copy of the record. The record itself changes only in
            // Acknowledged, so a failed command leaves it as it was.
            TTxEnOcSensor changed(command.Channel);
            changed.Assign(record);
            for (size_t i = 0; i < command.Values.size(); ++i)
                changed.SetTxValue(static_cast<int>(i), command.Values[i]);
            link.SaveTxChannel(changed);
        }
        link.SendTxNow(command.Channel);
    } catch (const std::exception& e) {
        session.Link().CancelJobs();
        return QString::fromUtf8(e.what());
    }
    return {};
}

// The Tx blocks are not read again in the cycle: the values a command wrote are the
// record's once the gateway has acknowledged them, as the Tx page's edits are.
void TxCommandQueue::Acknowledged() {
    if (!running) return;
    patience.stop();
    const Command done = *std::exchange(running, std::nullopt);
    // Success and failure alike owe the read cycle a turn before the next command can start.
    cycleTurnOwed = true;
    if (!done.Values.empty()) {
        auto& record = *session.TxChannels().Get<TTxEnOcSensor>(done.Channel);
        for (size_t i = 0; i < done.Values.size(); ++i)
            record.SetTxValue(static_cast<int>(i), done.Values[i]);
        emit ChannelWritten(done.Channel);
    }
    emit Answered(done.Origin, true, {});
}

void TxCommandQueue::Fail(const QString& reason) {
    // The timer is stopped even when nothing runs, so a stray timeout cannot fail a command
    // started later.
    patience.stop();
    if (!running) return;
    const Command failed = *std::exchange(running, std::nullopt);
    cycleTurnOwed = true;
    emit Answered(failed.Origin, false, reason);
}
