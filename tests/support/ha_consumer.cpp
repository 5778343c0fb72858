/*
 * Shows MQTT messages to a python script, passing them on its stdin as a compact JSON array of
 * topic, payload and retained flag. The script's stdout JSON is read back into problems and
 * entities.
 */
#include "tests/support/ha_consumer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

HaView SeenByHomeAssistant(const std::vector<HaMessage>& messages) {
    QJsonArray list;
    for (const HaMessage& message : messages)
        list.append(QJsonObject{{"topic", message.Topic},
                                {"payload", QString::fromUtf8(message.Payload)},
                                {"retained", message.Retained}});
    QProcess python;
    python.start(QStringLiteral(VELTROSA_PYTHON3), {QStringLiteral(VELTROSA_HA_CONSUMER)});
    python.write(QJsonDocument(list).toJson(QJsonDocument::Compact));
    // Closing stdin marks the end of the messages, so the script can finish.
    python.closeWriteChannel();
    HaView view;
    // After 60 seconds without finishing, or on a nonzero exit, the only result is one problem
    // carrying the script's stderr.
    if (!python.waitForFinished(60'000) || python.exitCode() != 0) {
        view.Problems << QStringLiteral("ha_consumer.py failed: ") +
                             QString::fromUtf8(python.readAllStandardError());
        return view;
    }
    const QJsonObject result = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    for (const QJsonValue& problem : result["problems"].toArray())
        view.Problems << problem.toString();
    view.Entities = result["entities"].toObject();
    return view;
}

HaView SeenByHomeAssistant(const std::vector<std::pair<QString, QByteArray>>& messages) {
    std::vector<HaMessage> taken;
    for (const auto& [topic, payload] : messages)
        taken.push_back({topic, payload, !topic.endsWith("/link") && !topic.endsWith("/result")});
    return SeenByHomeAssistant(taken);
}
