// Whole-configuration transfers and the monitor against a simulated gateway whose
// replies come late, or are acknowledged and not kept: every result is exact, or the
// run fails. The reply time is the default second, so 400 to 700 ms is in time and
// 1200 ms is not.
#include "tests/support/cli_process.h"
#include "tests/support/sim_process.h"
#include "tests/support/test_files.h"

#include <QDomDocument>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <map>
#include <tuple>

#include <gtest/gtest.h>

namespace {

constexpr int LongRunMs = 80'000;

// What a configuration file says of the gateway's channels: the Rx channels' devices
// and the Tx channels whole, without the values the Rx channels last received.
QStringList Channels(const QString& path) {
    QDomDocument document;
    if (!document.setContent(ReadAll(path))) return {QStringLiteral("unreadable")};
    QStringList lines;
    const QDomElement root = document.documentElement();
    const QDomNodeList rx = root.firstChildElement("RxChannels").elementsByTagName("RxChannel");
    for (int i = 0; i < rx.size(); ++i) {
        const QDomElement channel = rx.item(i).toElement();
        lines << QStringList{channel.firstChildElement("Channel").text(),
                             channel.firstChildElement("IDNumber").text(),
                             channel.firstChildElement("DeviceType").text()}
                     .join(' ');
    }
    const QDomNodeList tx = root.firstChildElement("TxChannels").elementsByTagName("TxChannel");
    for (int i = 0; i < tx.size(); ++i)
        lines << tx.item(i).toElement().text();
    return lines;
}

bool InTime(int delayMs) { return delayMs < 1000; }

QString Delay(int delayMs) { return QStringLiteral("fault delay %1 1").arg(delayMs); }

class LatePull : public ::testing::TestWithParam<int> {};

TEST_P(LatePull, IsExactOrFails) {
    QTemporaryDir dir;
    SimProcess sim({"--seed", "7"});
    const QString reference = dir.filePath("reference.xml");
    ASSERT_EQ(RunCli({"config", "pull", reference, "--port", sim.Link()}).exitCode, 0);
    ASSERT_EQ(sim.Command(Delay(GetParam())), "ok");

    const QString late = dir.filePath("late.xml");
    const CliRun pull = RunCli({"config", "pull", late, "--port", sim.Link()}, {}, {}, LongRunMs);
    if (InTime(GetParam())) {
        ASSERT_EQ(pull.exitCode, 0) << pull.err.toStdString();
        EXPECT_EQ(Channels(late), Channels(reference));
    } else {
        EXPECT_EQ(pull.exitCode, 2);
        EXPECT_TRUE(pull.err.startsWith("Timeout\n")) << pull.err.toStdString();
        EXPECT_FALSE(QFile::exists(late));
    }
}

// The Rx channels of a seeded gateway, pulled into the file: the exit code.
int PullReferenceRx(const QString& file) {
    SimProcess source({"--seed", "7"});
    return RunCli({"config", "pull", file, "--rx", "--port", source.Link()}).exitCode;
}

class LatePush : public ::testing::TestWithParam<int> {};

// Rx channels only: four blocks, each written, left two seconds, and read back.
TEST_P(LatePush, IsExactOrFails) {
    QTemporaryDir dir;
    const QString file = dir.filePath("rx.xml");
    ASSERT_EQ(PullReferenceRx(file), 0);
    SimProcess target({"--empty"});
    ASSERT_EQ(target.Command(Delay(GetParam())), "ok");
    const CliRun push =
        RunCli({"config", "push", file, "--port", target.Link()}, {}, {}, LongRunMs);
    if (InTime(GetParam())) {
        ASSERT_EQ(push.exitCode, 0) << push.err.toStdString();
        EXPECT_TRUE(push.out.endsWith("100% Rx channels 30 to 39 rewritten.\n"))
            << push.out.toStdString();
    } else {
        EXPECT_EQ(push.exitCode, 2);
        EXPECT_FALSE(push.out.contains("100%")) << push.out.toStdString();
    }
    ASSERT_EQ(target.Command("fault off"), "ok");
    const QString check = dir.filePath("check.xml");
    ASSERT_EQ(RunCli({"config", "pull", check, "--rx", "--port", target.Link()}).exitCode, 0);
    if (InTime(GetParam())) {
        EXPECT_EQ(Channels(check), Channels(file));
    }
}

// Over a serial line, or over Modbus TCP, where late replies come in the same stream
// as the ones in time and must keep their frame boundaries.
class LateMonitor : public ::testing::TestWithParam<std::tuple<int, bool>> {};

// Every channel the monitor shows carries the device the gateway holds there.
TEST_P(LateMonitor, ShowsOnlyWhatTheGatewayHolds) {
    const auto [delayMs, overTcp] = GetParam();
    SimProcess sim(overTcp ? QStringList{"--seed", "7", "--tcp", "0"} : QStringList{"--seed", "7"});
    const QString port = overTcp ? sim.TcpPort() : sim.Link();
    std::map<std::pair<QString, int>, QString> devices;  // (direction, channel) -> ID
    // The snapshots at the end, and before them every telegram heard.
    auto channelEvents = [](const QByteArray& output) {
        std::vector<QJsonObject> found;
        for (const QByteArray& line : output.split('\n')) {
            const QJsonObject event = QJsonDocument::fromJson(line).object();
            if (event["event"] == "snapshot" || event["event"] == "telegram")
                found.push_back(event);
        }
        return found;
    };
    auto key = [](const QJsonObject& event) {
        return std::pair(event["direction"].toString().toLower(), event["channel"].toInt());
    };
    auto monitor = [&](int seconds) {
        QProcess process;
        process.start(QStringLiteral(VELTROSA_CLI_PATH),
                      {"monitor", "--json", "--port", port, "--seconds", QString::number(seconds)});
        process.waitForFinished(LongRunMs);
        return channelEvents(process.readAllStandardOutput());
    };
    for (const QJsonObject& event : monitor(3)) {
        if (event["event"] == "snapshot") devices[key(event)] = event["id"].toString();
    }
    ASSERT_EQ(devices.size(), 80u);

    // Over TCP half the replies come late, so that they arrive while later requests wait.
    const QString fault =
        overTcp ? QStringLiteral("fault delay %1 0.5").arg(delayMs) : Delay(delayMs);
    ASSERT_EQ(sim.Command(fault), "ok");
    const auto events = monitor(30);
    if (InTime(delayMs)) {
        EXPECT_GE(events.size(), 80u);
    }
    for (const QJsonObject& event : events) {
        EXPECT_EQ(event["id"].toString(), devices[key(event)])
            << QJsonDocument(event).toJson(QJsonDocument::Compact).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Delays, LatePull, ::testing::Values(400, 600, 700, 1200));
INSTANTIATE_TEST_SUITE_P(Delays, LatePush, ::testing::Values(400, 600, 700, 1200));
INSTANTIATE_TEST_SUITE_P(Delays, LateMonitor,
                         ::testing::Values(std::tuple(400, false), std::tuple(700, false),
                                           std::tuple(1200, false), std::tuple(1200, true)));

// A gateway that acknowledges writes and keeps some of them, or answers busy: each
// block is written until the gateway shows it back, and one it never keeps is named.
TEST(ConfirmedPush, WritesAgainUntilTheGatewayKeepsItOrNamesTheChannels) {
    QTemporaryDir dir;
    const QString file = dir.filePath("rx.xml");
    ASSERT_EQ(PullReferenceRx(file), 0);
    {
        SimProcess target({"--empty"});
        // The first two writes of the first block are lost (the read between them counts too).
        ASSERT_EQ(target.Command("fault forget-next 3"), "ok");
        ASSERT_EQ(target.Command("fault busy 0.3"), "ok");
        const CliRun push =
            RunCli({"config", "push", file, "--port", target.Link()}, {}, {}, LongRunMs);
        ASSERT_EQ(push.exitCode, 0) << push.err.toStdString();
        ASSERT_EQ(target.Command("fault off"), "ok");
        const QString check = dir.filePath("check.xml");
        ASSERT_EQ(RunCli({"config", "pull", check, "--rx", "--port", target.Link()}).exitCode, 0);
        EXPECT_EQ(Channels(check), Channels(file));
    }
    SimProcess forgetful({"--empty"});
    ASSERT_EQ(forgetful.Command("fault forget 1"), "ok");
    const CliRun push =
        RunCli({"config", "push", file, "--port", forgetful.Link()}, {}, {}, LongRunMs);
    EXPECT_EQ(push.exitCode, 2);
    // The free channels 30 to 39 are what an empty gateway holds already: shown back alike.
    EXPECT_EQ(push.out, " 25% Rx channels 30 to 39 rewritten.\n");
    EXPECT_TRUE(
        push.err.startsWith("The gateway did not confirm Rx channels 0 to 9, "
                            "Rx channels 10 to 19, Rx channels 20 to 29.\n"))
        << push.err.toStdString();
}

}  // namespace
