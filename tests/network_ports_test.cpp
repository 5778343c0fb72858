// The gateway across the network: the simulator's line served by ser2net, raw and
// with RFC 2217, and the simulator's own Modbus TCP side, reached by veltrosa-cli as a
// technician would.
#include "tests/support/cli_process.h"
#include "tests/support/qt_printers.h"
#include "tests/support/ser2net_process.h"
#include "tests/support/sim_process.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

class ThroughSer2Net : public ::testing::Test {
protected:
    CliRun Cli(QStringList arguments, const QString& port) {
        return RunCli(arguments << "--port" << port << "--timeout"
                                << "500");
    }

    SimProcess sim;
    Ser2NetProcess server{sim.Link()};
};

// The Rx ID block, which holds still while telegrams come in.
TEST_F(ThroughSer2Net, ReadsAsOnTheLineItself) {
    ASSERT_TRUE(server.Running());
    const CliRun direct = Cli({"read", "400", "100"}, sim.Link());
    ASSERT_EQ(direct.exitCode, 0) << direct.err.toStdString();
    for (const QString& port : {server.RawPort(), server.TelnetPort()}) {
        const CliRun run = Cli({"read", "400", "100"}, port);
        EXPECT_EQ(run.exitCode, 0) << port.toStdString() << ": " << run.err.toStdString();
        EXPECT_EQ(run.out, direct.out) << port.toStdString();
    }
}

// Words of 0xFFFF and 0x00FF put bytes 255 into the request, its echo and the read's
// reply: telnet must double them on the way out and single them on the way in.
TEST_F(ThroughSer2Net, BytesOf255CrossTelnetWhole) {
    const QStringList values{"65535", "255", "65280", "0", "65535"};
    CliRun run = Cli(QStringList{"write", "5000"} + values, server.TelnetPort());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    run = Cli({"read", "5000", "5"}, server.TelnetPort());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "5000 65535\n5001 255\n5002 65280\n5003 0\n5004 65535\n");
}

// RFC 2217 carries the communication settings to the far end: the simulator sees its
// side of the line set to them, in its status and its trace. (A pseudo-terminal holds
// no parity: the kernel clears it, so the parity shows only in ser2net's answer,
// which the port checks.)
TEST_F(ThroughSer2Net, TheLineSettingsReachTheFarSide) {
    // The status is asked while the line is open: ser2net sets it back when it closes.
    QProcess monitor;
    monitor.start(QStringLiteral(VELTROSA_CLI_PATH),
                  {"monitor", "--seconds", "3", "--port", server.TelnetPort(), "--baud", "9600",
                   "--parity", "even", "--stopbits", "2"});
    ASSERT_TRUE(monitor.waitForStarted());
    QDeadlineTimer deadline(2500);
    while (!sim.Command("status").contains("line 9600 8N2") && !deadline.hasExpired())
        QThread::msleep(100);
    EXPECT_TRUE(sim.Command("status").contains("line 9600 8N2"))
        << sim.Command("status").toStdString();
    ASSERT_TRUE(monitor.waitForFinished(10'000));
    EXPECT_EQ(monitor.exitCode(), 0) << monitor.readAllStandardError().toStdString();
    QFile trace(sim.TracePath());
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    EXPECT_TRUE(trace.readAll().contains(" line 9600 8N2\n"));
}

// A raw TCP server does not speak telnet: asked for RFC 2217 it never confirms the
// line, which is a connection failure with its reason, not a hang.
TEST_F(ThroughSer2Net, ARawServerIsNoRfc2217Server) {
    const QString port = server.RawPort().replace("tcp://", "rfc2217://");
    const CliRun run = Cli({"read", "1000", "1"}, port);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_TRUE(run.err.contains("did not confirm the line settings")) << run.err.toStdString();
}

// The server stopped and started again: monitor --reconnect reports the lost line,
// waits, and goes on once the server accepts again.
TEST_F(ThroughSer2Net, MonitorReconnectsWhenTheServerReturns) {
    QProcess monitor;
    monitor.start(
        QStringLiteral(VELTROSA_CLI_PATH),
        {"monitor", "--json", "--reconnect", "--seconds", "9", "--port", server.RawPort()});
    ASSERT_TRUE(monitor.waitForStarted());
    QThread::msleep(2000);
    server.Stop();
    QThread::msleep(2500);
    server.Start();
    ASSERT_TRUE(monitor.waitForFinished(30'000));
    EXPECT_EQ(monitor.exitCode(), 0) << monitor.readAllStandardError().toStdString();
    QStringList states;
    for (const QByteArray& line : monitor.readAllStandardOutput().split('\n')) {
        const QJsonObject event = QJsonDocument::fromJson(line).object();
        if (event["event"] == "link") states << event["state"].toString();
    }
    EXPECT_EQ(states, (QStringList{"lost", "waiting", "connected"}));
}

// Everything a session does, over Modbus TCP: reads, writes with bytes of 255, the
// configuration both ways, and the monitor's read cycle.
TEST(OverModbusTcp, ASessionRunsAsOnTheLine) {
    QTemporaryDir dir;
    SimProcess sim({"--seed", "7", "--tcp", "0"});
    ASSERT_TRUE(sim.TcpPort().startsWith("modbus+tcp://127.0.0.1:")) << sim.TcpPort().toStdString();
    const CliRun direct = RunCli({"read", "400", "100", "--port", sim.Link()});
    ASSERT_EQ(direct.exitCode, 0) << direct.err.toStdString();
    CliRun run = RunCli({"read", "400", "100", "--port", sim.TcpPort()});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, direct.out);

    run = RunCli({"write", "5000", "65535", "255", "--port", sim.TcpPort()});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    run = RunCli({"read", "5000", "2", "--port", sim.TcpPort()});
    EXPECT_EQ(run.out, "5000 65535\n5001 255\n");

    const QString pulled = dir.filePath("pulled.xml");
    run = RunCli({"config", "pull", pulled, "--port", sim.TcpPort()});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    SimProcess target({"--empty", "--tcp", "0"});
    // A push ends well only when every block has been read back as written.
    run = RunCli({"config", "push", pulled, "--port", target.TcpPort()});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("100%")) << run.out.toStdString();

    run = RunCli({"monitor", "--json", "--seconds", "4", "--port", sim.TcpPort()});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    int snapshots = 0;
    for (const QString& line : run.out.split('\n')) {
        const QJsonObject event = QJsonDocument::fromJson(line.toUtf8()).object();
        snapshots += event["event"] == "snapshot";
    }
    EXPECT_EQ(snapshots, 80) << run.out.toStdString();
}

TEST(NetworkPortNamesOnTheCommandLine, BadNamesAreRefusedBeforeAnythingOpens) {
    for (const char* name : {"tcp://", "tcp://host", "tcp://host:0", "tcp://host:99999",
                             "rfc2217://:80", "udp://host:80"}) {
        const CliRun run = RunCli({"read", "1000", "1", "--port", name});
        EXPECT_EQ(run.exitCode, 64) << name;
        EXPECT_TRUE(run.err.contains(name)) << name << ": " << run.err.toStdString();
    }
}

TEST(NetworkPortNamesOnTheCommandLine, AServerThatIsNotThereIsAConnectionFailure) {
    const CliRun run = RunCli({"read", "1000", "1", "--port", "tcp://127.0.0.1:1"});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_TRUE(run.err.contains("Connection refused")) << run.err.toStdString();
}

}  // namespace
