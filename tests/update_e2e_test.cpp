// A 64 KiB image programmed through the simulated gateway's boot loader on a paced
// line, at 115200 and at 9600 Bd, also with spoilt replies, and across the network.
#include "tests/support/cli_process.h"
#include "tests/support/qt_printers.h"
#include "tests/support/ser2net_process.h"
#include "tests/support/sim_process.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds a 64 KiB pseudo-random image from the fixed seed 3, so every call writes identical bytes.
// The marker FWVER0305 at offset 4000 is what the tests expect back as V3.05.
QString Image(const QTemporaryDir& dir) {
    QByteArray bytes(64 * 1024, 0);
    QRandomGenerator generator(3);
    for (char& byte : bytes)
        byte = static_cast<char>(generator.bounded(256));
    bytes.replace(4000, 9, "FWVER0305");
    QFile file(dir.filePath("gateway.bin"));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return file.fileName();
}

// Runs the CLI with an explicit baud rate and waits up to 240 s, which leaves room for the 9600 Bd
// transfer.
CliRun Update(const QString& port, const QString& image, const QString& baud) {
    QProcess process;
    process.start(QStringLiteral(VELTROSA_CLI_PATH),
                  {"update", image, "--port", port, "--baud", baud});
    process.waitForFinished(240'000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QStringList Result(const CliRun& run) {
    // count('\n') equals the number of lines only when every line ends in a newline and none is
    // blank. For example, ten such lines give mid(7), which is the last three.
    return run.out.split('\n', Qt::SkipEmptyParts).mid(run.out.count('\n') - 3);
}

TEST(UpdateEndToEnd, At115200BdTwiceAndThroughSpoiltReplies) {
    QTemporaryDir dir;
    const QString image = Image(dir);
    {
        // The inner scope ends this simulator before the spoilt one is started.
        SimProcess sim({"--empty", "--line-speed", "115200", "--reboot-ms", "500"});
        CliRun run = Update(sim.Link(), image, "115200");
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(Result(run), (QStringList{"Firmware update completed.",
                                            "Operation result: 0x1103 (OK - reprogrammed).",
                                            "Actual firmware version is V3.05 (was V2.10)."}));
        // A second run against the same simulator, now programmed, expects 0x1102.
        run = Update(sim.Link(), image, "115200");
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(Result(run)[1], "Operation result: 0x1102 (programs are the same).");
    }
    // Seed 5 makes the 5% reply corruption repeat the same way on each run, and the update must
    // still reprogram.
    SimProcess spoilt({"--empty", "--line-speed", "115200", "--reboot-ms", "500", "--seed", "5",
                       "--fault", "corrupt 0.05"});
    const CliRun run = Update(spoilt.Link(), image, "115200");
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(Result(run)[1], "Operation result: 0x1103 (OK - reprogrammed).");
}

TEST(UpdateEndToEnd, At9600Bd) {
    QTemporaryDir dir;
    // The simulated line is paced at 9600 Bd, matching the CLI's --baud 9600.
    SimProcess sim({"--empty", "--line-speed", "9600", "--reboot-ms", "500"});
    const CliRun run = Update(sim.Link(), Image(dir), "9600");
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(Result(run), (QStringList{"Firmware update completed.",
                                        "Operation result: 0x1103 (OK - reprogrammed).",
                                        "Actual firmware version is V3.05 (was V2.10)."}));
}

// Through ser2net, raw and with RFC 2217: the blocks are padded with 0xFF, which
// telnet doubles on the way out.
TEST(UpdateEndToEnd, ThroughSer2NetBothWays) {
    QTemporaryDir dir;
    const QString image = Image(dir);
    SimProcess sim({"--empty", "--line-speed", "115200", "--reboot-ms", "500"});
    // Ser2NetProcess relays the simulator's link and offers a telnet port and a raw port to the
    // same gateway.
    Ser2NetProcess server(sim.Link());
    CliRun run = Update(server.TelnetPort(), image, "115200");
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(Result(run), (QStringList{"Firmware update completed.",
                                        "Operation result: 0x1103 (OK - reprogrammed).",
                                        "Actual firmware version is V3.05 (was V2.10)."}));
    // The raw port reaches the gateway that the telnet run already programmed, so the result is
    // 0x1102.
    run = Update(server.RawPort(), image, "115200");
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(Result(run)[1], "Operation result: 0x1102 (programs are the same).");
}

TEST(UpdateEndToEnd, OverModbusTcp) {
    QTemporaryDir dir;
    // --tcp 0 makes the simulator listen on TCP, and TcpPort() gives the address passed as the
    // CLI's port.
    SimProcess sim({"--empty", "--reboot-ms", "500", "--tcp", "0"});
    const CliRun run = Update(sim.TcpPort(), Image(dir), "115200");
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(Result(run), (QStringList{"Firmware update completed.",
                                        "Operation result: 0x1103 (OK - reprogrammed).",
                                        "Actual firmware version is V3.05 (was V2.10)."}));
}

}  // namespace
