/*
 * Ties one gateway's session to MQTT. The constructor sets up the link from the configured port,
 * rate and address, and routes the session's signals to the publishing methods. It also maps each
 * channel's state and discovery topic to its direction and channel. Nothing is published for a
 * channel until the first whole register read after a connection, when PublishAll tells
 * everything. The `retained` map mirrors what this bridge published with retain, and what the
 * broker showed back after LearnRetained, so unchanged payloads are skipped and leftovers cleared.
 * The status moves between "online", "waiting" and "offline". portReturn retries a lost port,
 * linkTimer publishes counters and watches for silence, and the command queue runs only while
 * online after a whole read.
 */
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

// With QtInfoMsg as the category's default level, the per-telegram debug lines appear only when
// debug is enabled for "veltrosa.bridge".
Q_LOGGING_CATEGORY(lcBridge, "veltrosa.bridge", QtInfoMsg)

namespace {

using namespace std::chrono_literals;

constexpr auto LinkInterval = 1s;  // the link's counters, at most this often
// CheckSilence takes this many base polling intervals or SilenceLimit, whichever is longer.
constexpr int SilentIntervals = 10;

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
          // Returns whether the port opened. On success the bridge goes online the same way Start
          // does.
          try {
              session.Link().Connect();
          } catch (const std::exception&) {
              return false;  // not back yet: the next look tries again
          }
          PortConnected();
          return true;
      }),
      commands(session,
               [this] { return status == QByteArrayLiteral("online") && wholeGatewayRead; }) {
    // The link gets its port, bit rate and slave address before any Connect, which only Start or
    // portReturn performs.
    TGWYKomunikator& link = session.Link();
    link.SetPortName(gateway.Port);
    link.SetBitRate(gateway.BaudRate);
    link.SetSlaveAddress(gateway.Address);
    connect(&session, &GatewaySession::Telegram, this,
            [this](int, GatewaySession::Direction direction,
                   const std::shared_ptr<const TCustomSensor>& record) {
                // Records are read as TRxEnOcSensor. PublishState casts a Tx record further to
                // TTxEnOcSensor.
                PublishTelegram(direction, static_cast<const TRxEnOcSensor&>(*record));
            });
    connect(&session, &GatewaySession::ChannelChanged, this,
            [this](GatewaySession::Direction direction, TCustomSensor& record) {
                TakeChannelChange(direction, static_cast<TRxEnOcSensor&>(record));
            });
    connect(&session, &GatewaySession::RegistersRead, this, [this] {
        // Only the first read after a connection that completes outside InitialRead publishes
        // everything. Later reads reach MQTT through channel changes. PortConnected resets the
        // flag, so each reconnect publishes everything again.
        if (wholeGatewayRead || session.Link().State() == TGWYKomunikator::InitialRead) return;
        wholeGatewayRead = true;  // every record holds its words now
        PublishAll();
    });
    connect(&session, &GatewaySession::ServiceBlockRead, this,
            [this](const std::vector<quint16>& words) {
                // The block is kept even before the whole read, so PublishAll can use it. It is
                // published only when its words changed, so each poll does not resend the same
                // service payload.
                const bool changed = words != serviceBlock;
                serviceBlock = words;
                if (changed && wholeGatewayRead) PublishService();
            });
    connect(&session, &GatewaySession::LinkStatusChanged, this, &GatewayBridge::TakeCounts);
    connect(&session, &GatewaySession::LineLost, this,
            [this](const QString& reason) { PortLost(reason); });
    connect(&commands, &TxCommandQueue::Answered, this, &GatewayBridge::Answer);
    // After a write, the Tx channel's definition is published again; PublishChanged drops it if
    // nothing changed.
    connect(&commands, &TxCommandQueue::ChannelWritten, this, [this](int channel) {
        PublishState(GatewaySession::Direction::Tx,
                     *session.TxChannels().Get<TRxEnOcSensor>(channel));
    });
    // Both the state and the discovery topic of every channel in both directions are keyed, so
    // that TakeRetained recognises any retained message of this gateway's channels.
    for (const auto direction : {GatewaySession::Direction::Rx, GatewaySession::Direction::Tx}) {
        for (int channel = 0; channel < GatewayMap::ChannelCount; ++channel) {
            channelTopics.insert(topics.ChannelState(gateway.Name, direction, channel),
                                 {direction, channel});
            channelTopics.insert(topics.Discovery(gateway.Name, direction, channel),
                                 {direction, channel});
        }
    }
    linkTimer.setInterval(LinkInterval);
    // Silence is checked before counters, so a gateway that turned silent is marked offline first.
    // Counters go out at most once per tick, and only after TakeCounts flagged a change.
    connect(&linkTimer, &QTimer::timeout, this, [this] {
        CheckSilence();
        if (countsChanged) PublishLink();
    });
}

GatewayBridge::~GatewayBridge() = default;

// The timer starts even when the port fails, so counters still go out. On failure the status is
// "waiting" and portReturn watches for the port.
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

// Pending commands fail before the line closes, then "offline" is published.
void GatewayBridge::Stop() {
    portReturn.Stop();
    linkTimer.stop();
    commands.FailAll(QStringLiteral("The bridge is stopping."));
    session.Link().Disconnect();
    SetStatus("offline");
}

// Unlike Stop, this publishes no status.
void GatewayBridge::Abandon() {
    portReturn.Stop();
    linkTimer.stop();
    commands.FailAll(QStringLiteral("Another bridge took over."));
    session.Link().Disconnect();
}

// Clearing wholeGatewayRead makes the next completed read publish everything. Restarting
// sinceAnswer measures silence from the connection.
void GatewayBridge::PortConnected() {
    qCInfo(lcBridge) << gateway.Name << "connected to" << gateway.Port;
    wholeGatewayRead = false;
    sinceAnswer.start();
    SetStatus("online");
}

// Queued commands fail with the line's reason, and portReturn then waits for the port to return.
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

// Retained payloads are recorded, empty ones included. An empty payload recorded for a topic makes
// ClearHeld skip it later.
void GatewayBridge::Publish(const QString& topic, const QByteArray& payload, bool retain) {
    if (retain) retained.insert(topic, payload);
    mqtt.Publish(topic, payload, retain);
}

// A topic the map does not hold always goes out. A state read again with identical values sends
// nothing.
void GatewayBridge::PublishChanged(const QString& topic, const QByteArray& payload) {
    const auto held = retained.constFind(topic);
    if (held != retained.cend() && *held == payload) return;
    Publish(topic, payload);
}

// The status goes out even before the whole read. After it, free channels are cleared and occupied
// ones published, and discovery follows with again false, so only changed configs are sent.
void GatewayBridge::PublishAll() {
    Publish(topics.GatewayStatus(gateway.Name), status);
    if (!wholeGatewayRead) return;  // nothing known yet that could be told
    PublishService();
    PublishLink();
    for (const auto direction : {GatewaySession::Direction::Rx, GatewaySession::Direction::Tx}) {
        TSensorList& records = session.Channels(direction);
        for (int i = 0; i < records.Count(); ++i) {
            const auto& record = *records.Get<TRxEnOcSensor>(i);
            if (record.Free)
                Clear(direction, record);
            else
                PublishState(direction, record);
        }
    }
    for (const auto direction : {GatewaySession::Direction::Rx, GatewaySession::Direction::Tx}) {
        TSensorList& records = session.Channels(direction);
        for (int i = 0; i < records.Count(); ++i)
            PublishDiscovery(direction, *records.Get<TRxEnOcSensor>(i), false);
    }
}

// Home Assistant that restarted may have lost what it took: every device is sent again.
void GatewayBridge::PublishDiscovery() {
    // With again true, each occupied channel's config is published even when the broker already
    // holds it.
    if (!wholeGatewayRead) return;
    Publish(topics.GatewayDiscovery(gateway.Name),
            discovery.GatewayConfig(gateway.Name, gateway.Port, serviceBlock));
    for (const auto direction : {GatewaySession::Direction::Rx, GatewaySession::Direction::Tx}) {
        TSensorList& records = session.Channels(direction);
        for (int i = 0; i < records.Count(); ++i)
            PublishDiscovery(direction, *records.Get<TRxEnOcSensor>(i), true);
    }
}

// Forgets what it held: from here the map is rebuilt from what this run publishes and what the
// broker shows back through TakeRetained.
void GatewayBridge::LearnRetained() {
    retained.clear();
    for (const auto direction : {BridgeTopics::Direction::Rx, BridgeTopics::Direction::Tx}) {
        for (int channel = 0; channel < GatewayMap::ChannelCount; ++channel)
            mqtt.Subscribe(topics.Discovery(gateway.Name, direction, channel));
    }
    // After the configs, so that a config arrives before its state and is cleared first.
    for (const auto direction : {BridgeTopics::Direction::Rx, BridgeTopics::Direction::Tx})
        mqtt.Subscribe(topics.ChannelStates(gateway.Name, direction));
}

// What this run published since the connection is newer than what an earlier run left.
bool GatewayBridge::TakeRetained(const MqttMessage& message) {
    // Returns false only for topics outside this gateway's channels, so the caller can route them
    // elsewhere. A retained message this run has not published is recorded. If the channel is free
    // after the whole read, it is cleared: channel 5, now free, whose config an earlier run left
    // gets empty discovery and state payloads. Before the whole read, PublishAll clears it later
    // from the recorded entry.
    const auto channel = channelTopics.constFind(message.Topic);
    if (channel == channelTopics.cend()) return false;
    if (!message.Retained || retained.contains(message.Topic)) return true;
    retained.insert(message.Topic, message.Payload);
    if (!wholeGatewayRead) return true;
    const auto& record = *session.Channels(channel->direction).Get<TRxEnOcSensor>(channel->channel);
    if (record.Free) Clear(channel->direction, record);
    return true;
}

// Rx channels publish their last telegram, and Tx channels publish their definition as
// TTxEnOcSensor.
void GatewayBridge::PublishState(GatewaySession::Direction direction, const TRxEnOcSensor& record) {
    PublishChanged(topics.ChannelState(gateway.Name, direction, record.Channel),
                   direction == GatewaySession::Direction::Rx
                       ? ChannelPayloads::RxState(record)
                       : ChannelPayloads::TxState(static_cast<const TTxEnOcSensor&>(record)));
}

// A channel's record changes at every read, its device seldom.
void GatewayBridge::PublishDiscovery(GatewaySession::Direction direction,
                                     const TRxEnOcSensor& record, bool again) {
    // Free channels get no config; Clear removes theirs.
    if (record.Free) return;
    const QString topic = topics.Discovery(gateway.Name, direction, record.Channel);
    // The record changes at every read; the device only with what names it. Its config
    // is built again only then, or when the broker does not hold it.
    const QString identity = QStringLiteral("%1|%2|%3|%4")
                                 .arg(record.IDNumber, record.DeviceType)
                                 .arg(record.EepNumber())
                                 .arg(record.Description);
    // Rebuilding is skipped when not forced, the naming fields are unchanged and the broker holds
    // a non-empty config. The held config is handed to Config either way.
    if (!again && devices.value(topic) == identity && !retained.value(topic).isEmpty()) return;
    devices.insert(topic, identity);
    const QByteArray config =
        discovery.Config(gateway.Name, direction, record, retained.value(topic));
    // A forced config goes out even when identical, for a Home Assistant that lost it.
    if (again)
        Publish(topic, config);
    else
        PublishChanged(topic, config);
}

// The device goes first: its entities would take the empty state for a broken one.
void GatewayBridge::Clear(GatewaySession::Direction direction, const TRxEnOcSensor& record) {
    ClearHeld(topics.Discovery(gateway.Name, direction, record.Channel));
    ClearHeld(topics.ChannelState(gateway.Name, direction, record.Channel));
}

// An empty payload is sent only when a non-empty one is known to be held. Recording the empty one
// keeps repeated clears from sending again.
void GatewayBridge::ClearHeld(const QString& topic) {
    if (!retained.value(topic).isEmpty()) Publish(topic, QByteArray());
}

// Told in the debug log as it goes out, for a measure of the time to the subscriber.
void GatewayBridge::PublishTelegram(GatewaySession::Direction direction,
                                    const TRxEnOcSensor& record) {
    // Tx telegrams are ignored. An Rx state identical to the held one is skipped, but the event is
    // published for every telegram of a record with events, since each telegram is an occurrence.
    if (direction != GatewaySession::Direction::Rx) return;
    PublishState(direction, record);
    if (HaDiscovery::HasEvents(record))
        Publish(topics.RxEvent(gateway.Name, record.Channel), ChannelPayloads::RxState(record),
                false);
    qCDebug(lcBridge).noquote() << "telegram"
                                << topics.ChannelState(gateway.Name, BridgeTopics::Direction::Rx,
                                                       record.Channel)
                                << record.Counter;
}

// Before the whole read this does nothing, since PublishAll covers it. Rx channels only refresh
// discovery.
void GatewayBridge::TakeChannelChange(GatewaySession::Direction direction, TRxEnOcSensor& record) {
    if (!wholeGatewayRead) return;
    if (record.Free) return Clear(direction, record);
    // An Rx channel's state is its telegrams; a Tx channel's is its definition.
    if (direction == GatewaySession::Direction::Tx) PublishState(direction, record);
    PublishDiscovery(direction, record, false);
}

// The gateway's device carries its versions and transceiver ID, once they are read.
void GatewayBridge::PublishService() {
    // The service payload waits for a complete block, while the gateway's discovery config is
    // refreshed whatever the block's size.
    if (serviceBlock.size() >= GatewayMap::ServiceLength)
        Publish(topics.Service(gateway.Name), ChannelPayloads::Service(serviceBlock));
    PublishChanged(topics.GatewayDiscovery(gateway.Name),
                   discovery.GatewayConfig(gateway.Name, gateway.Port, serviceBlock));
}

// Counters are not retained. Clearing the flag first means only a later TakeCounts triggers the
// next publish.
void GatewayBridge::PublishLink() {
    countsChanged = false;
    Publish(topics.Link(gateway.Name), ChannelPayloads::Link(lastCounts, mqtt.Dropped()), false);
}

// Every command on this gateway's topics is answered once. A retained one is never
// run: it would run again at every reconnect. It is cleared from the broker instead.
void GatewayBridge::TakeSendCommand(const MqttMessage& message, const QString& channel) {
    // The origin is built first, so every refusal carries the transaction and correlation data. A
    // response topic in a reserved place is ignored, and the answer goes to the gateway's result
    // topic instead.
    SendCommand command = ParseSendCommand(message.Payload);
    CommandOrigin origin{message.Topic, command.Transaction, {}, message.CorrelationData};
    if (!message.ResponseTopic.isEmpty() && !topics.Reserved(message.ResponseTopic))
        origin.ResponseTopic = message.ResponseTopic;
    if (message.Retained) {
        Publish(message.Topic, QByteArray());
        return Answer(origin, false, QStringLiteral("retained commands are not taken"));
    }
    if (!command.Error.isEmpty()) return Answer(origin, false, command.Error);
    // The level is shortened to MaxTransactionLength characters in the error, e.g. "abc" gives
    // "There is no Tx channel "abc": the channels are 0 to …".
    const std::optional<int> number = BridgeTopics::TxChannel(channel);
    if (!number)
        return Answer(origin, false,
                      QStringLiteral("There is no Tx channel \"%1\": the channels are 0 to %2.")
                          .arg(channel.left(MaxTransactionLength))
                          .arg(GatewayMap::ChannelCount - 1));
    // The queue answers later through Answered, which reaches Answer.
    commands.Take({*number, std::move(command.Values), origin});
}

// Without a response topic, a non-retained result goes to the gateway's result topic. Otherwise
// mqtt.Respond sends it with the request's correlation data.
void GatewayBridge::Answer(const CommandOrigin& origin, bool ok, const QString& error) {
    const QByteArray result = ChannelPayloads::Result(origin.Topic, origin.Transaction, ok, error);
    if (origin.ResponseTopic.isEmpty())
        Publish(topics.Result(gateway.Name), result, false);
    else
        mqtt.Respond(origin.ResponseTopic, result, origin.Correlation);
}

// A changed Rx count means the gateway answered, so the silence clock restarts. If CheckSilence
// had set "offline" and the link is still active, the status returns to "online". The counts are
// stored for the next timer tick.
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
    // Only an online gateway with a started clock is checked. With a base interval of 2 s, the
    // limit is at least 20 s. Failing the queued commands leaves nothing waiting, and the queue's
    // gate closes because the status is no longer "online".
    if (status != QByteArrayLiteral("online") || !sinceAnswer.isValid()) return;
    const auto limit = std::max<std::chrono::milliseconds>(
        SilenceLimit, SilentIntervals * session.Link().BaseInterval());
    if (std::chrono::milliseconds(sinceAnswer.elapsed()) < limit) return;
    qCWarning(lcBridge) << gateway.Name << "has not answered for" << limit.count() << "ms";
    SetStatus("offline");
    commands.FailAll(QStringLiteral("The gateway does not answer."));
}
