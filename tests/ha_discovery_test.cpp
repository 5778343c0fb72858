// The bridge's discovery and channel states as Home Assistant takes them: rendered by
// its template engine, judged by its rules (tests/support/ha_consumer.py).
#include "bridge/ha_discovery.h"
#include "bridge/bridge_topics.h"
#include "bridge/channel_payloads.h"
#include "channels/tx_sensor.h"
#include "tests/support/ha_consumer.h"
#include "tests/support/qt_printers.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

using Direction = BridgeTopics::Direction;

struct Telegram {
    const char* eep;
    std::array<quint16, 7> words;
    int error = 0;
};

// A telegram of every profile the bridge names values of, some twice with other values.
const Telegram Telegrams[] = {
    {"A5-02-05", {215, 0, 0, 0, 0, 0, 60}},
    {"A5-02-10", {65486}},
    {"A5-04-01", {215, 455, 1}},
    {"A5-04-03", {215, 455, 0}},
    {"A5-05-01", {1013, 0}},
    {"A5-07-01", {1, 33, 1}},
    {"A5-07-01", {0, 30, 0}},
    {"A5-07-03", {1, 33, 500}},
    {"A5-08-01", {1, 33, 0, 120, 215}},
    {"A5-09-02", {12, 33, 215, 0, 0, 1}},
    {"A5-09-04", {800, 455, 215, 9, 1, 0}},
    {"A5-09-05", {1200, 21, 0}},
    {"A5-09-06", {40}},
    {"A5-09-07", {10, 20, 30, 1, 1, 0}},
    {"A5-09-08", {600}},
    {"A5-20-01", {50, 215, 0, 0, 0, 0}},
    {"A5-38-08", {1, 2, 3}},
    {"D1-03-C1", {215, 220, 225, 0, 0, 0}},
    {"D2-01-12", {4, 100, 0, 0, 0, 0}},
    {"D2-01-12", {7, 34464, 1, 0, 1, 0}},
    {"D2-01-01", {7, 1500, 0, 0, 3, 0}},
    {"D2-01-01", {13, 50, 15, 600, 2, 3}},
    {"D2-03-0A", {2, 80}},
    {"D2-03-10", {3}},
    {"D2-03-10", {9}},
    {"D2-32-00", {125, 0, 0, 0, 1, 0}},
    {"D2-32-01", {10, 20, 0, 0, 0, 1}},
    {"D2-32-02", {10, 25, 1234, 0, 1, 0}},
    {"D5-00-01", {0, 1}},
    {"D5-00-01", {1, 1}},
    {"F6-02-01", {2, 1}},
    {"F6-02-01", {2, 0}},
    {"F6-02-02", {7, 1}},
    {"A5-02-05", {0}, 1},            // waiting for its first telegram
    {"A5-10-01", {0}, 3},            // of a type the gateway cannot decode
    {"A5-04-01", {215, 455, 1}, 7},  // not heard within the time-out
};

const Telegram TxDefinitions[] = {
    {"A5-20-01", {50, 210, 1}}, {"D2-01-12", {1, 100, 0}}, {"F6-02-01", {1, 1}},
    {"D5-00-01", {1}},          {"A5-02-05", {215}},       {"D2-03-10", {2}},
};

class HaDiscoveryTest : public ::testing::Test {
protected:
    // The bridge and the gateway online, then the channel's device and its state.
    std::vector<HaMessage> Channel(Direction direction, const Telegram& t, int channel = 2) const {
        std::unique_ptr<TRxEnOcSensor> record = direction == Direction::Rx
                                                    ? std::make_unique<TRxEnOcSensor>(channel)
                                                    : std::make_unique<TTxEnOcSensor>(channel);
        record->SetIDNumber("01-80-11-03");
        record->SetDeviceType(t.eep);
        record->ValueWords = t.words;
        record->UpdateValueTexts();
        record->SetSignal(-60);
        record->Counter = 5;
        record->Error = t.error;
        record->Free = false;
        record->LastTelegramTime = QDateTime::currentDateTime();
        const QByteArray state =
            direction == Direction::Rx
                ? ChannelPayloads::RxState(*record)
                : ChannelPayloads::TxState(static_cast<const TTxEnOcSensor&>(*record));
        std::vector<HaMessage> messages{{"veltrosa/bridge/status", "online"},
                                        {"veltrosa/hall/status", "online"},
                                        {topics.Discovery("hall", direction, channel),
                                         discovery.Config("hall", direction, *record, {})},
                                        {topics.ChannelState("hall", direction, channel), state}};
        if (direction == Direction::Rx)
            messages.push_back({topics.RxEvent("hall", channel), state, false});
        return messages;
    }
    QJsonObject Config(Direction direction, const Telegram& t) const {
        return QJsonDocument::fromJson(Channel(direction, t)[2].Payload).object();
    }

    BridgeTopics topics{"veltrosa", "homeassistant"};
    HaDiscovery discovery{topics, true};
};

TEST_F(HaDiscoveryTest, EveryTemplateRendersWithoutAWarningAndEveryNumberIsANumber) {
    std::vector<HaMessage> messages;
    for (const Telegram& t : Telegrams) {
        for (HaMessage& m : Channel(Direction::Rx, t))
            messages.push_back(m);
    }
    for (const Telegram& t : TxDefinitions) {
        for (HaMessage& m : Channel(Direction::Tx, t))
            messages.push_back(m);
    }
    const HaView view = SeenByHomeAssistant(messages);
    EXPECT_TRUE(view.Problems.isEmpty()) << view.Problems.join('\n').toStdString();
    EXPECT_GT(view.Entities.size(), 10);
}

// What a person sees of one telegram: the entity, its state, and whether it is there.
struct Seen {
    const char* eep;
    std::array<quint16, 7> words;
    const char* key;
    const char* platform;
    const char* deviceClass;
    const char* state;  // nullptr: none shown
    bool available = true;
    int error = 0;
};

TEST_F(HaDiscoveryTest, EachValueIsTheKindOfEntityItsProfileMakesIt) {
    const Seen cases[] = {
        {"A5-02-05", {215}, "temperature", "sensor", "temperature", "21.5"},
        {"A5-07-01", {1, 33, 1}, "occupancy", "binary_sensor", "occupancy", "on"},
        {"A5-07-01", {0, 33, 1}, "occupancy", "binary_sensor", "occupancy", "off"},
        {"A5-07-01", {0, 33, 1}, "supply_voltage_available", "binary_sensor", nullptr, "on"},
        // D5-00-01: 0 is an open contact.
        {"D5-00-01", {0, 1}, "contact", "binary_sensor", "opening", "on"},
        {"D5-00-01", {1, 1}, "contact", "binary_sensor", "opening", "off"},
        {"D2-32-01", {10, 20, 0, 0, 0, 1}, "power_fail", "binary_sensor", "problem", "on"},
        {"F6-02-01", {2, 1}, "rocker_action", "event", "button", "bi_pressed"},
        {"F6-02-01", {3, 0}, "rocker_action", "event", "button", "bo_released"},
        {"D2-03-0A", {3, 80}, "button_action", "event", "button", "long_press"},
        {"D2-03-0A", {3, 80}, "battery", "sensor", "battery", "80"},
        {"D2-03-10", {4}, "handle_position", "sensor", "enum", "right"},
        {"D2-03-10", {9}, "handle_position", "sensor", "enum", nullptr},
        {"D2-01-12", {7, 34464, 1, 0, 1, 0}, "energy", "sensor", "energy", "100000"},
        {"D2-01-12", {7, 2, 0, 0, 2, 0}, "energy", "sensor", "energy", "2000"},
        {"D2-01-12", {7, 1500, 0, 0, 3, 0}, "power", "sensor", "power", "1500"},
        {"D2-01-12", {4, 100, 0, 0, 0, 0}, "output_value", "sensor", nullptr, "100"},
        {"D2-01-12", {4, 100, 0, 0, 0, 0}, "energy", "sensor", "energy", nullptr},
        // No reading yet, or none that the gateway can make: no zeros shown.
        {"A5-02-05",
         {0, 0, 0, 0, 0, 0, 0},
         "temperature",
         "sensor",
         "temperature",
         nullptr,
         true,
         1},
        {"A5-02-05",
         {0, 0, 0, 0, 0, 0, 0},
         "signal",
         "sensor",
         "signal_strength",
         nullptr,
         true,
         3},
        {"A5-02-05", {215}, "signal", "sensor", "signal_strength", "-60"},
        // Not heard within the gateway's time-out: not there.
        {"A5-02-05", {215}, "temperature", "sensor", "temperature", "21.5", false, 7},
    };
    for (const Seen& c : cases) {
        const Telegram telegram{c.eep, c.words, c.error};
        const HaView view = SeenByHomeAssistant(Channel(Direction::Rx, telegram));
        const QString label = QStringLiteral("%1 %2 %3 ").arg(c.eep, c.key).arg(c.words[0]);
        EXPECT_TRUE(view.Problems.isEmpty())
            << label.toStdString() << view.Problems.join('\n').toStdString();
        const QJsonObject entity = view.Entity(QStringLiteral("veltrosa_hall_rx2_") + c.key);
        ASSERT_FALSE(entity.isEmpty()) << label.toStdString();
        EXPECT_EQ(entity["platform"].toString(), c.platform) << label.toStdString();
        EXPECT_EQ(entity["device_class"].toString(), c.deviceClass ? c.deviceClass : "")
            << label.toStdString();
        EXPECT_EQ(entity["state"].toString(), c.state ? c.state : "") << label.toStdString();
        EXPECT_EQ(entity["available"].toBool(), c.available) << label.toStdString();
    }
}

TEST_F(HaDiscoveryTest, ARockerIsOneEventEntityWithAPressAndAReleasePerButton) {
    const QJsonObject components = Config(Direction::Rx, {"F6-02-01", {0, 1}})["cmps"].toObject();
    EXPECT_FALSE(components.contains("energy_bow"));
    EXPECT_EQ(components["rocker_action"]["event_types"].toArray(),
              (QJsonArray{"ai_pressed", "ai_released", "ao_pressed", "ao_released", "bi_pressed",
                          "bi_released", "bo_pressed", "bo_released"}));
}

// The state a bridge publishes again at its start, or after the broker's return, tells
// what is, not that a button was pressed: only the channel's telegrams are events.
TEST_F(HaDiscoveryTest, AStatePublishedAgainIsNoPress) {
    std::vector<HaMessage> messages = Channel(Direction::Rx, {"F6-02-01", {0, 1}});
    messages.pop_back();  // no telegram, only the retained state: once as left, once again
    messages.push_back(messages.back());
    messages.back().Retained = false;
    const HaView view = SeenByHomeAssistant(messages);
    EXPECT_TRUE(view.Problems.isEmpty()) << view.Problems.join('\n').toStdString();
    EXPECT_TRUE(view.Entity("veltrosa_hall_rx2_rocker_action")["events"].toArray().isEmpty());
}

// A Tx channel's values are what it sends: settings, never measurements with history,
// and a button is a choice, not a press.
TEST_F(HaDiscoveryTest, ATxChannelsValuesAreSettings) {
    for (const Telegram& t : TxDefinitions) {
        const QJsonObject components = Config(Direction::Tx, t)["cmps"].toObject();
        for (const QJsonValue& component : components)
            EXPECT_FALSE(component.toObject().contains("state_class")) << t.eep;
    }
    const QJsonObject rocker = Config(Direction::Tx, {"F6-02-01", {1, 1}})["cmps"].toObject();
    EXPECT_EQ(rocker["rocker_action"]["p"].toString(), "sensor");
    EXPECT_EQ(rocker["rocker_action"]["device_class"].toString(), "enum");
    EXPECT_EQ(rocker["send"]["p"].toString(), "button");
}

// Names a person reads, ids that stay, and where the device comes from.
TEST_F(HaDiscoveryTest, NamesIdsAndOrigin) {
    const QJsonObject config = Config(Direction::Rx, {"A5-09-04", {800, 455, 215, 9, 1, 0}});
    EXPECT_EQ(config["dev"]["name"].toString(), "Gas Sensor 01-80-11-03 (hall, Rx 2)");
    const QJsonObject co2 = config["cmps"]["co2"].toObject();
    EXPECT_FALSE(co2.contains("name"));  // Home Assistant's own name of its class
    EXPECT_EQ(co2["unique_id"].toString(), "veltrosa_hall_rx2_co2");
    EXPECT_EQ(co2["object_id"].toString(), "veltrosa_hall_rx2_co2");
    EXPECT_EQ(co2["default_entity_id"].toString(), "sensor.veltrosa_hall_rx2_co2");
    // Two of a class would both be called so: each keeps its own name.
    const QJsonObject clamp = Config(Direction::Rx, {"D2-32-01", {1, 2}})["cmps"].toObject();
    EXPECT_EQ(clamp["current_1"]["name"].toString(), "Current 1");
    // An entity id has no '-', which a gateway's name may have.
    TRxEnOcSensor record(4);
    record.SetIDNumber("01-80-11-05");
    record.SetDeviceType("A5-02-05");
    const QJsonObject temperature = QJsonDocument::fromJson(discovery.Config(
        "roof-2", Direction::Rx, record, {}))["cmps"]["temperature"]
                                        .toObject();
    EXPECT_EQ(temperature["unique_id"].toString(), "veltrosa_roof-2_rx4_temperature");
    EXPECT_EQ(temperature["default_entity_id"].toString(),
              "sensor.veltrosa_roof_2_rx4_temperature");
    EXPECT_EQ(config["o"]["name"].toString(), "veltrosa-bridge");
    EXPECT_FALSE(config["o"]["sw"].toString().isEmpty());
    EXPECT_TRUE(config["o"]["url"].toString().startsWith("https://"));
    const QJsonObject lastSeen = config["cmps"]["last_seen"].toObject();
    EXPECT_EQ(lastSeen["device_class"].toString(), "timestamp");
    EXPECT_EQ(lastSeen["name"].toString(), "Last seen");
    EXPECT_EQ(lastSeen["entity_category"].toString(), "diagnostic");
    EXPECT_FALSE(lastSeen["enabled_by_default"].toBool(true));
}

// A component the device had and has no more is removed by its platform alone; one
// removed before is not named again.
TEST_F(HaDiscoveryTest, AComponentDroppedFromADeviceIsRemoved) {
    TTxEnOcSensor record(3);
    record.SetIDNumber("01-8A-2B-3F");
    record.SetDeviceType("A5-02-05");
    record.Free = false;
    const QByteArray withButton = discovery.Config("hall", Direction::Tx, record, {});
    const HaDiscovery withoutCommands(topics, false);
    const QByteArray dropped = withoutCommands.Config("hall", Direction::Tx, record, withButton);
    EXPECT_EQ(QJsonDocument::fromJson(dropped)["cmps"]["send"].toObject(),
              (QJsonObject{{"p", "button"}}));
    const QByteArray after = withoutCommands.Config("hall", Direction::Tx, record, dropped);
    EXPECT_FALSE(QJsonDocument::fromJson(after)["cmps"].toObject().contains("send"));

    const QString topic = topics.Discovery("hall", Direction::Tx, 3);
    const HaView view =
        SeenByHomeAssistant(std::vector<HaMessage>{{topic, withButton}, {topic, dropped}});
    EXPECT_TRUE(view.Problems.isEmpty()) << view.Problems.join('\n').toStdString();
    EXPECT_FALSE(view.Entities.contains("veltrosa_hall_tx3_send"));
    EXPECT_TRUE(view.Entities.contains("veltrosa_hall_tx3_temperature"));
}

// A gateway whose port is gone, or which the bridge stopped: its channels' entities are
// unavailable, while its own device shows its link to the user as long as the bridge runs.
TEST_F(HaDiscoveryTest, AvailabilityFollowsTheBridgeTheGatewayAndTheDevice) {
    std::vector<HaMessage> messages = Channel(Direction::Rx, {"A5-02-05", {215}});
    messages.push_back(
        {topics.GatewayDiscovery("hall"), discovery.GatewayConfig("hall", "/dev/ttyUSB0", {})});
    messages.push_back({topics.Link("hall"), R"({"status":"Disconnected"})", false});
    const auto seen = [&](const char* gatewayStatus, const char* bridgeStatus) {
        std::vector<HaMessage> run = messages;
        run.push_back({"veltrosa/hall/status", gatewayStatus});
        run.push_back({"veltrosa/bridge/status", bridgeStatus});
        const HaView view = SeenByHomeAssistant(run);
        EXPECT_TRUE(view.Problems.isEmpty()) << view.Problems.join('\n').toStdString();
        return std::pair{view.Entity("veltrosa_hall_rx2_temperature")["available"].toBool(),
                         view.Entity("veltrosa_hall_link")["available"].toBool()};
    };
    EXPECT_EQ(seen("online", "online"), std::pair(true, true));
    EXPECT_EQ(seen("waiting", "online"), std::pair(false, true));
    EXPECT_EQ(seen("offline", "online"), std::pair(false, true));
    EXPECT_EQ(seen("online", "offline"), std::pair(false, false));
}

}  // namespace
