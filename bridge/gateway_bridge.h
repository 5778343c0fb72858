#pragma once

#include "bridge/bridge_options.h"
#include "bridge/bridge_topics.h"
#include "bridge/tx_command_queue.h"
#include "gateway/gateway_session.h"
#include "link/link_counters.h"
#include "link/port_return_watch.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>
#include <vector>

class HaDiscovery;
class MqttClient;
class TRxEnOcSensor;
struct MqttMessage;

// One gateway in MQTT: its session runs the read cycle as the console's does, and
// what the session tells goes out as retained state. A lost port makes the gateway
// "waiting" until it returns, and a gateway that stops answering "offline" until it
// answers again; a send command goes to the gateway as the Tx page's SEND does, and
// is answered once the gateway has acknowledged it.
class GatewayBridge : public QObject {
    Q_OBJECT
public:
    // A gateway that has answered nothing for this long, and for ten read intervals, is
    // "offline".
    static constexpr std::chrono::seconds SilenceLimit{10};

    GatewayBridge(const BridgedGateway& gateway, MqttClient& mqtt, const BridgeTopics& topics,
                  const HaDiscovery& discovery, QObject* parent = nullptr);
    ~GatewayBridge() override;

    const QString& Name() const { return gateway.Name; }
    // Opens the port, or waits for it to come.
    void Start();
    // Closes the port; the gateway's status becomes "offline".
    void Stop();
    // Closes the port without a word: another bridge holds the gateway's topics now.
    void Abandon();

    // Everything retained again, as after the broker's return.
    void PublishAll();
    // Every assigned channel's discovery again, as after Home Assistant's return.
    void PublishDiscovery();
    // A new connection: what the broker holds on this gateway's channel topics is
    // learned again from the retained messages its subscriptions bring.
    void LearnRetained();
    // A retained message on one of this gateway's channel topics: what an earlier run
    // left there. False for any other topic.
    bool TakeRetained(const MqttMessage& message);
    // A message on one of this gateway's send topics; channel is the topic's level.
    void TakeSendCommand(const MqttMessage& message, const QString& channel);

private:
    void PortConnected();
    void PortLost(const QString& reason);
    void SetStatus(const char* status);
    void PublishTelegram(GatewaySession::Direction direction, const TRxEnOcSensor& record);
    void TakeChannelChange(GatewaySession::Direction direction, TRxEnOcSensor& record);
    void PublishState(GatewaySession::Direction direction, const TRxEnOcSensor& record);
    void PublishDiscovery(GatewaySession::Direction direction, const TRxEnOcSensor& record,
                          bool again);
    // A free channel: its device removed from Home Assistant, then its state, each only
    // when the broker holds one.
    void Clear(GatewaySession::Direction direction, const TRxEnOcSensor& record);
    void ClearHeld(const QString& topic);
    void PublishService();
    void PublishLink();
    void TakeCounts(const TPocitadloCounts& counts);
    void CheckSilence();
    void Answer(const CommandOrigin& origin, bool ok, const QString& error = {});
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
    const char* status = "offline";
    bool wholeGatewayRead = false;
    std::vector<quint16> serviceBlock;
    TPocitadloCounts lastCounts;
    bool countsChanged = false;
    QElapsedTimer sinceAnswer;  // since the gateway's last accepted reply
    TxCommandQueue commands;
    QHash<QString, QByteArray> retained;  // what each state and config topic holds now
    QHash<QString, QString> devices;      // what named each channel's device when last built
    struct ChannelOf {
        GatewaySession::Direction direction;
        int channel;
    };
    QHash<QString, ChannelOf> channelTopics;  // every channel's state and config topic
};
