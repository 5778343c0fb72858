// The console's communicator and records run headless by veltrosa-cli against the
// simulated gateway: the read cycle, telegrams, write jobs, faults and a lost line.
#include "gateway/read_table.h"
#include "tests/support/cli_process.h"
#include "tests/support/qt_printers.h"
#include "tests/support/sim_process.h"
#include "tests/support/wait.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// A monitor run in the background while the test works the simulator.
class Monitor {
public:
    Monitor(const SimProcess& sim, int seconds, QStringList extra = {}) {
        process.start(QStringLiteral(VELTROSA_CLI_PATH),
                      QStringList{"monitor", "--json", "--port", sim.Link(), "--seconds",
                                  QString::number(seconds)} +
                          extra);
        process.waitForStarted();
    }
    ~Monitor() {
        if (process.state() != QProcess::NotRunning) process.kill();
        process.waitForFinished();
    }
    int Finish() {
        process.waitForFinished(60'000);
        for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
            if (!line.isEmpty()) events.push_back(QJsonDocument::fromJson(line).object());
        }
        err = QString::fromUtf8(process.readAllStandardError());
        return process.exitCode();
    }
    std::vector<QJsonObject> Events(const QString& kind) const {
        std::vector<QJsonObject> found;
        for (const auto& e : events) {
            if (e["event"].toString() == kind) found.push_back(e);
        }
        return found;
    }
    QJsonObject Snapshot(const QString& direction, int channel) const {
        for (const auto& e : Events("snapshot")) {
            if (e["direction"] == direction && e["channel"].toInt() == channel) return e;
        }
        return {};
    }

    QProcess process;
    std::vector<QJsonObject> events;
    QString err;
};

// The request starts and counts in the simulator's trace, in order.
std::vector<std::pair<int, int>> TracedReads(const SimProcess& sim) {
    QFile file(sim.TracePath());
    file.open(QIODevice::ReadOnly);
    std::vector<std::pair<int, int>> reads;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() == 5 && f[1] == "req" && f[2] == "3")
            reads.push_back({f[3].toInt(), f[4].toInt()});
    }
    return reads;
}

TEST(Monitor, ReadsTheGatewayInTheCycleOrder) {
    SimProcess sim({"--empty"});
    Monitor monitor(sim, 5);  // 50 ticks of 100 ms
    ASSERT_EQ(monitor.Finish(), 0) << monitor.err.toStdString();
    const auto reads = TracedReads(sim);
    std::vector<std::pair<int, int>> expected;
    for (const auto& r : ReadTable::InitialRead)
        expected.push_back({r.Start, r.Count});
    for (const auto& r : ReadTable::CyclicRead)
        expected.push_back({r.Start, r.Count});
    for (const auto& r : ReadTable::Drain)
        expected.push_back({r.Start, r.Count});
    expected.push_back({0, 100});
    ASSERT_GE(reads.size(), expected.size());
    EXPECT_EQ(std::vector(reads.begin(), reads.begin() + static_cast<long>(expected.size())),
              expected);
    EXPECT_EQ(monitor.Events("snapshot").size(), 80u);
}

TEST(Monitor, ReportsServiceTelegramsAndEveryChannel) {
    SimProcess sim({"--seed", "11"});
    Monitor monitor(sim, 4);
    QThread::msleep(1500);
    EXPECT_EQ(sim.Command("telegram 0"), "ok");
    EXPECT_EQ(sim.Command("telegram 2"), "ok");
    EXPECT_EQ(sim.Command("send 4"), "ok");
    ASSERT_EQ(monitor.Finish(), 0) << monitor.err.toStdString();

    const auto service = monitor.Events("service");
    ASSERT_EQ(service.size(), 1u);
    EXPECT_EQ(service[0]["sw_version"], "V2.15");
    EXPECT_EQ(service[0]["hw_version"], "V1.02");
    EXPECT_EQ(service[0]["transceiver_id"], "01-8A-2B-3C");

    // The forced telegrams come in the order the gateway's stack gives them.
    std::vector<int> rxChannels;
    QJsonObject sent;
    for (const auto& t : monitor.Events("telegram")) {
        if (t["direction"] == "Rx") rxChannels.push_back(t["channel"].toInt());
        if (t["direction"] == "Tx" && t["channel"].toInt() == 4) sent = t;
    }
    const auto zero = std::find(rxChannels.begin(), rxChannels.end(), 0);
    ASSERT_NE(zero, rxChannels.end());
    EXPECT_NE(std::find(zero, rxChannels.end(), 2), rxChannels.end());
    EXPECT_EQ(sent["id"], "01-8A-2B-40");
    EXPECT_EQ(sent["eep"], "D5-00-01");
    EXPECT_EQ(sent["values"].toObject(), (QJsonObject{{"contact", 1}}));

    const QJsonObject first = monitor.Snapshot("rx", 0);
    EXPECT_EQ(first["id"], "01-80-11-01");
    EXPECT_EQ(first["eep"], "A5-02-05");
    EXPECT_EQ(first["raw_id"], "01-80-11-01");
    EXPECT_EQ(first["raw_rorg"], "A5");
    EXPECT_EQ(first["error"].toInt(), 0);
    EXPECT_TRUE(first["texts"].toArray()[0].toString().endsWith(QString::fromUtf8("°C")));
    EXPECT_TRUE(monitor.Snapshot("rx", 6)["free"].toBool());
    EXPECT_EQ(monitor.Snapshot("rx", 21)["error_text"],
              "(7) - Timeout (10 minutes without received data)");
    EXPECT_EQ(monitor.Snapshot("rx", 22)["error"].toInt(), 3);
    EXPECT_EQ(monitor.Snapshot("tx", 0)["destination"], "05-10-20-01");
    EXPECT_EQ(monitor.Snapshot("tx", 2)["send_option"].toInt(), 3);
}

// Beside the value texts, each telegram and channel carries its named values as numbers,
// as the bridge publishes them.
TEST(Monitor, NamesTheValuesItKnows) {
    SimProcess sim({"--seed", "11"});
    Monitor monitor(sim, 4);
    QThread::msleep(1500);
    EXPECT_EQ(sim.Command("telegram 2"), "ok");
    ASSERT_EQ(monitor.Finish(), 0) << monitor.err.toStdString();

    QJsonObject heard;
    for (const auto& t : monitor.Events("telegram")) {
        if (t["direction"] == "Rx" && t["channel"].toInt() == 2) heard = t;
    }
    const QJsonObject climate = monitor.Snapshot("rx", 2);  // A5-04-01
    for (const QJsonObject& record : {heard, climate}) {
        const QJsonObject named = record["values"].toObject();
        EXPECT_EQ(named.keys(),
                  (QStringList{"humidity", "temperature", "temperature_sensor_available"}));
        EXPECT_GE(named["temperature"].toDouble(), 18);
        EXPECT_LE(named["temperature"].toDouble(), 26);
        EXPECT_GE(named["humidity"].toDouble(), 30);
        EXPECT_LE(named["humidity"].toDouble(), 65);
    }
    // the numbers are the texts' numbers, whatever decimal separator the texts use
    const QJsonObject named = climate["values"].toObject();
    const auto text = [&](int v) { return climate["texts"][v].toString().replace(u',', u'.'); };
    EXPECT_EQ(text(0), QString::number(named["temperature"].toDouble(), 'f', 1) + u'°' + u'C');
    EXPECT_EQ(text(1), QString::number(named["humidity"].toDouble()) + u'%');

    // A5-02-05 sending 215; A5-20-01 sending 50, 210 and 1; D2-32-00
    EXPECT_EQ(monitor.Snapshot("tx", 1)["values"].toObject(), (QJsonObject{{"temperature", 21.5}}));
    EXPECT_EQ(monitor.Snapshot("tx", 3)["values"].toObject(),
              (QJsonObject{{"temperature", 21}, {"setpoint_selection", 1}}));
    EXPECT_EQ(monitor.Snapshot("rx", 10)["values"].toObject().keys(),
              (QStringList{"current_1", "power_fail"}));
    EXPECT_TRUE(monitor.Snapshot("rx", 6)["values"].toObject().isEmpty());  // free
}

CliRun Job(const SimProcess& sim, QStringList arguments) {
    return RunCli(arguments << "--port" << sim.Link() << "--timeout"
                            << "3000");
}

TEST(Monitor, WriteJobsAreAcknowledged) {
    SimProcess sim({"--empty"});
    CliRun run = Job(sim, {"rx", "assign", "12", "01-8A-2B-3C", "A5-02-05"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "Rx channel 12 saved.\n");
    EXPECT_EQ(RunCli({"read", "--port", sim.Link(), "520", "7"}).out,
              "520 60\n521 43\n522 138\n523 1\n524 165\n525 2\n526 5\n");

    run = Job(sim, {"rx", "remove", "12"});
    EXPECT_EQ(run.out, "Rx channel 12 removed.\n");
    EXPECT_EQ(RunCli({"read", "--port", sim.Link(), "520", "1"}).out, "520 255\n");

    run = Job(sim, {"set", "1060", "2"});
    EXPECT_EQ(run.out, "Data sent. (address: 1060; data: 2)\n");
    run = Job(sim, {"tx", "send", "0"});
    EXPECT_EQ(run.out, "Data sent. (address: 5019; data: 1)\n");

    run = Job(sim, {"set", "1060", "9"});  // refused by the gateway: never acknowledged
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains("Exception 3, illegal data value")) << run.err.toStdString();
    EXPECT_EQ(Job(sim, {"rx", "assign", "1", "01-8A", "A5-02-05"}).err,
              "Invalid ID number string.\n");
}

TEST(Monitor, SurvivesAFaultBurst) {
    SimProcess sim({"--seed", "4"});
    EXPECT_EQ(sim.Command("fault drop 0.2"), "ok");
    EXPECT_EQ(sim.Command("fault corrupt 0.15"), "ok");
    EXPECT_EQ(sim.Command("fault busy 0.1"), "ok");
    EXPECT_EQ(sim.Command("fault truncate 0.1"), "ok");
    // A request given up costs its reply time and a rest as long: after the burst the
    // monitor has time for a whole read.
    Monitor monitor(sim, 10);
    QThread::msleep(3000);
    EXPECT_EQ(sim.Command("fault off"), "ok");
    ASSERT_EQ(monitor.Finish(), 0) << monitor.err.toStdString();
    EXPECT_EQ(monitor.Snapshot("rx", 27)["id"], "01-80-11-1C");  // the whole gateway was read
    EXPECT_EQ(monitor.Snapshot("tx", 4)["eep"], "D5-00-01");
}

TEST(Monitor, UnpluggedLineEndsTheRun) {
    SimProcess sim;
    Monitor monitor(sim, 20);
    QThread::msleep(3000);  // the first full read is through: the channels are known
    EXPECT_EQ(sim.Command("unplug"), "ok");
    EXPECT_EQ(monitor.Finish(), 2);
    EXPECT_TRUE(monitor.err.contains("Disconnected - communication error"))
        << monitor.err.toStdString();
    EXPECT_EQ(monitor.Events("snapshot").size(), 80u);

    // A run that ends before every block was read shows no channel as it never read it.
    SimProcess early;
    Monitor cut(early, 20);
    QThread::msleep(800);
    EXPECT_EQ(early.Command("unplug"), "ok");
    EXPECT_EQ(cut.Finish(), 2);
    EXPECT_TRUE(cut.Events("snapshot").empty());
}

// With --reconnect a lost port is waited for; when it is back the run goes on
// with the first full read, as at any connect.
TEST(Monitor, ReconnectResumesTheReadCycleWhenThePortReturns) {
    SimProcess sim({"--empty"});
    Monitor monitor(sim, 6, {"--reconnect"});
    QThread::msleep(1500);
    EXPECT_EQ(sim.Command("unplug"), "ok");
    QThread::msleep(1000);
    const size_t readsBeforePlug = TracedReads(sim).size();
    EXPECT_EQ(sim.Command("plug"), "ok");
    ASSERT_EQ(monitor.Finish(), 0) << monitor.err.toStdString();

    const auto links = monitor.Events("link");
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(links[0]["state"], "lost");
    EXPECT_FALSE(links[0]["reason"].toString().isEmpty());
    EXPECT_EQ(links[1]["state"], "waiting");
    EXPECT_EQ(links[2]["state"], "connected");
    EXPECT_EQ(links[2]["port"], sim.Link());
    const auto reads = TracedReads(sim);
    ASSERT_GT(reads.size(), readsBeforePlug + ReadTable::InitialRead.size());
    for (size_t i = 0; i < ReadTable::InitialRead.size(); ++i) {
        const auto& initial = ReadTable::InitialRead[i];
        EXPECT_EQ(reads[readsBeforePlug + i],
                  std::make_pair(int{initial.Start}, int{initial.Count}));
    }
}

// A run that ends while the port is still away has not reached the gateway.
TEST(Monitor, ReconnectEndingWhileThePortIsAwayFails) {
    SimProcess sim({"--empty"});
    Monitor monitor(sim, 3, {"--reconnect"});
    QThread::msleep(1000);
    EXPECT_EQ(sim.Command("unplug"), "ok");
    EXPECT_EQ(monitor.Finish(), 2);
    ASSERT_EQ(monitor.Events("link").size(), 2u);
    EXPECT_EQ(monitor.Events("link")[1]["state"], "waiting");
}

// --traffic prints every frame as the Bus Traffic page shows it: the requests the
// simulator received, in its order, and the injected faults as what they are.
TEST(Monitor, TrafficShowsEveryRequestAndTheInjectedFaults) {
    SimProcess sim({"--empty"});
    EXPECT_EQ(sim.Command("fault corrupt-next 1"), "ok");
    Monitor monitor(sim, 3, {"--traffic"});
    QThread::msleep(1500);
    EXPECT_EQ(sim.Command("fault drop-next 1"), "ok");
    ASSERT_EQ(monitor.Finish(), 0) << monitor.err.toStdString();

    const auto frames = monitor.Events("frame");
    std::vector<std::pair<int, int>> requested;
    std::vector<QString> errors;
    for (const QJsonObject& frame : frames) {
        const QStringList words = frame["text"].toString().split(' ');
        if (frame["direction"] == "TX") {
            ASSERT_EQ(words.size(), 7) << frame["text"].toString().toStdString();
            requested.push_back({words[4].chopped(1).toInt(), words[6].toInt()});
            EXPECT_FALSE(frame.contains("reply_ms"));
        } else {
            EXPECT_TRUE(frame.contains("reply_ms"));
        }
        if (frame["error"].toBool()) errors.push_back(frame["text"].toString());
    }
    // the last request may still be on its way to the simulator
    WaitUntil([&] { return TracedReads(sim).size() >= requested.size(); });
    EXPECT_EQ(requested, TracedReads(sim));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "CRC error");
    EXPECT_EQ(errors[1], "Timeout");
    EXPECT_EQ(frames[1]["text"], "CRC error");  // the first reply
    EXPECT_FALSE(frames[1]["bytes"].toString().isEmpty());
}

// Every run ends with the last link status and the counters on stderr: the reason
// a run failed, not the "Disconnected" of closing the port.
TEST(Monitor, EndsWithTheLastLinkStatusAndTheCounters) {
    SimProcess sim({"--empty"});
    Monitor good(sim, 1);
    ASSERT_EQ(good.Finish(), 0) << good.err.toStdString();
    EXPECT_TRUE(good.err.contains("Connected - answer OK\nTx = ")) << good.err.toStdString();

    EXPECT_EQ(sim.Command("fault corrupt 1"), "ok");
    Monitor bad(sim, 2);
    EXPECT_EQ(bad.Finish(), 2);
    EXPECT_TRUE(bad.err.startsWith("CRC error\nTx = ")) << bad.err.toStdString();
    EXPECT_TRUE(bad.err.contains("Rx = 0")) << bad.err.toStdString();
}

// A one-shot command whose port goes away ends at once, not at its timeout, and
// writes nothing more to the closed port.
TEST(Monitor, LostPortEndsAOneShotCommandAtOnce) {
    for (const QStringList& command :
         {QStringList{"read", "1000", "70"}, QStringList{"set", "1060", "2"}}) {
        SimProcess sim({"--empty"});
        EXPECT_EQ(sim.Command("fault silent 20000"), "ok");
        QProcess cli;
        cli.start(QStringLiteral(VELTROSA_CLI_PATH),
                  command + QStringList{"--port", sim.Link(), "--timeout", "15000"});
        ASSERT_TRUE(cli.waitForStarted());
        QThread::msleep(700);
        EXPECT_EQ(sim.Command("unplug"), "ok");
        QElapsedTimer ended;
        ended.start();
        ASSERT_TRUE(cli.waitForFinished(10'000)) << command.join(' ').toStdString();
        EXPECT_LT(ended.elapsed(), 5000) << command.join(' ').toStdString();
        EXPECT_EQ(cli.exitCode(), 2);
        const QString err = QString::fromUtf8(cli.readAllStandardError());
        EXPECT_TRUE(err.contains("Disconnected - communication error")) << err.toStdString();
        EXPECT_FALSE(err.contains("not open")) << err.toStdString();
    }
}

// A port is a path: a bare name is the file of that name here, and nothing but a
// character device is opened.
TEST(Monitor, PortArgumentIsAPathToASerialDevice) {
    SimProcess sim({"--empty"});
    const QString folder = QFileInfo(sim.Link()).absolutePath();
    CliRun run = RunCli({"read", "--port", "gw", "1000", "1"}, {}, folder);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();

    QTemporaryDir dir;
    QFile plain(dir.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    for (const QString& notAPort : {QString("plain"), dir.path()}) {
        run = RunCli({"read", "--port", notAPort, "1000", "1"}, {}, dir.path());
        EXPECT_EQ(run.exitCode, 3) << notAPort.toStdString();
        EXPECT_TRUE(run.err.contains("not a serial port")) << run.err.toStdString();
    }
    EXPECT_EQ(plain.size(), 0);  // never opened for writing
}

TEST(Monitor, MissingPortAndWrongSpeed) {
    EXPECT_EQ(
        RunCli({"monitor", "--port", "/dev/veltrosa-no-such-port", "--seconds", "1"}).exitCode, 3);
    EXPECT_EQ(RunCli({"monitor", "--port", "/dev/null", "--baud", "9601"}).exitCode, 64);
    EXPECT_EQ(RunCli({"monitor", "extra", "--port", "/dev/null"}).exitCode, 64);
    EXPECT_EQ(RunCli({"rx", "paint", "1", "--port", "/dev/null"}).exitCode, 64);
    EXPECT_EQ(RunCli({"tx", "send", "40", "--port", "/dev/null"}).exitCode, 64);
    EXPECT_EQ(RunCli({"read", "0", "1", "--json", "--port", "/dev/null"}).exitCode, 64);
}

}  // namespace
