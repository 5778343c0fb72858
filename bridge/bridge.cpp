#include "bridge/bridge.h"

#include "bridge/gateway_bridge.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>

namespace {

MqttClient::Settings BrokerSettings(const BridgeOptions& options, const BridgeTopics& topics) {
    MqttClient::Settings settings;
    settings.Host = options.Broker.Host;
    settings.Port = options.Broker.Port;
    settings.Username = options.Username;
    settings.Password = options.Password;
    settings.Tls = options.Broker.Tls || !options.TlsCa.isEmpty();
    settings.TlsCa = options.TlsCa;
    // One client per prefix and host: a second bridge started by mistake takes over.
    settings.ClientId = QStringLiteral("veltrosa-bridge-%1-%2")
                            .arg(QSysInfo::machineHostName(), options.Prefix)
                            .replace(u'/', u'_')
                            .left(64);
    settings.WillTopic = topics.BridgeStatus();
    settings.WillPayload = "offline";
    return settings;
}

}  // namespace

Bridge::Bridge(const BridgeOptions& given, QObject* parent)
    : QObject(parent),
      options(given),
      topics(options.Prefix, options.DiscoveryPrefix),
      discovery(topics, options.AllowCommands),
      mqtt(BrokerSettings(options, topics)) {
    for (const BridgedGateway& gateway : options.Gateways)
        gateways.push_back(std::make_unique<GatewayBridge>(gateway, mqtt, topics, discovery));
    connect(&mqtt, &MqttClient::Connected, this, &Bridge::BrokerConnected);
    connect(&mqtt, &MqttClient::Message, this, &Bridge::Message);
}

Bridge::~Bridge() = default;

bool Bridge::Start(QString& problem) {
    if (!mqtt.Start()) {
        problem = mqtt.Problem();
        return false;
    }
    for (const auto& gateway : gateways)
        gateway->Start();
    return true;
}

void Bridge::Stop() {
    for (const auto& gateway : gateways)
        gateway->Stop();
    mqtt.Stop("offline");
}

void Bridge::BrokerConnected() {
    // A clean session: what the bridge listens to is asked for again at each connection.
    mqtt.Subscribe(topics.HomeAssistantStatus());
    if (options.AllowCommands) mqtt.Subscribe(topics.TxSendFilter());
    mqtt.Publish(topics.BridgeStatus(), "online", true);
    QJsonArray names;
    for (const BridgedGateway& gateway : options.Gateways)
        names.append(gateway.Name);
    mqtt.Publish(
        topics.BridgeGateways(),
        QJsonDocument(QJsonObject{{"host", QSysInfo::machineHostName()}, {"gateways", names}})
            .toJson(QJsonDocument::Compact),
        true);
    for (const auto& gateway : gateways)
        gateway->PublishAll();
}

void Bridge::Message(const QString& topic, const QByteArray& payload) {
    if (topic == topics.HomeAssistantStatus()) {
        if (payload == "online") {
            for (const auto& gateway : gateways)
                gateway->PublishDiscovery();
        }
        return;
    }
    QString name;
    int channel = 0;
    if (!options.AllowCommands || !topics.ParseTxSend(topic, name, channel)) return;
    if (GatewayBridge* gateway = Gateway(name)) gateway->TakeSendCommand(channel, payload);
}

GatewayBridge* Bridge::Gateway(const QString& name) const {
    for (const auto& gateway : gateways) {
        if (gateway->Name() == name) return gateway.get();
    }
    return nullptr;
}
