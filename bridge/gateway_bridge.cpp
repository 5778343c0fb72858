#include "bridge/gateway_bridge.h"

#include "bridge/channel_payloads.h"
#include "bridge/ha_discovery.h"
#include "bridge/mqtt_client.h"
#include "channels/sensor_list.h"
#include "channels/tx_sensor.h"
#include "gateway/register_map.h"
#include "link/named_port.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <chrono>
#include <cmath>
#include <variant>

Q_LOGGING_CATEGORY(lcBridge, "veltrosa.bridge", QtInfoMsg)

namespace {

using namespace std::chrono_literals;

constexpr auto LinkInterval = 1s;      // the link's counters, at most this often
constexpr auto CommandPatience = 10s;  // a command the gateway has not acknowledged by then fails

BridgeTopics::Direction TopicDirection(GatewaySession::Direction direction) {
    return direction == GatewaySession::Direction::Rx ? BridgeTopics::Direction::Rx
                                                      : BridgeTopics::Direction::Tx;
}

// The values of {"values":[...]}: one to seven register words. The reason when the
// payload is anything else.
std::variant<std::vector<quint16>, QString> CommandValues(const QByteArray& payload) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return QStringLiteral("The payload is empty or a JSON object {\"values\":[...]}.");
    const QJsonObject object = document.object();
    if (object.size() != 1 || !object.value("values").isArray())
        return QStringLiteral("The payload's only key is \"values\", a list of numbers.");
    const QJsonArray list = object.value("values").toArray();
    if (list.isEmpty() || list.size() > 7)
        return QStringLiteral("\"values\" holds 1 to 7 numbers.");
    std::vector<quint16> values;
    for (const QJsonValue& value : list) {
        const double number = value.toDouble(-1);
        if (!value.isDouble() || number < 0 || number > 65535 || number != std::floor(number))
            return QStringLiteral("Each value is a whole number from 0 to 65535.");
        values.push_back(static_cast<quint16>(number));
    }
    return values;
}

}  // namespace

GatewayBridge::GatewayBridge(const BridgedGateway& given, MqttClient& mqtt,
                             const BridgeTopics& topics, const HaDiscovery& discovery,
                             QObject* parent)
    : QObject(parent),
      gateway(given),
      mqtt(mqtt),
      topics(topics),
      discovery(discovery),
      session(std::make_unique<NamedPort>()),
      portReturn([this] {
          try {
              session.Link().Connect();
          } catch (const std::exception&) {
              return false;  // not back yet: the next look tries again
          }
          PortConnected();
          return true;
      }) {
    TGWYKomunikator& link = session.Link();
    link.SetPortName(gateway.Port);
    link.SetBitRate(gateway.BaudRate);
    link.SetSlaveAddress(gateway.Address);
    connect(&session, &GatewaySession::Telegram, this,
            [this](int, GatewaySession::Direction direction,
                   const std::shared_ptr<const TCustomSensor>& record) {
                PublishTelegram(direction, static_cast<const TRxEnOcSensor&>(*record));
            });
    connect(&session, &GatewaySession::ChannelChanged, this,
            [this](GatewaySession::Direction direction, TCustomSensor& record) {
                TakeChannelChange(direction, static_cast<TRxEnOcSensor&>(record));
            });
    connect(&session, &GatewaySession::RegistersRead, this, [this] {
        if (wholeGatewayRead || session.Link().State() == TGWYKomunikator::InitialRead) return;
        wholeGatewayRead = true;  // every record holds its words now
        PublishAll();
    });
    connect(&session, &GatewaySession::ServiceBlockRead, this,
            [this](const std::vector<quint16>& words) {
                const bool changed = words != serviceBlock;
                serviceBlock = words;
                if (changed && wholeGatewayRead) PublishService();
            });
    connect(&session, &GatewaySession::LinkStatusChanged, this,
            [this](const TPocitadloCounts& counts) {
                lastCounts = counts;
                countsChanged = true;
            });
    connect(&session, &GatewaySession::JobAcknowledged, this, [this](const TMessage&, int percent) {
        if (percent == 100) AnswerPending(true);
    });
    connect(&session, &GatewaySession::TickError, this,
            [this](const QString& message) { AnswerPending(false, message); });
    connect(&session, &GatewaySession::LineLost, this,
            [this](const QString& reason) { PortLost(reason); });
    linkTimer.setInterval(LinkInterval);
    connect(&linkTimer, &QTimer::timeout, this, [this] {
        if (countsChanged) PublishLink();
    });
    commandTimer.setSingleShot(true);
    connect(&commandTimer, &QTimer::timeout, this, [this] {
        AnswerPending(false, QStringLiteral("The gateway did not acknowledge the command."));
    });
}

GatewayBridge::~GatewayBridge() = default;

void GatewayBridge::Start() {
    linkTimer.start();
    try {
        session.Link().Connect();
        PortConnected();
    } catch (const std::exception& e) {
        qCWarning(lcBridge) << gateway.Name << "cannot open" << gateway.Port << ":" << e.what();
        SetStatus("waiting");
        portReturn.Start(gateway.Port);
    }
}

void GatewayBridge::Stop() {
    portReturn.Stop();
    linkTimer.stop();
    AnswerPending(false, QStringLiteral("The bridge is stopping."));
    session.Link().Disconnect();
    SetStatus("offline");
}

void GatewayBridge::PortConnected() {
    qCInfo(lcBridge) << gateway.Name << "connected to" << gateway.Port;
    wholeGatewayRead = false;
    SetStatus("online");
}

void GatewayBridge::PortLost(const QString& reason) {
    qCWarning(lcBridge) << gateway.Name << "lost its port:" << reason;
    AnswerPending(false, reason);
    SetStatus("waiting");
    portReturn.Start(gateway.Port);
}

void GatewayBridge::SetStatus(const char* value) {
    status = value;
    Publish(topics.GatewayStatus(gateway.Name), status);
}

void GatewayBridge::Publish(const QString& topic, const QByteArray& payload, bool retain) {
    mqtt.Publish(topic, payload, retain);
}

void GatewayBridge::PublishChanged(const QString& topic, const QByteArray& payload) {
    const auto held = retained.constFind(topic);
    if (held != retained.cend() && *held == payload) return;
    retained.insert(topic, payload);
    Publish(topic, payload);
}

void GatewayBridge::PublishAll() {
    Publish(topics.GatewayStatus(gateway.Name), status);
    if (!wholeGatewayRead) return;  // nothing known yet that could be told
    retained.clear();               // a returning broker may have lost what it held
    PublishService();
    PublishLink();
    for (const auto direction : {GatewaySession::Direction::Rx, GatewaySession::Direction::Tx}) {
        TSensorList& records = session.Channels(direction);
        for (int i = 0; i < records.Count(); ++i)
            PublishState(direction, *records.Get<TRxEnOcSensor>(i));
    }
    PublishDiscovery();
}

// Whatever the config topics held is sent again: a returning broker, or a Home
// Assistant that restarted, may have lost it.
void GatewayBridge::PublishDiscovery() {
    if (!wholeGatewayRead) return;
    for (auto held = retained.begin(); held != retained.end();)
        held =
            held.key().endsWith(QLatin1String("/config")) ? retained.erase(held) : std::next(held);
    PublishChanged(topics.GatewayDiscovery(gateway.Name),
                   discovery.GatewayConfig(gateway.Name, gateway.Port));
    for (const auto direction : {GatewaySession::Direction::Rx, GatewaySession::Direction::Tx}) {
        TSensorList& records = session.Channels(direction);
        for (int i = 0; i < records.Count(); ++i)
            PublishDiscovery(direction, *records.Get<TRxEnOcSensor>(i));
    }
}

void GatewayBridge::PublishState(GatewaySession::Direction direction, const TRxEnOcSensor& record) {
    const QString topic =
        topics.ChannelState(gateway.Name, TopicDirection(direction), record.Channel);
    // A free channel's empty retained message deletes the state it had.
    PublishChanged(topic,
                   record.Free ? QByteArray()
                   : direction == GatewaySession::Direction::Rx
                       ? ChannelPayloads::RxState(record)
                       : ChannelPayloads::TxState(static_cast<const TTxEnOcSensor&>(record)));
}

// A channel's record changes at every read, its device seldom. A free channel's empty
// config also clears what an earlier run left there.
void GatewayBridge::PublishDiscovery(GatewaySession::Direction direction,
                                     const TRxEnOcSensor& record) {
    const auto topicDirection = TopicDirection(direction);
    const QString topic = topics.Discovery(gateway.Name, topicDirection, record.Channel);
    PublishChanged(
        topic, record.Free ? QByteArray() : discovery.Config(gateway.Name, topicDirection, record));
}

// Told in the debug log as it goes out, for a measure of the time to the subscriber.
void GatewayBridge::PublishTelegram(GatewaySession::Direction direction,
                                    const TRxEnOcSensor& record) {
    if (direction != GatewaySession::Direction::Rx) return;
    PublishState(direction, record);
    qCDebug(lcBridge).noquote() << "telegram"
                                << topics.ChannelState(gateway.Name, BridgeTopics::Direction::Rx,
                                                       record.Channel)
                                << record.Counter;
}

void GatewayBridge::TakeChannelChange(GatewaySession::Direction direction, TRxEnOcSensor& record) {
    if (!wholeGatewayRead) return;
    // An Rx channel's state is its telegrams; a Tx channel's is its definition.
    if (direction == GatewaySession::Direction::Tx || record.Free) PublishState(direction, record);
    PublishDiscovery(direction, record);
}

void GatewayBridge::PublishService() {
    if (serviceBlock.size() >= GatewayMap::ServiceLength)
        Publish(topics.Service(gateway.Name), ChannelPayloads::Service(serviceBlock));
}

void GatewayBridge::PublishLink() {
    countsChanged = false;
    Publish(topics.Link(gateway.Name), ChannelPayloads::Link(lastCounts, mqtt.Dropped()), false);
}

void GatewayBridge::TakeSendCommand(int channel, const QByteArray& payload) {
    const QString topic = topics.TxSend(gateway.Name, channel);
    if (payload.size() > MaxCommandBytes)
        return Answer(topic, false,
                      QStringLiteral("The payload is longer than %1 bytes.").arg(MaxCommandBytes));
    if (status != QByteArrayLiteral("online") || !wholeGatewayRead)
        return Answer(topic, false, QStringLiteral("The gateway is not connected."));
    auto& record = *session.TxChannels().Get<TTxEnOcSensor>(channel);
    if (record.Free)
        return Answer(topic, false,
                      QStringLiteral("Tx channel %1 holds no telegram.").arg(channel));
    std::vector<quint16> words;
    if (!payload.trimmed().isEmpty()) {
        const auto values = CommandValues(payload);
        if (const auto* problem = std::get_if<QString>(&values))
            return Answer(topic, false, *problem);
        words = std::get<std::vector<quint16>>(values);
    }
    try {
        TGWYKomunikator& link = session.Link();
        if (!words.empty()) {
            TTxEnOcSensor changed(channel);
            changed.Assign(record);
            for (size_t i = 0; i < words.size(); ++i)
                changed.SetTxValue(static_cast<int>(i), words[i]);
            link.SaveTxChannel(changed);
        }
        link.SendTxNow(channel);
    } catch (const std::exception& e) {
        return Answer(topic, false, QString::fromUtf8(e.what()));
    }
    pendingCommands.push_back({topic, channel, words});
    commandTimer.start(CommandPatience);
}

void GatewayBridge::Answer(const QString& topic, bool ok, const QString& error) {
    Publish(topics.Result(gateway.Name), ChannelPayloads::Result(topic, ok, error), false);
}

// The Tx blocks are not read again in the cycle: the values a command wrote are the
// record's once the gateway has acknowledged them, as the Tx page's edits are.
void GatewayBridge::AnswerPending(bool ok, const QString& error) {
    commandTimer.stop();
    for (const PendingCommand& command : std::exchange(pendingCommands, {})) {
        if (ok && !command.Values.empty()) {
            auto& record = *session.TxChannels().Get<TTxEnOcSensor>(command.Channel);
            for (size_t i = 0; i < command.Values.size(); ++i)
                record.SetTxValue(static_cast<int>(i), command.Values[i]);
            PublishState(GatewaySession::Direction::Tx, record);
        }
        Answer(command.Topic, ok, error);
    }
}
