// veltrosa-bridge end to end: mosquitto on a free loopback port, simulated gateways,
// the bridge as an integrator runs it, and an independent subscriber on the broker
// project's own client that checks what arrives.
#include "tests/support/cli_process.h"
#include "tests/support/ha_consumer.h"
#include "tests/support/loopback_port.h"
#include "tests/support/mosquitto_process.h"
#include "tests/support/mqtt_watch.h"
#include "tests/support/qt_printers.h"
#include "tests/support/sim_process.h"
#include "tests/support/test_files.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <map>

#include <csignal>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

QJsonObject Json(const QByteArray& payload) { return QJsonDocument::fromJson(payload).object(); }

class BridgeProcess {
public:
    // Its log goes to the test's, or is kept for the test to read.
    enum class Log { Forwarded, Kept };
    explicit BridgeProcess(const QStringList& arguments, Log log = Log::Forwarded) {
        if (log == Log::Forwarded)
            process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        else
            process.setStandardErrorFile(logDir.filePath("stderr"));
        process.start(QStringLiteral(VELTROSA_BRIDGE_PATH), arguments);
        process.waitForStarted(3000);
    }
    ~BridgeProcess() { Stop(); }
    void Stop() { Signal(SIGTERM); }
    // Sends the signal and waits for the end.
    void Signal(int number) {
        if (process.state() == QProcess::NotRunning) return;
        ::kill(static_cast<pid_t>(process.processId()), number);
        if (!process.waitForFinished(5000)) process.kill();
    }
    bool Running() const { return process.state() == QProcess::Running; }
    bool WaitForExit(std::chrono::milliseconds patience) {
        return process.waitForFinished(static_cast<int>(patience.count()));
    }
    int ExitCode() const { return process.exitCode(); }
    QString Errors() const { return QString::fromUtf8(ReadAll(logDir.filePath("stderr"))); }

private:
    QTemporaryDir logDir;
    QProcess process;
};

// The results on a gateway's result topic, by transaction.
std::map<QString, QJsonObject> Results(const MqttWatch& watch, const QString& topic) {
    std::map<QString, QJsonObject> results;
    for (const auto& [on, payload] : watch.Messages()) {
        if (on != topic) continue;
        const QJsonObject result = Json(payload);
        results.emplace(result["transaction"].toString(), result);
    }
    return results;
}

int CountResults(const MqttWatch& watch, const QString& topic, const QString& transaction) {
    int count = 0;
    for (const auto& [on, payload] : watch.Messages())
        count += on == topic && Json(payload)["transaction"].toString() == transaction;
    return count;
}

class BridgeEndToEnd : public ::testing::Test {
protected:
    QStringList Arguments(const QStringList& more = {}) const {
        return QStringList{"--broker",  broker.Url(),
                           "--gateway", "hall=" + hall.Link(),
                           "--gateway", "roof=" + roof.Link() + ",baud=115200,address=1"} +
               more;
    }
    QString Topic(const char* rest) const {
        return QStringLiteral("veltrosa/%1").arg(QLatin1String(rest));
    }
    // Online, and through the first full read: states and discovery (which comes last) out.
    bool Online(const MqttWatch& watch, const char* gateway) const {
        const QString name = QLatin1String(gateway);
        return watch.Last(QStringLiteral("veltrosa/%1/status").arg(name)) == "online" &&
               watch.Has(QStringLiteral("veltrosa/%1/rx/2/state").arg(name)) &&
               watch.Has(QStringLiteral("homeassistant/device/veltrosa_%1_tx4/config").arg(name));
    }

    MosquittoProcess broker;
    SimProcess hall{{"--seed", "7"}};
    SimProcess roof{{"--seed", "8"}};
};

TEST_F(BridgeEndToEnd, ChannelsServiceAndDiscoveryOfEveryGateway) {
    MqttWatch watch(broker.Port(), {"veltrosa/#", "homeassistant/#"});
    BridgeProcess bridge(Arguments());
    ASSERT_TRUE(
        watch.WaitUntil([&] { return Online(watch, "hall") && Online(watch, "roof"); }, 20s));
    EXPECT_EQ(watch.Last("veltrosa/bridge/status"), "online");
    EXPECT_EQ(Json(watch.Last("veltrosa/bridge/gateways"))["gateways"].toArray(),
              (QJsonArray{"hall", "roof"}));

    // An A5-04-01 on Rx channel 2, once heard: temperature and humidity by name, as texts,
    // with signal.
    ASSERT_EQ(hall.Command("telegram 2"), "ok");
    ASSERT_TRUE(watch.WaitUntil(
        [&] { return Json(watch.Last("veltrosa/hall/rx/2/state"))["error"].toInt() == 0; }, 5s));
    const QJsonObject rx = Json(watch.Last("veltrosa/hall/rx/2/state"));
    EXPECT_EQ(rx["channel"].toInt(), 2);
    EXPECT_EQ(rx["id"].toString(), "01-80-11-03");
    EXPECT_EQ(rx["eep"].toString(), "A5-04-01");
    EXPECT_TRUE(rx["values"].toObject().contains("temperature"))
        << watch.Last("veltrosa/hall/rx/2/state").toStdString();
    EXPECT_TRUE(rx["texts"].toArray().first().toString().endsWith("°C"));
    // A free channel holds nothing.
    EXPECT_FALSE(watch.Has("veltrosa/hall/rx/6/state") &&
                 !watch.Last("veltrosa/hall/rx/6/state").isEmpty());

    const QJsonObject tx = Json(watch.Last("veltrosa/hall/tx/3/state"));
    EXPECT_EQ(tx["id"].toString(), "01-8A-2B-3F");
    EXPECT_EQ(tx["destination"].toString(), "05-10-20-02");
    EXPECT_EQ(tx["eep"].toString(), "A5-20-01");
    EXPECT_EQ(tx["learn"].toInt(), 1);

    const QJsonObject service = Json(watch.Last("veltrosa/hall/service"));
    EXPECT_EQ(service["sw_version"].toString(), "V2.15");
    EXPECT_EQ(service["transceiver_id"].toString(), "01-8A-2B-3C");
    // Numbers, not the settings view's lines, which stay beside them.
    EXPECT_EQ(service["counters"]["com0"]["rx"].toInt(), 1204);
    EXPECT_EQ(service["settings"]["com1"]["baud"].toInt(), 115200);
    EXPECT_FALSE(service["listings"]["counters"].toArray().isEmpty());
    const QJsonObject gatewayDevice = Json(watch.Last("homeassistant/device/veltrosa_hall/config"));
    EXPECT_EQ(gatewayDevice["dev"]["sw"].toString(), "V2.15");
    EXPECT_EQ(gatewayDevice["dev"]["sn"].toString(), "01-8A-2B-3C");

    // The device of Rx channel 2: its sensors by name with units and classes, its signal
    // as a diagnostic, the gateway it is heard through, and both availabilities.
    const QJsonObject device = Json(watch.Last("homeassistant/device/veltrosa_hall_rx2/config"));
    const QJsonObject components = device["cmps"].toObject();
    const QJsonObject temperature = components["temperature"].toObject();
    EXPECT_EQ(temperature["p"].toString(), "sensor");
    EXPECT_EQ(temperature["device_class"].toString(), "temperature");
    EXPECT_EQ(temperature["unit_of_measurement"].toString(), "°C");
    EXPECT_EQ(temperature["value_template"].toString(),
              "{{ value_json['values'].get('temperature', '') }}");
    EXPECT_EQ(components["signal"].toObject()["entity_category"].toString(), "diagnostic");
    EXPECT_EQ(device["state_topic"].toString(), "veltrosa/hall/rx/2/state");
    EXPECT_EQ(device["dev"].toObject()["mdl"].toString(), "A5-04-01");
    EXPECT_EQ(device["dev"].toObject()["via_device"].toString(), "veltrosa_hall");
    const QJsonArray ids = device["dev"].toObject()["ids"].toArray();
    EXPECT_TRUE(ids.contains(QJsonValue("veltrosa_hall_rx2_enocean_01-80-11-03")));
    EXPECT_EQ(device["availability"].toArray().size(), 3);  // the bridge, the gateway, the device
    // The gateway is a device of its own, which the channels' devices are reached through.
    EXPECT_EQ(gatewayDevice["dev"].toObject()["ids"].toArray().first().toString(), "veltrosa_hall");
    EXPECT_EQ(gatewayDevice["cmps"].toObject()["firmware"].toObject()["state_topic"].toString(),
              "veltrosa/hall/service");
    // The same sensor heard by the other gateway is another device.
    EXPECT_NE(
        Json(watch.Last("homeassistant/device/veltrosa_roof_rx2/config"))["dev"].toObject()["ids"],
        device["dev"].toObject()["ids"]);
    // Without commands a Tx channel has no button, and nothing answers a command.
    EXPECT_FALSE(Json(watch.Last("homeassistant/device/veltrosa_hall_tx3/config"))["cmps"]
                     .toObject()
                     .contains("send"));
    watch.Publish("veltrosa/hall/tx/3/send", "");
    EXPECT_FALSE(watch.WaitUntil([&] { return watch.Has("veltrosa/hall/result"); }, 2s));

    // A telegram the gateway reports is published at once; Home Assistant's return
    // brings the discovery again.
    watch.Clear();
    ASSERT_EQ(hall.Command("telegram 2"), "ok");
    ASSERT_TRUE(watch.WaitUntil([&] { return watch.Has("veltrosa/hall/rx/2/state"); }, 5s));
    const QJsonObject heard = Json(watch.Last("veltrosa/hall/rx/2/state"));
    EXPECT_LT(heard["signal_dbm"].toInt(), 0);
    EXPECT_TRUE(heard["time"].toString().endsWith("Z")) << heard["time"].toString().toStdString();
    EXPECT_EQ(heard["values"].toObject().keys(),
              (QStringList{"humidity", "temperature", "temperature_sensor_available"}));
    watch.Publish("homeassistant/status", "online");
    EXPECT_TRUE(watch.WaitUntil(
        [&] { return watch.Has("homeassistant/device/veltrosa_roof_rx2/config"); }, 5s));
}

// The default scenario as Home Assistant shows it: every number a number, no warning,
// no empty config at a fresh start; and a gateway unplugged takes its devices away
// while its own device stays to show the link's trouble.
TEST_F(BridgeEndToEnd, HomeAssistantShowsEveryValueAndLosesTheDevicesOfAGatewayUnplugged) {
    MqttWatch watch(broker.Port(), {"veltrosa/#", "homeassistant/#"});
    BridgeProcess bridge(Arguments());
    ASSERT_TRUE(
        watch.WaitUntil([&] { return Online(watch, "hall") && Online(watch, "roof"); }, 20s));
    // Every device heard once; a switch's meter reading comes in one telegram of four or so.
    for (int channel : {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 16, 17, 18, 19, 20, 24, 25, 27})
        ASSERT_EQ(hall.Command(QStringLiteral("telegram %1").arg(channel)), "ok");
    for (const char* channel : {"14", "15"}) {
        const QString topic = QStringLiteral("veltrosa/hall/rx/%1/state").arg(channel);
        for (int i = 0; i < 40 && !Json(watch.Last(topic))["values"].toObject().contains("energy");
             ++i) {
            ASSERT_EQ(hall.Command(QStringLiteral("telegram %1").arg(channel)), "ok");
            watch.WaitUntil([&] { return false; }, 150ms);
        }
    }
    watch.WaitUntil([&] { return false; }, 1s);

    const HaView view = SeenByHomeAssistant(watch.Messages());
    EXPECT_TRUE(view.Problems.isEmpty()) << view.Problems.join('\n').toStdString();
    int numbers = 0;
    for (auto entity = view.Entities.begin(); entity != view.Entities.end(); ++entity) {
        const QJsonObject seen = entity.value().toObject();
        // The default scenario's meters count watt-hours: they never tell their power. Rx
        // channel 22's device is of a type the gateway cannot decode: it has no reading.
        if (!seen["numeric"].toBool() || entity.key().endsWith("_power") ||
            !entity.key().startsWith("veltrosa_hall_") ||
            entity.key().startsWith("veltrosa_hall_rx22_"))
            continue;
        bool number = false;
        seen["state"].toString().toDouble(&number);
        EXPECT_TRUE(number) << entity.key().toStdString() << " shows "
                            << seen["state"].toString().toStdString();
        numbers += number;
    }
    EXPECT_GT(numbers, 40);
    EXPECT_FALSE(view.Entity("veltrosa_hall_rx16_rocker_action")["events"].toArray().isEmpty());
    EXPECT_FALSE(view.Entity("veltrosa_hall_rx21_temperature")["available"].toBool())
        << "not heard for the gateway's time-out";
    for (const auto& [topic, payload] : watch.Messages())
        EXPECT_FALSE(topic.endsWith("/config") && payload.isEmpty()) << topic.toStdString();

    ASSERT_EQ(hall.Command("unplug"), "ok");
    ASSERT_TRUE(
        watch.WaitUntil([&] { return watch.Last("veltrosa/hall/status") == "waiting"; }, 10s));
    const HaView unplugged = SeenByHomeAssistant(watch.Messages());
    EXPECT_TRUE(unplugged.Problems.isEmpty()) << unplugged.Problems.join('\n').toStdString();
    for (auto entity = unplugged.Entities.begin(); entity != unplugged.Entities.end(); ++entity) {
        const QString& id = entity.key();
        if (id.startsWith("veltrosa_hall_rx") || id.startsWith("veltrosa_hall_tx")) {
            EXPECT_FALSE(entity.value().toObject()["available"].toBool()) << id.toStdString();
        }
    }
    EXPECT_TRUE(unplugged.Entity("veltrosa_roof_rx2_temperature")["available"].toBool());
    EXPECT_TRUE(unplugged.Entity("veltrosa_hall_link")["available"].toBool());
}

// What an earlier run left for channels freed meanwhile is removed, the device before
// its state; a device still assigned loses only the component it no longer has; no
// other bridge's device is touched.
TEST_F(BridgeEndToEnd, AtStartWhatAnEarlierRunLeftForAFreedChannelIsRemoved) {
    MqttWatch watch(broker.Port(), {"veltrosa/#", "homeassistant/#"});
    const QByteArray leftConfig =
        R"({"dev":{"ids":["veltrosa_hall_rx6"],"name":"Old"},"o":{"name":"veltrosa-bridge"},)"
        R"("state_topic":"veltrosa/hall/rx/6/state","cmps":{"temperature":{"p":"sensor",)"
        R"("unique_id":"veltrosa_hall_rx6_temperature","value_template":"{{ value_json['values'].get('temperature', '') }}"}}})";
    watch.Publish("homeassistant/device/veltrosa_hall_rx6/config", leftConfig, true);
    watch.Publish("veltrosa/hall/rx/6/state", R"({"values":{"temperature":20}})", true);
    QByteArray othersConfig = leftConfig;
    othersConfig.replace("veltrosa_hall", "other");
    watch.Publish("homeassistant/device/other_rx6/config", othersConfig, true);
    QByteArray assigned = leftConfig;
    assigned.replace("rx6", "rx2").replace("rx/6", "rx/2").replace("temperature", "old_value");
    watch.Publish("homeassistant/device/veltrosa_hall_rx2/config", assigned, true);
    QThread::msleep(300);
    BridgeProcess bridge(Arguments());
    ASSERT_TRUE(watch.WaitUntil([&] { return Online(watch, "hall"); }, 20s));
    ASSERT_TRUE(
        watch.WaitUntil([&] { return watch.Last("veltrosa/hall/rx/6/state").isEmpty(); }, 5s));

    QStringList emptied;
    for (const auto& [topic, payload] : watch.Messages()) {
        if (payload.isEmpty()) emptied << topic;
    }
    EXPECT_EQ(emptied, (QStringList{"homeassistant/device/veltrosa_hall_rx6/config",
                                    "veltrosa/hall/rx/6/state"}));
    const QJsonObject rx2 = Json(watch.Last("homeassistant/device/veltrosa_hall_rx2/config"));
    EXPECT_EQ(rx2["cmps"]["old_value"].toObject(), (QJsonObject{{"p", "sensor"}}));
    EXPECT_TRUE(rx2["cmps"].toObject().contains("temperature"));
    EXPECT_EQ(watch.Last("homeassistant/device/other_rx6/config"), othersConfig);
    const HaView view = SeenByHomeAssistant(watch.Messages());
    EXPECT_TRUE(view.Problems.isEmpty()) << view.Problems.join('\n').toStdString();
    EXPECT_FALSE(view.Entities.contains("veltrosa_hall_rx6_temperature"));
    EXPECT_FALSE(view.Entities.contains("veltrosa_hall_rx2_old_value"));
}

// A channel given another profile loses the entities it no longer has; a channel freed
// loses its device before its state, so that no entity takes the empty state.
TEST(BridgeChannels, AChannelChangedOrFreedLeavesNothingBehindInHomeAssistant) {
    MosquittoProcess broker;
    SimProcess hall({"--seed", "7", "--tcp", "0"});
    MqttWatch watch(broker.Port(), {"veltrosa/#", "homeassistant/#"});
    BridgeProcess bridge({"--broker", broker.Url(), "--gateway", "hall=" + hall.Link()});
    const QString config = "homeassistant/device/veltrosa_hall_rx2/config";
    const QString state = "veltrosa/hall/rx/2/state";
    ASSERT_TRUE(watch.WaitUntil([&] { return watch.Has(config) && watch.Has(state); }, 20s));
    const auto cli = [&](const QStringList& arguments) {
        return RunCli(arguments + QStringList{"--port", hall.TcpPort()}).exitCode;
    };

    ASSERT_EQ(cli({"rx", "assign", "2", "01-80-11-03", "A5-02-05"}), 0);
    ASSERT_TRUE(watch.WaitUntil(
        [&] { return Json(watch.Last(config)).value("dev")["mdl"].toString() == "A5-02-05"; },
        10s));
    EXPECT_EQ(Json(watch.Last(config)).value("cmps")["humidity"].toObject(),
              (QJsonObject{{"p", "sensor"}}));

    ASSERT_EQ(cli({"rx", "remove", "2"}), 0);
    ASSERT_TRUE(watch.WaitUntil(
        [&] { return watch.Last(config).isEmpty() && watch.Last(state).isEmpty(); }, 10s));
    const auto messages = watch.Messages();
    const auto emptied = [&](const QString& topic) {
        return std::find_if(messages.begin(), messages.end(), [&](const auto& message) {
            return message.first == topic && message.second.isEmpty();
        });
    };
    EXPECT_LT(emptied(config), emptied(state));
    const HaView view = SeenByHomeAssistant(messages);
    EXPECT_TRUE(view.Problems.isEmpty()) << view.Problems.join('\n').toStdString();
    for (auto entity = view.Entities.begin(); entity != view.Entities.end(); ++entity)
        EXPECT_FALSE(entity.key().startsWith("veltrosa_hall_rx2_")) << entity.key().toStdString();
}

TEST_F(BridgeEndToEnd, ASendCommandReachesTheGatewayAndIsAnswered) {
    MqttWatch watch(broker.Port(), {"veltrosa/#", "homeassistant/#"});
    BridgeProcess bridge(Arguments({"--allow-commands"}));
    ASSERT_TRUE(watch.WaitUntil([&] { return Online(watch, "hall"); }, 20s));
    EXPECT_EQ(Json(watch.Last("homeassistant/device/veltrosa_hall_tx3/config"))["cmps"]
                  .toObject()["send"]
                  .toObject()["command_topic"]
                  .toString(),
              "veltrosa/hall/tx/3/send");

    struct Case {
        QByteArray payload;
        bool ok;
        const char* error;
    };
    const Case cases[] = {
        {R"({"values":[60,220,1]})", true, ""},
        {"", true, ""},
        {"{\"values\":[70000]}", false, "0 to 65535"},
        {"{\"values\":[1.5]}", false, "whole number"},
        {"{\"values\":[]}", false, "1 to 7"},
        {"{\"value\":[1]}", false, "Unknown key \"value\""},
        {"{\"transaction\":7}", false, "1 to 64 characters"},
        {"send!", false, "JSON object"},
        {QByteArray(2000, ' ') + "{}", false, "longer than 1024"},
    };
    for (const Case& c : cases) {
        watch.Clear();
        watch.Publish("veltrosa/hall/tx/3/send", c.payload);
        ASSERT_TRUE(watch.WaitUntil([&] { return watch.Has("veltrosa/hall/result"); }, 15s))
            << c.payload.toStdString();
        const QJsonObject result = Json(watch.Last("veltrosa/hall/result"));
        EXPECT_EQ(result["topic"].toString(), "veltrosa/hall/tx/3/send");
        EXPECT_EQ(result["ok"].toBool(), c.ok) << c.payload.left(60).toStdString();
        EXPECT_TRUE(result["error"].toString().contains(c.error))
            << result["error"].toString().toStdString();
        if (c.payload.startsWith("{\"values\":[60")) {
            // Published before the answer: the channel now holds what was written.
            const QJsonObject state = Json(watch.Last("veltrosa/hall/tx/3/state"));
            EXPECT_EQ(state["texts"].toArray().first().toString(), "6.0°C")
                << watch.Last("veltrosa/hall/tx/3/state").toStdString();
            EXPECT_EQ(state["values"].toObject()["temperature"].toDouble(), 22.0);
        }
    }
    watch.Clear();
    watch.Publish("veltrosa/hall/tx/6/send", "");  // a free Tx channel
    ASSERT_TRUE(watch.WaitUntil([&] { return watch.Has("veltrosa/hall/result"); }, 5s));
    EXPECT_TRUE(
        Json(watch.Last("veltrosa/hall/result"))["error"].toString().contains("holds no telegram"));

    // The values reached the gateway: a block write, then the send option "now" twice.
    const QString trace = QString::fromUtf8(ReadAll(hall.TracePath()));
    EXPECT_EQ(trace.count(QRegularExpression(" req 16 \\d+ 20 ")), 1)
        << trace.right(2000).toStdString();
    EXPECT_GE(trace.count(QRegularExpression(" req 6 \\d+ 1 ")), 2);
}

TEST_F(BridgeEndToEnd, ABrokerThatReturnsGetsEverythingAgainAndAGatewayUnpluggedWaits) {
    BridgeProcess bridge(Arguments());
    {
        MqttWatch watch(broker.Port(), {"veltrosa/#", "homeassistant/#"});
        ASSERT_TRUE(
            watch.WaitUntil([&] { return Online(watch, "hall") && Online(watch, "roof"); }, 20s));
        ASSERT_EQ(roof.Command("unplug"), "ok");
        EXPECT_TRUE(
            watch.WaitUntil([&] { return watch.Last("veltrosa/roof/status") == "waiting"; }, 10s));
        ASSERT_EQ(roof.Command("plug"), "ok");
        EXPECT_TRUE(
            watch.WaitUntil([&] { return watch.Last("veltrosa/roof/status") == "online"; }, 10s));
    }
    // The broker keeps nothing over its restart: what is retained must come again.
    broker.Stop();
    QThread::msleep(3000);
    broker.Start();
    MqttWatch watch(broker.Port(), {"veltrosa/#", "homeassistant/#"});
    EXPECT_TRUE(watch.WaitUntil(
        [&] {
            return watch.Last("veltrosa/bridge/status") == "online" && Online(watch, "hall") &&
                   Online(watch, "roof") && watch.Has("veltrosa/hall/service") &&
                   watch.Has("homeassistant/device/veltrosa_hall_rx2/config");
        },
        10s))
        << watch.Topics().join(' ').toStdString();

    // Stopped, the bridge says so for itself and for every gateway.
    bridge.Stop();
    EXPECT_TRUE(watch.WaitUntil(
        [&] {
            return watch.Last("veltrosa/bridge/status") == "offline" &&
                   watch.Last("veltrosa/hall/status") == "offline";
        },
        5s));
}

// Every command on a known gateway's topics has exactly one result, whatever is wrong
// with it; the queue refuses what it cannot hold at once; and however many come, the
// read cycle keeps its turns, so the channels' telegrams keep flowing.
TEST_F(BridgeEndToEnd, EveryCommandIsAnsweredOnceAndNoneHoldsUpTheChannels) {
    MqttWatch watch(broker.Port(), {"veltrosa/#", "homeassistant/#"});
    BridgeProcess bridge(Arguments({"--allow-commands"}));
    ASSERT_TRUE(watch.WaitUntil([&] { return Online(watch, "hall"); }, 20s));
    const QString result = "veltrosa/hall/result";

    const QStringList badChannels = {"40", "-1", "1.0", QString(QChar(0x0661)), "03", "x"};
    for (const QString& level : badChannels)
        watch.Publish("veltrosa/hall/tx/" + level + "/send",
                      QJsonDocument(QJsonObject{{"transaction", "bad " + level}})
                          .toJson(QJsonDocument::Compact));
    watch.Publish("veltrosa/cellar/tx/3/send", R"({"transaction":"unknown gateway"})");
    ASSERT_TRUE(watch.WaitUntil(
        [&] { return Results(watch, result).size() >= size_t(badChannels.size()); }, 5s));
    for (const QString& level : badChannels) {
        const QJsonObject answer = Results(watch, result)["bad " + level];
        EXPECT_FALSE(answer["ok"].toBool()) << level.toStdString();
        EXPECT_TRUE(answer["error"].toString().contains("no Tx channel"))
            << answer["error"].toString().toStdString();
    }
    EXPECT_EQ(Results(watch, result).count("unknown gateway"), 0u);

    // A flood: more than the queue holds, while a telegram comes in.
    const int sendsBefore =
        QString::fromUtf8(ReadAll(hall.TracePath())).count(QRegularExpression(" req 6 \\d+ 1 "));
    watch.Clear();
    constexpr int Flood = 40;
    for (int i = 0; i < Flood; ++i)
        watch.Publish("veltrosa/hall/tx/3/send",
                      QStringLiteral(R"({"transaction":"f%1"})").arg(i).toUtf8());
    ASSERT_EQ(hall.Command("telegram 2"), "ok");
    ASSERT_TRUE(
        watch.WaitUntil([&] { return Results(watch, result).size() >= size_t(Flood); }, 30s))
        << Results(watch, result).size();
    int ok = 0;
    for (int i = 0; i < Flood; ++i) {
        const QString transaction = QStringLiteral("f%1").arg(i);
        EXPECT_EQ(CountResults(watch, result, transaction), 1) << transaction.toStdString();
        const QJsonObject answer = Results(watch, result)[transaction];
        if (answer["ok"].toBool())
            ++ok;
        else
            EXPECT_TRUE(answer["error"].toString().startsWith("busy"))
                << answer["error"].toString().toStdString();
    }
    EXPECT_GE(ok, 1 + 16);
    EXPECT_LT(ok, Flood);
    // The telegram was published before the queue was through.
    const auto messages = watch.Messages();
    const auto telegram = std::find_if(messages.begin(), messages.end(), [](const auto& message) {
        return message.first == "veltrosa/hall/rx/2/state";
    });
    const auto lastOk = std::find_if(messages.rbegin(), messages.rend(), [&](const auto& message) {
        return message.first == result && Json(message.second)["ok"].toBool();
    });
    ASSERT_NE(telegram, messages.end());
    EXPECT_LT(telegram - messages.begin(), messages.rend() - lastOk - 1);
    // Every acknowledged command, and only those, reached the gateway once.
    QThread::msleep(300);
    EXPECT_EQ(
        QString::fromUtf8(ReadAll(hall.TracePath())).count(QRegularExpression(" req 6 \\d+ 1 ")) -
            sendsBefore,
        ok);
}

// MQTT 5: a requester that names a response topic gets the result there with its
// correlation data, unless the topic is one of the bridge's own.
TEST_F(BridgeEndToEnd, AResultGoesToTheResponseTopicTheRequesterNamed) {
    MqttWatch watch(broker.Port(), {"veltrosa/#", "homeassistant/#"});
    BridgeProcess bridge(Arguments({"--allow-commands"}));
    ASSERT_TRUE(watch.WaitUntil([&] { return Online(watch, "hall"); }, 20s));
    QProcess answers;
    answers.start("mosquitto_sub", {"-p", QString::number(broker.Port()), "-V", "mqttv5", "-t",
                                    "answers/me", "-C", "1", "-W", "10", "-F", "%p|%D"});
    ASSERT_TRUE(answers.waitForStarted());
    QThread::msleep(300);
    auto request = [&](const char* responseTopic, const char* payload) {
        QProcess publish;
        publish.start("mosquitto_pub",
                      {"-p", QString::number(broker.Port()), "-V", "mqttv5", "-t",
                       "veltrosa/hall/tx/3/send", "-m", payload, "-D", "publish", "response-topic",
                       responseTopic, "-D", "publish", "correlation-data", "id-7"});
        publish.waitForFinished(5000);
    };
    request("answers/me", R"({"transaction":"r1"})");
    ASSERT_TRUE(answers.waitForFinished(10'000));
    const QList<QByteArray> parts = answers.readAllStandardOutput().trimmed().split('|');
    ASSERT_EQ(parts.size(), 2);
    EXPECT_TRUE(Json(parts[0])["ok"].toBool());
    EXPECT_EQ(Json(parts[0])["transaction"].toString(), "r1");
    EXPECT_EQ(parts[1], "id-7");
    EXPECT_EQ(Results(watch, "veltrosa/hall/result").count("r1"), 0u);

    request("homeassistant/device/x/config", R"({"transaction":"r2"})");
    EXPECT_TRUE(watch.WaitUntil(
        [&] { return Results(watch, "veltrosa/hall/result").count("r2") == 1; }, 10s));
}

// A retained command would run again at every reconnection: it is refused, answered
// once, and cleared from the broker.
TEST(BridgeCommands, ARetainedCommandIsNeverRun) {
    MosquittoProcess broker({}, MosquittoProcess::Persistence::On);
    SimProcess hall({"--seed", "7"});
    MqttWatch watch(broker.Port(), {"veltrosa/#"});
    watch.Publish("veltrosa/hall/tx/3/send", R"({"transaction":"kept"})", true);
    BridgeProcess bridge(
        {"--broker", broker.Url(), "--gateway", "hall=" + hall.Link(), "--allow-commands"});
    ASSERT_TRUE(
        watch.WaitUntil([&] { return watch.Last("veltrosa/hall/status") == "online"; }, 20s));
    ASSERT_TRUE(watch.WaitUntil(
        [&] { return Results(watch, "veltrosa/hall/result").count("kept") == 1; }, 10s));
    const QJsonObject refused = Results(watch, "veltrosa/hall/result")["kept"];
    EXPECT_FALSE(refused["ok"].toBool());
    EXPECT_EQ(refused["error"].toString(), "retained commands are not taken");
    // One published retained while the bridge listens is refused too.
    watch.Publish("veltrosa/hall/tx/3/send", R"({"transaction":"live"})", true);
    ASSERT_TRUE(watch.WaitUntil(
        [&] { return Results(watch, "veltrosa/hall/result").count("live") == 1; }, 10s));

    // The broker holds nothing of them, even after a restart that keeps what it held.
    broker.Stop();
    broker.Start();
    MqttWatch after(broker.Port(),
                    {"veltrosa/hall/tx/3/send", "veltrosa/hall/result", "veltrosa/bridge/status"});
    // The broker's retained status, then the bridge's own once it is back.
    ASSERT_TRUE(after.WaitUntil(
        [&] {
            const auto messages = after.Messages();
            return std::count_if(messages.begin(), messages.end(), [](const auto& message) {
                       return message.first == "veltrosa/bridge/status";
                   }) >= 2;
        },
        15s));
    QThread::msleep(2000);
    EXPECT_FALSE(after.Has("veltrosa/hall/tx/3/send"));
    EXPECT_FALSE(after.Has("veltrosa/hall/result"));
    EXPECT_EQ(
        QString::fromUtf8(ReadAll(hall.TracePath())).count(QRegularExpression(" req 6 \\d+ 1 ")),
        0);
}

// Whatever keeps the broker away at the start, the bridge serves its gateways and keeps
// trying, and tells each kind of failure once.
TEST(BridgeBroker, ABrokerThatComesLaterIsConnectedAndFailuresAreToldOnce) {
    MosquittoProcess broker;
    broker.Stop();
    SimProcess hall({"--seed", "7"});
    BridgeProcess bridge({"--broker", broker.Url(), "--gateway", "hall=" + hall.Link()},
                         BridgeProcess::Log::Kept);
    QThread::msleep(2500);
    EXPECT_TRUE(bridge.Running());
    broker.Start();
    MqttWatch watch(broker.Port(), {"veltrosa/#"});
    EXPECT_TRUE(
        watch.WaitUntil([&] { return watch.Last("veltrosa/hall/status") == "online"; }, 15s));
    EXPECT_EQ(bridge.Errors().count("Connection refused"), 1) << bridge.Errors().toStdString();

    BridgeProcess unknown(
        {"--broker", "mqtt://no-such-broker.invalid", "--gateway", "hall=/dev/null-no-such-port"},
        BridgeProcess::Log::Kept);
    QThread::msleep(4000);
    ASSERT_TRUE(unknown.Running());
    EXPECT_EQ(unknown.Errors().count("cannot be resolved"), 1) << unknown.Errors().toStdString();
    unknown.Stop();
    EXPECT_EQ(unknown.ExitCode(), 0);
}

// Two bridges on one prefix would take the broker's connection from each other for
// ever: one of them stops, says why, and leaves the other's statuses alone.
TEST_F(BridgeEndToEnd, OfTwoBridgesOnOnePrefixOneStops) {
    MqttWatch watch(broker.Port(), {"veltrosa/#", "homeassistant/#"});
    BridgeProcess first({"--broker", broker.Url(), "--gateway", "hall=" + hall.Link()},
                        BridgeProcess::Log::Kept);
    ASSERT_TRUE(watch.WaitUntil([&] { return Online(watch, "hall"); }, 20s));
    BridgeProcess second({"--broker", broker.Url(), "--gateway", "roof=" + roof.Link()},
                         BridgeProcess::Log::Kept);
    ASSERT_TRUE(first.WaitForExit(15s));
    EXPECT_EQ(first.ExitCode(), 78);
    EXPECT_TRUE(first.Errors().contains("another bridge")) << first.Errors().toStdString();
    EXPECT_TRUE(second.Running());
    EXPECT_TRUE(watch.WaitUntil(
        [&] {
            return watch.Last("veltrosa/roof/status") == "online" &&
                   watch.Last("veltrosa/hall/status") == "offline" &&
                   watch.Last("veltrosa/bridge/status") == "online";
        },
        30s))
        << watch.Last("veltrosa/roof/status").toStdString() << " "
        << watch.Last("veltrosa/hall/status").toStdString() << " "
        << watch.Last("veltrosa/bridge/status").toStdString() << "\n"
        << first.Errors().toStdString() << "\n"
        << second.Errors().toStdString() << "\n"
        << [&] {
               QStringList all;
               for (const auto& [topic, payload] : watch.Messages())
                   if (topic.endsWith("status") || topic.contains("bridge/"))
                       all << topic + " " + QString::fromUtf8(payload.left(60));
               return all.join('\n').toStdString();
           }();
    QThread::msleep(3000);  // and it stays so: nobody takes turns
    EXPECT_TRUE(second.Running());
    EXPECT_EQ(watch.Last("veltrosa/roof/status"), "online");
    EXPECT_EQ(watch.Last("veltrosa/bridge/status"), "online");
}

// Every signal that ends the bridge leaves its gateways "offline".
TEST_F(BridgeEndToEnd, EverySignalThatEndsTheBridgeLeavesItsGatewaysOffline) {
    const std::pair<int, int> signalsAndExits[] = {
        {SIGHUP, 0}, {SIGUSR1, 128 + SIGUSR1}, {SIGQUIT, 128 + SIGQUIT}, {SIGINT, 130}};
    for (const auto& [number, exitCode] : signalsAndExits) {
        MqttWatch watch(broker.Port(), {"veltrosa/#"});
        BridgeProcess bridge({"--broker", broker.Url(), "--gateway", "hall=" + hall.Link()});
        ASSERT_TRUE(
            watch.WaitUntil([&] { return watch.Last("veltrosa/hall/status") == "online"; }, 20s));
        bridge.Signal(number);
        EXPECT_EQ(bridge.ExitCode(), exitCode) << number;
        EXPECT_TRUE(watch.WaitUntil(
            [&] {
                return watch.Last("veltrosa/hall/status") == "offline" &&
                       watch.Last("veltrosa/bridge/status") == "offline";
            },
            5s))
            << number;
    }
}

// A gateway that stops answering is "offline" for Home Assistant until it answers again.
TEST_F(BridgeEndToEnd, AGatewayThatStopsAnsweringGoesOfflineAndComesBack) {
    MqttWatch watch(broker.Port(), {"veltrosa/+/status"});
    BridgeProcess bridge(Arguments());
    ASSERT_TRUE(
        watch.WaitUntil([&] { return watch.Last("veltrosa/hall/status") == "online"; }, 20s));
    ASSERT_EQ(hall.Command("fault silent 16000"), "ok");
    EXPECT_TRUE(
        watch.WaitUntil([&] { return watch.Last("veltrosa/hall/status") == "offline"; }, 15s));
    EXPECT_EQ(watch.Last("veltrosa/roof/status"), "online");
    EXPECT_TRUE(
        watch.WaitUntil([&] { return watch.Last("veltrosa/hall/status") == "online"; }, 15s));
}

// A certificate authority and a server certificate for 127.0.0.1, made for one test.
bool MakeCertificates(const QTemporaryDir& dir) {
    QFile extension(dir.filePath("san.ext"));
    extension.open(QIODevice::WriteOnly);
    extension.write("subjectAltName=IP:127.0.0.1\n");
    extension.close();
    const QList<QStringList> steps = {
        {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.crt",
         "-days", "2", "-subj", "/CN=veltrosa-test-ca"},
        {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr",
         "-subj", "/CN=127.0.0.1"},
        {"x509", "-req", "-in", "server.csr", "-CA", "ca.crt", "-CAkey", "ca.key",
         "-CAcreateserial", "-out", "server.crt", "-days", "2", "-extfile", "san.ext"},
    };
    for (const QStringList& step : steps) {
        QProcess openssl;
        openssl.setWorkingDirectory(dir.path());
        openssl.start("openssl", step);
        if (!openssl.waitForFinished(30'000) || openssl.exitCode() != 0) return false;
    }
    QProcess passwd;
    passwd.start("mosquitto_passwd", {"-b", "-c", dir.filePath("passwd"), "site7", "s3cret"});
    return passwd.waitForFinished(10'000) && passwd.exitCode() == 0;
}

// A TLS listener of mosquitto with the certificates MakeCertificates made, and its access.
QString TlsListener(const QTemporaryDir& dir, quint16 port, const QString& access) {
    return QStringLiteral("listener %1 127.0.0.1\n%2\ncafile %3\ncertfile %4\nkeyfile %5\n")
        .arg(port)
        .arg(access, dir.filePath("ca.crt"), dir.filePath("server.crt"),
             dir.filePath("server.key"));
}

// TLS with the site's CA and a password from a file: the bridge's messages reach a
// subscriber on the broker's plain listener. A wrong password is refused by the
// broker, and nothing of the bridge's arrives.
TEST(BridgeSecurity, TlsWithACaFileAndAPasswordFromAFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(MakeCertificates(dir));
    const quint16 tlsPort = FreeLoopbackPort();
    MosquittoProcess broker(TlsListener(
        dir, tlsPort, "allow_anonymous false\npassword_file " + dir.filePath("passwd")));
    SimProcess sim({"--empty"});
    QFile password(dir.filePath("password"));
    password.open(QIODevice::WriteOnly);
    password.write("wrong\n");
    password.close();
    password.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QStringList arguments{
        "--broker",        QStringLiteral("mqtts://127.0.0.1:%1").arg(tlsPort),
        "--tls-ca",        dir.filePath("ca.crt"),
        "--username",      "site7",
        "--password-file", password.fileName(),
        "--gateway",       "hall=" + sim.Link()};
    MqttWatch watch(broker.Port(), {"veltrosa/#"});
    {
        BridgeProcess refused(arguments);
        EXPECT_FALSE(watch.WaitUntil([&] { return watch.Has("veltrosa/bridge/status"); }, 3s));
    }
    password.open(QIODevice::WriteOnly);
    password.write("s3cret\n");
    password.close();
    BridgeProcess bridge(arguments);
    EXPECT_TRUE(
        watch.WaitUntil([&] { return watch.Last("veltrosa/hall/status") == "online"; }, 10s));
    EXPECT_EQ(watch.Last("veltrosa/bridge/status"), "online");
}

// A TLS failure is no reason to give up, and its cause is named: a certificate nobody
// vouches for, or one for another host.
TEST(BridgeSecurity, ATlsFailureNamesItsCauseAndIsTriedAgain) {
    QTemporaryDir dir;
    ASSERT_TRUE(MakeCertificates(dir));
    const quint16 tlsPort = FreeLoopbackPort();
    MosquittoProcess broker(TlsListener(dir, tlsPort, "allow_anonymous true"));
    const struct {
        QStringList broker;
        const char* cause;
    } cases[] = {
        {{"--broker", QStringLiteral("mqtts://127.0.0.1:%1").arg(tlsPort)},
         "the certificate is refused: self-signed certificate in certificate chain"},
        {{"--broker", QStringLiteral("mqtts://localhost:%1").arg(tlsPort), "--tls-ca",
          dir.filePath("ca.crt")},
         "the certificate is not for \"localhost\""},
    };
    for (const auto& c : cases) {
        BridgeProcess bridge(c.broker + QStringList{"--gateway", "hall=/dev/null-no-such-port"},
                             BridgeProcess::Log::Kept);
        QThread::msleep(3500);
        EXPECT_TRUE(bridge.Running());
        EXPECT_EQ(bridge.Errors().count(c.cause), 1) << bridge.Errors().toStdString();
    }
}

TEST(BridgeCommandLine, BadOptionsAreRefusedBeforeAnythingOpens) {
    QProcess process;
    process.start(QStringLiteral(VELTROSA_BRIDGE_PATH),
                  {"--broker", "mqtt://127.0.0.1:1", "--gateway", "Bad Name=/dev/null"});
    ASSERT_TRUE(process.waitForFinished(5000));
    EXPECT_EQ(process.exitCode(), 64);
    EXPECT_TRUE(process.readAllStandardError().contains("1 to 32 of a-z"));
}

}  // namespace
