#include "bridge/gateway_bridge.h"

#include "bridge/channel_payloads.h"
#include "bridge/ha_discovery.h"
#include "bridge/mqtt_client.h"
#include "bridge/send_command.h"
#include "channels/sensor_list.h"
#include "channels/tx_sensor.h"
#include "gateway/register_map.h"
#include "link/named_port.h"

#include <QLoggingCategory>

#include <chrono>

Q_LOGGING_CATEGORY(lcBridge, "veltrosa.bridge", QtInfoMsg)

namespace {

using namespace std::chrono_literals;

constexpr auto LinkInterval = 1s;  // the link's counters, at most this often
constexpr int SilentIntervals = 10;

BridgeTopics::Direction TopicDirection(GatewaySession::Direction direction) {
    return direction == GatewaySession::Direction::Rx ? BridgeTopics::Direction::Rx
                                                      : BridgeTopics::Direction::Tx;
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
      }),
      commands(session, [this] {
          return status == QByteArrayLiteral("online") && wholeGatewayRead;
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
    connect(&session, &GatewaySession::LinkStatusChanged, this, &GatewayBridge::TakeCounts);
    connect(&session, &GatewaySession::LineLost, this,
            [this](const QString& reason) { PortLost(reason); });
    connect(&commands, &TxCommandQueue::Answered, this, &GatewayBridge::Answer);
    connect(&commands, &TxCommandQueue::ChannelWritten, this, [this](int channel) {
        PublishState(GatewaySession::Direction::Tx,
                     *session.TxChannels().Get<TRxEnOcSensor>(channel));
    });
    linkTimer.setInterval(LinkInterval);
    connect(&linkTimer, &QTimer::timeout, this, [this] {
        CheckSilence();
        if (countsChanged) PublishLink();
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
    commands.FailAll(QStringLiteral("The bridge is stopping."));
    session.Link().Disconnect();
    SetStatus("offline");
}

void GatewayBridge::Abandon() {
    portReturn.Stop();
    linkTimer.stop();
    commands.FailAll(QStringLiteral("Another bridge took over."));
    session.Link().Disconnect();
}

void GatewayBridge::PortConnected() {
    qCInfo(lcBridge) << gateway.Name << "connected to" << gateway.Port;
    wholeGatewayRead = false;
    sinceAnswer.start();
    SetStatus("online");
}

void GatewayBridge::PortLost(const QString& reason) {
    qCWarning(lcBridge) << gateway.Name << "lost its port:" << reason;
    commands.FailAll(reason);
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

// Every command on this gateway's topics is answered once. A retained one is never
// run: it would run again at every reconnect. It is cleared from the broker instead.
void GatewayBridge::TakeSendCommand(const MqttMessage& message, const QString& channel) {
    SendCommand command = ParseSendCommand(message.Payload);
    CommandOrigin origin{message.Topic, command.Transaction, {}, message.CorrelationData};
    if (!message.ResponseTopic.isEmpty() && !topics.Reserved(message.ResponseTopic))
        origin.ResponseTopic = message.ResponseTopic;
    if (message.Retained) {
        Publish(message.Topic, QByteArray());
        return Answer(origin, false, QStringLiteral("retained commands are not taken"));
    }
    if (!command.Error.isEmpty()) return Answer(origin, false, command.Error);
    const std::optional<int> number = BridgeTopics::TxChannel(channel);
    if (!number)
        return Answer(origin, false,
                      QStringLiteral("There is no Tx channel \"%1\": the channels are 0 to %2.")
                          .arg(channel.left(MaxTransactionLength))
                          .arg(GatewayMap::ChannelCount - 1));
    commands.Take({*number, std::move(command.Values), origin});
}

void GatewayBridge::Answer(const CommandOrigin& origin, bool ok, const QString& error) {
    const QByteArray result = ChannelPayloads::Result(origin.Topic, origin.Transaction, ok, error);
    if (origin.ResponseTopic.isEmpty())
        Publish(topics.Result(gateway.Name), result, false);
    else
        mqtt.Respond(origin.ResponseTopic, result, origin.Correlation);
}

void GatewayBridge::TakeCounts(const TPocitadloCounts& counts) {
    if (counts.Rx != lastCounts.Rx) {
        sinceAnswer.start();
        if (status == QByteArrayLiteral("offline") && session.Link().Active()) {
            qCInfo(lcBridge) << gateway.Name << "answers again";
            SetStatus("online");
        }
    }
    lastCounts = counts;
    countsChanged = true;
}

// A gateway whose line is open but which answers nothing is no longer there for Home
// Assistant: its values would stand still while shown as current.
void GatewayBridge::CheckSilence() {
    if (status != QByteArrayLiteral("online") || !sinceAnswer.isValid()) return;
    const auto limit = std::max<std::chrono::milliseconds>(
        SilenceLimit, SilentIntervals * session.Link().BaseInterval());
    if (std::chrono::milliseconds(sinceAnswer.elapsed()) < limit) return;
    qCWarning(lcBridge) << gateway.Name << "has not answered for" << limit.count() << "ms";
    SetStatus("offline");
    commands.FailAll(QStringLiteral("The gateway does not answer."));
}
