/*
 * Reads a send command in fixed steps. The size comes first, then the JSON shape, then the
 * transaction, so that even a payload refused later can name it, then any unknown key, and last
 * the values. The first problem found is the one reported.
 */
#include "bridge/send_command.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

// Clears the values so that a refused command never carries a partial list, while keeping any
// transaction already read.
QString Refused(SendCommand& command, const QString& why) {
    command.Values.clear();
    return why;
}

QString ReadTransaction(const QJsonObject& object, SendCommand& command) {
    if (!object.contains("transaction")) return {};
    const QJsonValue value = object.value("transaction");
    const QString text = value.toString();
    // The length limit counts QString's UTF-16 units, not bytes.
    if (!value.isString() || text.isEmpty() || text.size() > MaxTransactionLength)
        return QStringLiteral("\"transaction\" is a text of 1 to %1 characters.")
            .arg(MaxTransactionLength);
    command.Transaction = text;
    return {};
}

QString ReadValues(const QJsonObject& object, SendCommand& command) {
    if (!object.contains("values")) return {};
    if (!object.value("values").isArray())
        return QStringLiteral("\"values\" is a list of numbers.");
    const QJsonArray list = object.value("values").toArray();
    if (list.isEmpty() || list.size() > 7)
        return QStringLiteral("\"values\" holds 1 to 7 numbers.");
    for (const QJsonValue& value : list) {
        // The default of -1 puts a non-number below the range. For example, 3.5 fails the floor
        // test, 65536 fails the range, and "7" fails isDouble.
        const double number = value.toDouble(-1);
        if (!value.isDouble() || number < 0 || number > 65535 || number != std::floor(number))
            return QStringLiteral("Each value is a whole number from 0 to 65535.");
        // Values are pushed as they are read, so a bad value later in the list leaves earlier ones
        // behind; Refused then clears them.
        command.Values.push_back(static_cast<quint16>(number));
    }
    return {};
}

}  // namespace

SendCommand ParseSendCommand(const QByteArray& payload) {
    SendCommand command;
    if (payload.size() > MaxSendCommandBytes) {
        command.Error =
            QStringLiteral("The payload is longer than %1 bytes.").arg(MaxSendCommandBytes);
        return command;
    }
    // A blank or whitespace-only payload is taken as a plain send with no values and no
    // transaction.
    if (payload.trimmed().isEmpty()) return command;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        command.Error = QStringLiteral(
            "The payload is empty or a JSON object {\"values\":[...], \"transaction\":\"...\"}.");
        return command;
    }
    const QJsonObject object = document.object();
    QString problem = ReadTransaction(object, command);
    // The loop stops at the first unknown key, and a refused transaction skips the key check
    // entirely.
    for (auto key = object.constBegin(); problem.isEmpty() && key != object.constEnd(); ++key) {
        if (key.key() != "values" && key.key() != "transaction")
            problem =
                QStringLiteral("Unknown key \"%1\": the keys are \"values\" and \"transaction\".")
                    .arg(key.key().left(MaxTransactionLength));
    }
    if (problem.isEmpty()) problem = ReadValues(object, command);
    if (!problem.isEmpty()) command.Error = Refused(command, problem);
    return command;
}
