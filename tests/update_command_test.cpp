// veltrosa-cli update against the simulated gateway's boot loader.
#include "tests/support/cli_process.h"
#include "tests/support/qt_printers.h"
#include "tests/support/sim_process.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Writes size bytes of pseudo-random data to name inside dir and returns the full path. A
// non-empty version overwrites the bytes from offset 100 onward; the only caller that passes one
// uses a 3000-byte image.
QString WriteImage(const QTemporaryDir& dir, const QString& name, int size,
                   const QByteArray& version) {
    QByteArray bytes(size, 0);
    // The fixed seed 7 gives the same bytes on every run, so results do not change from one test
    // run to the next.
    QRandomGenerator generator(7);
    for (char& byte : bytes)
        byte = static_cast<char>(generator.bounded(256));
    if (!version.isEmpty()) bytes.replace(100, version.size(), version);
    QFile file(dir.filePath(name));
    // The QFile closes when it goes out of scope at the return, which flushes the bytes before the
    // caller passes the path to the CLI.
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return file.fileName();
}

TEST(UpdateCommand, ProgramsAnImageAndTheSameImageAgain) {
    QTemporaryDir dir;
    // The marker FWVER0217 is what the final check expects back as V2.17 after the reboot.
    const QString image = WriteImage(dir, "fw.bin", 3000, "FWVER0217");
    // --empty starts the simulated gateway without a program. The same simulator serves both runs,
    // so the second run sees the program the first one wrote.
    SimProcess sim({"--empty"});
    CliRun run = RunCli({"update", image, "--port", sim.Link()});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    // Five fixed opening lines plus three closing ones need at least eight lines, so the head
    // checks and tail checks below never overlap.
    ASSERT_GE(lines.size(), 8);
    EXPECT_EQ(lines[0], "Gateway FW version: V2.10");
    EXPECT_EQ(lines[1], "Clearing memory...");
    EXPECT_EQ(lines[2], "Loading program \"fw.bin\"...");
    EXPECT_TRUE(lines[3].startsWith("Memory programming done. ("));
    EXPECT_EQ(lines[4], "Rebooting...");
    // Only the last three lines are compared, whatever lies between the reboot line and them.
    EXPECT_EQ(
        lines.mid(lines.size() - 3),
        (QStringList{"Firmware update completed.", "Operation result: 0x1103 (OK - reprogrammed).",
                     "Actual firmware version is V2.17 (was V2.10)."}));

    // Sending the same file again to the gateway that is now programmed gives result 0x1102, still
    // with exit code 0.
    run = RunCli({"update", image, "--port", sim.Link()});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("Operation result: 0x1102 (programs are the same)."));
}

// Each boot result's lines and exit code; corrupt and busy replies on the way only cost resends.
TEST(UpdateCommand, BootResultsAndSpoiltReplies) {
    QTemporaryDir dir;
    const QString image = WriteImage(dir, "fw.bin", 2000, {});
    // One simulator setup: its extra arguments, the expected exit code, and the expected
    // third-last and second-last output lines.
    struct Case {
        QStringList simulator;
        int exitCode;
        const char* headline;
        const char* line;
    };
    // Results 0x1101 and 0x1100 exit with 4, while the unknown 0xFFFF still counts as completed
    // with 0. Seeded corruption, two busy replies and a 1.5 s erase must all end in a normal
    // reprogramming.
    const Case cases[] = {
        {{"--boot-result", "0x1101"},
         4,
         "Firmware update failed.",
         "Operation result: 0x1101 (CRC error)."},
        {{"--boot-result", "0x1100"},
         4,
         "Firmware update failed.",
         "Operation result: 0x1100 (no action)."},
        {{"--boot-result", "0xFFFF"},
         0,
         "Firmware update completed.",
         "Operation result: 0xFFFF (undefined result code)."},
        {{"--fault", "corrupt 0.05", "--seed", "9"},
         0,
         "Firmware update completed.",
         "Operation result: 0x1103 (OK - reprogrammed)."},
        {{"--fault", "busy-next 2"},
         0,
         "Firmware update completed.",
         "Operation result: 0x1103 (OK - reprogrammed)."},
        {{"--erase-ms", "1500"},
         0,
         "Firmware update completed.",  // busy while it erases
         "Operation result: 0x1103 (OK - reprogrammed)."},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh, empty simulator with a 300 ms reboot, so no case sees another
        // case's program.
        SimProcess sim(QStringList{"--empty", "--reboot-ms", "300"} + c.simulator);
        const CliRun run = RunCli({"update", image, "--port", sim.Link()});
        EXPECT_EQ(run.exitCode, c.exitCode)
            << c.simulator.join(' ').toStdString() << run.err.toStdString();
        const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
        ASSERT_GE(lines.size(), 3) << run.out.toStdString();
        // The last line is not compared here, only the headline and the result line before it.
        EXPECT_EQ(lines[lines.size() - 3], c.headline);
        EXPECT_EQ(lines[lines.size() - 2], c.line);
    }
}

TEST(UpdateCommand, CtrlCCancelsAsCancelDoes) {
    QTemporaryDir dir;
    const QString image = WriteImage(dir, "fw.bin", 2000, {});
    // A 60 s erase keeps the gateway busy, so the CLI is still in the middle of the update when
    // the signal arrives.
    SimProcess sim({"--empty", "--erase-ms", "60000"});  // busy for as long as it takes
    QProcess cli;
    cli.start(QStringLiteral(VELTROSA_CLI_PATH), {"update", image, "--port", sim.Link()});
    ASSERT_TRUE(cli.waitForStarted());
    // Polls for up to about 10 s (100 waits of 100 ms) for the loading line. Output read here is
    // thrown away, so the later read holds only what follows.
    for (int i = 0; i < 100 && !cli.readAllStandardOutput().contains("Loading program"); ++i)
        cli.waitForReadyRead(100);
    ::kill(static_cast<pid_t>(cli.processId()), SIGINT);
    ASSERT_TRUE(cli.waitForFinished(10'000));
    // 130 is the shell convention of 128 plus SIGINT's number, 2.
    EXPECT_EQ(cli.exitCode(), 130);
    const QString out = QString::fromUtf8(cli.readAllStandardOutput());
    EXPECT_TRUE(out.contains("Programming aborted.\nThe program memory was erased"))
        << out.toStdString();
    EXPECT_TRUE(out.contains("firmware is now incomplete")) << out.toStdString();
}

// Starts an update of the image and waits (at most 20 s) until the blocks go out;
// false when the command did not start.
bool StartUpdateUntilLoading(QProcess& cli, const QString& image, const SimProcess& sim) {
    // Output is gathered into one buffer, so the marker is found even when it arrives split across
    // two reads. At most 200 waits of 100 ms are made.
    cli.start(QStringLiteral(VELTROSA_CLI_PATH), {"update", image, "--port", sim.Link()});
    if (!cli.waitForStarted()) return false;
    QByteArray out;
    for (int i = 0; i < 200 && !out.contains("Loading program"); ++i) {
        cli.waitForReadyRead(100);
        out += cli.readAllStandardOutput();
    }
    return true;
}

// A port that goes away in the middle of a transfer is told as every command tells it.
TEST(UpdateCommand, APortLostMidTransferSaysSo) {
    QTemporaryDir dir;
    // At 115200 Bd a 64 KiB image takes long enough that the unplug lands while blocks are still
    // going out.
    const QString image = WriteImage(dir, "fw.bin", 64 * 1024, {});
    SimProcess sim({"--empty", "--line-speed", "115200"});
    QProcess cli;
    ASSERT_TRUE(StartUpdateUntilLoading(cli, image, sim));
    EXPECT_EQ(sim.Command("unplug"), "ok");
    ASSERT_TRUE(cli.waitForFinished(20'000));
    EXPECT_EQ(cli.exitCode(), 2);
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    // Losing the port is reported on stderr with exit code 2, followed by advice that names the
    // same port.
    EXPECT_TRUE(err.contains("Disconnected - communication error\nProgramming aborted.\n"))
        << err.toStdString();
    EXPECT_TRUE(err.contains("firmware is now incomplete")) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("Once the gateway answers on %1 again, run the same "
                                            "update again.")
                                 .arg(sim.Link())))
        << err.toStdString();
    EXPECT_FALSE(err.contains("Communication OK")) << err.toStdString();
}

// A gateway that falls silent mid-transfer: the command gives up after 30 s without
// a reply, saying how far it came, where it once sent the same block for ever.
TEST(UpdateCommand, AGatewaySilentMidTransferEndsTheRun) {
    QTemporaryDir dir;
    const QString image = WriteImage(dir, "fw.bin", 64 * 1024, {});
    SimProcess sim({"--empty", "--line-speed", "115200"});
    QProcess cli;
    ASSERT_TRUE(StartUpdateUntilLoading(cli, image, sim));
    // Silence of 120 s outlasts the CLI's 30 s limit, so only the CLI's own timeout can end the
    // run; the 60 s wait below leaves room for it.
    EXPECT_EQ(sim.Command("fault silent 120000"), "ok");
    ASSERT_TRUE(cli.waitForFinished(60'000));
    EXPECT_EQ(cli.exitCode(), 2);
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    // The pattern is anchored at the start of stderr. Because '.' does not match a newline by
    // default, "erased" and "incomplete" must share one line.
    EXPECT_TRUE(QRegularExpression("^The gateway did not answer for 30 s: programming stopped "
                                   "at \\d+ of 65536 Bytes\\.\nProgramming aborted\\.\n"
                                   "The program memory was erased .*incomplete")
                    .match(err)
                    .hasMatch())
        << err.toStdString();
}

TEST(UpdateCommand, ImagesAndPortsThatCannotBeUsed) {
    QTemporaryDir dir;
    const QString empty = WriteImage(dir, "empty.bin", 0, {});
    // Each unusable image exits with 65, even though /dev/null is given as the port.
    CliRun run = RunCli({"update", empty, "--port", "/dev/null"});
    EXPECT_EQ(run.exitCode, 65);
    EXPECT_EQ(run.err, empty + " is empty.\n");
    run = RunCli({"update", dir.filePath("missing.bin"), "--port", "/dev/null"});
    EXPECT_EQ(run.exitCode, 65);
    EXPECT_EQ(run.err, "File access error.\n");
    QFile large(dir.filePath("large.bin"));
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    // resize produces a file of 10,000,003 zero bytes without a write loop.
    ASSERT_TRUE(large.resize(10'000'003));
    large.close();
    run = RunCli({"update", large.fileName(), "--port", "/dev/null"});
    EXPECT_EQ(run.exitCode, 65);
    EXPECT_TRUE(run.err.contains("too large")) << run.err.toStdString();

    const QString image = WriteImage(dir, "fw.bin", 10, {});
    // A valid 10-byte image with a port path that does not exist fails to connect, with exit code
    // 3.
    run = RunCli({"update", image, "--port", "/dev/veltrosa-no-such-port"});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_TRUE(run.err.startsWith("Connection failed. Check communication settings.\n"))
        << run.err.toStdString();
    EXPECT_EQ(RunCli({"update", "--port", "/dev/null"}).exitCode, 64);
}

TEST(UpdateCommand, ASilentGatewayEndsWithExitTwo) {
    QTemporaryDir dir;
    const QString image = WriteImage(dir, "fw.bin", 10, {});
    SimProcess sim({"--empty"});
    // The gateway is made silent before the update starts, so the CLI never gets its first reply.
    EXPECT_EQ(sim.Command("fault silent 60000"), "ok");
    const CliRun run = RunCli({"update", image, "--port", sim.Link()});
    EXPECT_EQ(run.exitCode, 2) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains("Communication error - disconnected")) << run.err.toStdString();
}

}  // namespace
