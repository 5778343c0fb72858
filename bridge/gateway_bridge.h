#pragma once

#include "bridge/bridge_options.h"
#include "bridge/bridge_topics.h"
#include "gateway/gateway_session.h"
#include "link/link_counters.h"
#include "link/port_return_watch.h"

#include <QHash>
#include <QObject>
#include <QTimer>

#include <memory>
#include <vector>

class HaDiscovery;
class MqttClient;
class TRxEnOcSensor;

// One gateway in MQTT: its session runs the read cycle as the console's does, and
// what the session tells goes out as retained state. A lost port makes the gateway
// "waiting" until it returns; a send command goes to the gateway as the Tx page's SEND
// does, and is answered once the gateway has acknowledged it.
class GatewayBridge : public QObject {
    Q_OBJECT
public:
    // A command payload beyond this is refused unread.
    static constexpr int MaxCommandBytes = 1024;

    GatewayBridge(const BridgedGateway& gateway, MqttClient& mqtt, const BridgeTopics& topics,
                  const HaDiscovery& discovery, QObject* parent = nullptr);
    ~GatewayBridge() override;

    const QString& Name() const { return gateway.Name; }
    // Opens the port, or waits for it to come.
    void Start();
    // Closes the port; the gateway's status becomes "offline".
    void Stop();

    // Everything retained again, as after the broker's return.
    void PublishAll();
    // Every channel's discovery again, as after Home Assistant's return.
    void PublishDiscovery();
    void TakeSendCommand(int channel, const QByteArray& payload);

private:
    void PortConnected();
    void PortLost(const QString& reason);
    void SetStatus(const char* status);
    void PublishTelegram(GatewaySession::Direction direction, const TRxEnOcSensor& record);
    void TakeChannelChange(GatewaySession::Direction direction, TRxEnOcSensor& record);
    void PublishState(GatewaySession::Direction direction, const TRxEnOcSensor& record);
    void PublishDiscovery(GatewaySession::Direction direction, const TRxEnOcSensor& record);
    void PublishService();
    void PublishLink();
    void Answer(const QString& topic, bool ok, const QString& error = {});
    void AnswerPending(bool ok, const QString& error = {});
    void Publish(const QString& topic, const QByteArray& payload, bool retain = true);
    // Retained, and only when the topic does not hold it already.
    void PublishChanged(const QString& topic, const QByteArray& payload);

    BridgedGateway gateway;
    MqttClient& mqtt;
    const BridgeTopics& topics;
    const HaDiscovery& discovery;
    GatewaySession session;
    PortReturnWatch portReturn;
    QTimer linkTimer;
    QTimer commandTimer;
    const char* status = "offline";
    bool wholeGatewayRead = false;
    std::vector<quint16> serviceBlock;
    TPocitadloCounts lastCounts;
    bool countsChanged = false;
    // A command waiting for the gateway's acknowledgement, with the values it writes.
    struct PendingCommand {
        QString Topic;
        int Channel = 0;
        std::vector<quint16> Values;
    };
    std::vector<PendingCommand> pendingCommands;
    QHash<QString, QByteArray> retained;  // what each state and config topic holds now
};
