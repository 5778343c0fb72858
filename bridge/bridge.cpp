#include "bridge/bridge.h"

#include "bridge/gateway_bridge.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>
#include <QUuid>

namespace {

MqttClient::Settings BrokerSettings(const BridgeOptions& options, const BridgeTopics& topics) {
    MqttClient::Settings settings;
    settings.Host = options.Broker.Host;
    settings.Port = options.Broker.Port;
    settings.Username = options.Username;
    settings.Password = options.Password;
    settings.Tls = options.Broker.Tls || !options.TlsCa.isEmpty();
    settings.TlsCa = options.TlsCa;
    settings.ClientId = BridgeClientId(options.Prefix);
    settings.WillTopic = topics.BridgeStatus();
    settings.WillPayload = "offline";
    return settings;
}

// Only if the probe's echo is lost: a broker that refuses it to this client, say.
constexpr std::chrono::seconds AnnouncementPatience{5};

}  // namespace

Bridge::Bridge(const BridgeOptions& given, QObject* parent)
    : QObject(parent),
      options(given),
      topics(options.Prefix, options.DiscoveryPrefix),
      discovery(topics, options.AllowCommands),
      mqtt(BrokerSettings(options, topics)),
      instance(QUuid::createUuid().toString(QUuid::WithoutBraces)) {
    for (const BridgedGateway& gateway : options.Gateways)
        gateways.push_back(std::make_unique<GatewayBridge>(gateway, mqtt, topics, discovery));
    connect(&mqtt, &MqttClient::Connected, this, &Bridge::BrokerConnected);
    connect(&mqtt, &MqttClient::Message, this, &Bridge::Message);
    connect(&mqtt, &MqttClient::TakenOver, this, &Bridge::Displaced);
    connect(&mqtt, &MqttClient::Failing, this,
            [this](const QString& reason) { serviceStatus.Tell("broker: " + reason); });
    announcementWait.setSingleShot(true);
    announcementWait.setInterval(AnnouncementPatience);
    connect(&announcementWait, &QTimer::timeout, this, &Bridge::PublishEverything);
}

Bridge::~Bridge() = default;

QString BridgeClientId(const QString& prefix) {
    const QByteArray digest =
        QCryptographicHash::hash(prefix.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    QString readable = prefix.left(24);
    readable.replace(u'/', u'.');
    return QStringLiteral("veltrosa-bridge-%1-%2").arg(readable, QLatin1String(digest));
}

void Bridge::Start() {
    mqtt.Start();
    for (const auto& gateway : gateways)
        gateway->Start();
}

void Bridge::Stop() {
    for (const auto& gateway : gateways)
        gateway->Stop();
    mqtt.Stop("offline");
}

// The broker gave this bridge's client id to another bridge: the prefix is the other's
// now, and so is every status under it, so nothing more is published.
void Bridge::Displaced() {
    mqtt.Abandon({});
    for (const auto& gateway : gateways)
        gateway->Abandon();
    emit Superseded();
}

// Another bridge announced itself on this prefix while this one was away: it connected
// with the same client id, which is the broker's word that two bridges share a prefix.
// Its gateways are its own; a gateway only this one served is left "offline".
void Bridge::TakeAnnouncement(const QByteArray& payload) {
    if (!announcementWait.isActive()) return;
    announcementWait.stop();
    const QJsonObject announcement = QJsonDocument::fromJson(payload).object();
    if (announcement.value("instance").toString() == instance) return PublishEverything();
    const QJsonArray others = announcement.value("gateways").toArray();
    for (const auto& gateway : gateways) {
        if (others.contains(QJsonValue(gateway->Name())))
            gateway->Abandon();
        else
            gateway->Stop();
    }
    mqtt.Abandon(topics.BridgeProbe(instance));
    emit Superseded();
}

// On a connection after the first, what the broker holds on the prefix decides first:
// an announcement of another bridge means that bridge took this one's place meanwhile.
void Bridge::BrokerConnected() {
    ++connections;
    serviceStatus.Tell(QStringLiteral("connected to %1:%2, %3 gateways")
                           .arg(options.Broker.Host)
                           .arg(options.Broker.Port)
                           .arg(gateways.size()));
    // A clean session: what the bridge listens to is asked for again at each connection.
    mqtt.Subscribe(topics.BridgeGateways());
    mqtt.Subscribe(topics.HomeAssistantStatus());
    if (options.AllowCommands) mqtt.Subscribe(topics.TxSendFilter());
    for (const auto& gateway : gateways)
        gateway->LearnRetained();
    if (connections == 1) return PublishEverything();
    // The broker answers in order: a retained announcement comes before the probe's
    // echo, so the echo says that none came.
    announcementWait.start();
    mqtt.Subscribe(topics.BridgeProbe(instance), MqttClient::OwnMessages::Delivered);
    mqtt.Publish(topics.BridgeProbe(instance), "probe", false);
}

void Bridge::TakeProbe() {
    mqtt.Unsubscribe(topics.BridgeProbe(instance));
    if (!announcementWait.isActive()) return;
    announcementWait.stop();
    PublishEverything();
}

void Bridge::PublishEverything() {
    mqtt.Publish(topics.BridgeStatus(), "online", true);
    QJsonArray names;
    for (const BridgedGateway& gateway : options.Gateways)
        names.append(gateway.Name);
    mqtt.Publish(topics.BridgeGateways(),
                 QJsonDocument(QJsonObject{{"host", QSysInfo::machineHostName()},
                                           {"gateways", names},
                                           {"instance", instance}})
                     .toJson(QJsonDocument::Compact),
                 true);
    for (const auto& gateway : gateways)
        gateway->PublishAll();
}

void Bridge::Message(const MqttMessage& message) {
    if (message.Topic == topics.BridgeGateways()) return TakeAnnouncement(message.Payload);
    if (message.Topic == topics.BridgeProbe(instance)) return TakeProbe();
    for (const auto& gateway : gateways) {
        if (gateway->TakeRetained(message)) return;
    }
    if (message.Topic == topics.HomeAssistantStatus()) {
        if (message.Payload == "online" && !announcementWait.isActive()) {
            for (const auto& gateway : gateways)
                gateway->PublishDiscovery();
        }
        return;
    }
    QString name;
    QString channel;
    if (!options.AllowCommands || !topics.ParseTxSend(message.Topic, name, channel)) return;
    if (GatewayBridge* gateway = Gateway(name)) gateway->TakeSendCommand(message, channel);
}

GatewayBridge* Bridge::Gateway(const QString& name) const {
    for (const auto& gateway : gateways) {
        if (gateway->Name() == name) return gateway.get();
    }
    return nullptr;
}
