#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// A Tx channel's send command as its payload gives it: empty, or a JSON object with
// "values" (one to seven register words, written before the send) and "transaction"
// (the requester's own name for the command, which its result repeats).
struct SendCommand {
    std::vector<quint16> Values;
    QString Transaction;
    QString Error;  // why the payload is refused; empty when it is taken
};

// A payload beyond this is refused unread.
inline constexpr int MaxSendCommandBytes = 1024;
inline constexpr int MaxTransactionLength = 64;

// The command, or the reason it is refused. The transaction is read even from a payload
// refused for another reason, so that the refusal can name it.
SendCommand ParseSendCommand(const QByteArray& payload);

// Where a command's result goes and what it repeats: the command's topic and
// transaction, and, when the requester asked for it (MQTT 5), its response topic and
// correlation data.
struct CommandOrigin {
    QString Topic;
    QString Transaction;
    QString ResponseTopic;  // empty: the gateway's result topic
    QByteArray Correlation;
};
