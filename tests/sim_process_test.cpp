// veltrosa-gwsim as a program: on its pseudo-terminal with mbpoll, a third-party
// master, and with our own link.
#include "tests/support/sim_process.h"
#include "tests/support/cli_process.h"
#include "tests/support/qt_printers.h"
#include "tests/support/sync_modbus.h"
#include "tests/support/wait.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// mbpoll reads when no values follow the port, and writes them when they do.
CliRun Mbpoll(const QString& link, const QStringList& options, const QStringList& values = {}) {
    QProcess process;
    // Fixed settings: RTU framing, slave 1, 115200 baud, no parity, zero-based addresses, one poll
    // only and a 0.5 s timeout; options and values are placed around the link path.
    process.start("mbpoll", QStringList{"-m", "rtu", "-a", "1", "-b", "115200", "-P", "none", "-0",
                                        "-1", "-o", "0.5"} +
                                options + QStringList{link} + values);
    // Waits up to 10 s; the exit code and both output streams are returned as they stand.
    process.waitForFinished(10'000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

CliRun Cli(const SimProcess& sim, QStringList arguments) {
    // Adds the link, a 300 ms timeout and no retries, so a missing reply fails at the first
    // attempt.
    return RunCli(arguments << "--port" << sim.Link() << "--timeout"
                            << "300"
                            << "--retries"
                            << "0");
}

QString ReadTrace(const SimProcess& sim) {
    QFile file(sim.TracePath());
    // A trace that cannot be opened reads as empty, so the `contains` checks fail instead of the
    // test stopping.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(Simulator, PrintsItsLinkAndServesAThirdPartyMaster) {
    SimProcess sim;
    EXPECT_EQ(sim.FirstLine(), sim.Link());

    CliRun run = Mbpoll(sim.Link(), {"-r", "1000", "-c", "10"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // A read at 1000 must succeed and show these words; a read at 800 must bring exception 2, and
    // writing 7 at 1060 exception 3.
    EXPECT_TRUE(run.out.contains("[1000]: \t215")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("[1002]: \t192"));

    run = Mbpoll(sim.Link(), {"-r", "800", "-c", "2"});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.err.contains("Illegal data address")) << run.err.toStdString();

    run = Mbpoll(sim.Link(), {"-r", "1060"}, {"7"});
    EXPECT_TRUE(run.err.contains("Illegal data value")) << run.err.toStdString();

    const QString trace = ReadTrace(sim);
    // Each trace line starts with a time in seconds with three decimals, then req or rep, the
    // function, the start and the count; replies end with ok, an exception code, or another
    // outcome.
    EXPECT_TRUE(trace.contains(
        QRegularExpression(R"(^\d+\.\d{3} req 3 1000 10$)", QRegularExpression::MultilineOption)));
    EXPECT_TRUE(trace.contains(QRegularExpression(R"(^\d+\.\d{3} rep 3 1000 10 ok$)",
                                                  QRegularExpression::MultilineOption)));
    EXPECT_TRUE(trace.contains(" rep 3 800 2 exc2\n"));
    EXPECT_TRUE(trace.contains(" rep 6 1060 1 exc3\n")) << trace.toStdString();
}

// The words of one CLI read, in order.
std::vector<int> Words(const CliRun& run) {
    std::vector<int> words;
    // Takes the second space-separated field of each non-empty output line.
    for (const QString& line : run.out.split('\n', Qt::SkipEmptyParts)) {
        words.push_back(line.section(' ', 1, 1).toInt());
    }
    return words;
}

TEST(Simulator, ChangeStackDrainsAsTheConsoleReadsIt) {
    // Channel 6 has no device, so forcing a telegram there is an error.
    SimProcess sim({"--seed", "3"});
    EXPECT_EQ(sim.Command("telegram 0"), "ok");
    EXPECT_EQ(sim.Command("telegram 2"), "ok");
    EXPECT_EQ(sim.Command("telegram 6"), "error: no device on that Rx channel");

    std::vector<int> channels;
    // Each read drops what it reports; up to 60 reads, stopping once both the Rx part (word 0) and
    // the Tx part (word 60) show 255, the empty marker.
    for (int i = 0; i < 60; ++i) {
        const auto words = Words(Cli(sim, {"read", "900", "100"}));
        ASSERT_EQ(words.size(), 100u);
        if (words[0] == 255 && words[60] == 255) break;
        if (words[0] != 255) channels.push_back(words[0]);
    }
    // Both forced telegrams came out, oldest first, among what the devices sent meanwhile.
    const auto first = std::find(channels.begin(), channels.end(), 0);
    ASSERT_NE(first, channels.end());
    EXPECT_NE(std::find(first, channels.end(), 2), channels.end());
}

TEST(Simulator, CommandRegisterAssignsAndDeletesThroughAThirdPartyMaster) {
    SimProcess sim({"--empty"});
    EXPECT_EQ(sim.Command("teach 05-44-55-66 none 70"), "ok");
    auto teach = Words(Cli(sim, {"read", "1012", "10"}));
    // Words 1012 to 1021 of the service block: the ID least significant byte first, 0xA5, 9999
    // where no function or type was supplied, the manufacturer 70, and a counter of 0.
    EXPECT_EQ(teach, (std::vector<int>{0x66, 0x55, 0x44, 0x05, 0xA5, 9999, 9999, 70, teach[8], 0}));
    EXPECT_EQ(Words(Cli(sim, {"read", "1021", "1"})), std::vector<int>{1});  // read once

    // The low byte 7 picks the channel: the stored ID appears in channel 7's ID block at 470, and
    // its data block at 70 reports 1.
    CliRun run = Mbpoll(sim.Link(), {"-r", "1010"}, {"0x0907"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(Words(Cli(sim, {"read", "470", "7"})),
              (std::vector<int>{0x66, 0x55, 0x44, 0x05, 0xA5, 0x0F, 0x0F}));
    EXPECT_EQ(Words(Cli(sim, {"read", "70", "10"}))[9], 1);  // waiting for its first telegram

    // Same channel, delete command: the ID becomes 255s and the channel reports 255.
    run = Mbpoll(sim.Link(), {"-r", "1010"}, {"0x0F07"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(Words(Cli(sim, {"read", "470", "4"})), (std::vector<int>{255, 255, 255, 255}));
    EXPECT_EQ(Words(Cli(sim, {"read", "70", "10"}))[9], 255);
}

TEST(Simulator, RxIdWriteAssignsADeviceThatThenSends) {
    SimProcess sim({"--empty"});
    // Writing channel 2's ID block at 420 (ID bytes, then the EEP bytes A5, 2, 5) assigns a
    // device, which then sends when forced.
    CliRun run =
        Cli(sim, {"write", "420", "0x3C", "0x2B", "0x8A", "0x01", "0xA5", "2", "5", "0", "0", "0"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(sim.Command("telegram 2"), "ok");
    const auto data = Words(Cli(sim, {"read", "20", "10"}));
    // In the data block, word 7 counts telegrams and word 9 is the error code.
    EXPECT_EQ(data[7], 1);  // one telegram
    EXPECT_EQ(data[9], 0);
    const auto change = Words(Cli(sim, {"read", "900", "100"}));
    EXPECT_EQ(change[0], 2);
    EXPECT_EQ(change[11], 0x3C);
}

TEST(Simulator, TxSendIsReportedOnTheStack) {
    SimProcess sim({"--empty"});
    QStringList write{"write", "5020"};
    // Tx channel 1's 20 words at 5020: its own ID, the destination ID, the EEP D2-01-12 and the
    // values; its send register is the block's last word, 5039.
    for (int word : {0x3C, 0x2B, 0x8A, 0x01, 0x01, 0x20, 0x10, 0x05, 0xD2, 0x01,
                     0x12, 1,    100,  0,    0,    0,    0,    0,    0,    0}) {
        write << QString::number(word);
    }
    ASSERT_EQ(Cli(sim, write).exitCode, 0);
    ASSERT_EQ(Cli(sim, {"write", "5039", "1"}).exitCode, 0);  // send option 1 of channel 1
    const auto change = Words(Cli(sim, {"read", "900", "100"}));
    // In the stack, word 60 is the Tx channel, 69 the EEP's first byte and 73 the second value.
    EXPECT_EQ(change[60], 1);
    EXPECT_EQ(change[69], 0xD2);
    EXPECT_EQ(change[73], 100);
    EXPECT_EQ(Words(Cli(sim, {"read", "5039", "1"})), std::vector<int>{0});  // sent once

    // A console send adds another entry: one read shows it and the next finds the Tx part empty.
    EXPECT_EQ(sim.Command("send 1"), "ok");
    EXPECT_EQ(Words(Cli(sim, {"read", "900", "100"}))[60], 1);
    EXPECT_EQ(Words(Cli(sim, {"read", "900", "100"}))[60], 255);
}

// Firmware blocks as the updater writes them: number, length, 216 image bytes.
std::vector<std::vector<quint16>> FirmwareBlocks(const QByteArray& image) {
    std::vector<std::vector<quint16>> blocks;
    // Same layout as the updater's blocks; 1000 bytes give 1000 / 216 + 1 = 5 blocks.
    const int count = static_cast<int>(image.size()) / 216 + 1;
    for (int n = 0; n < count; ++n) {
        std::vector<quint16> words{static_cast<quint16>(n),
                                   static_cast<quint16>(image.size() >> 16),
                                   static_cast<quint16>(image.size() & 0xFFFF)};
        for (int i = 0; i < 216; i += 2) {
            const int at = n * 216 + i;
            const quint8 high = at < image.size() ? static_cast<quint8>(image[at]) : 0xFF;
            const quint8 low = at + 1 < image.size() ? static_cast<quint8>(image[at + 1]) : 0xFF;
            words.push_back(static_cast<quint16>(high << 8 | low));
        }
        blocks.push_back(words);
    }
    return blocks;
}

TEST(Simulator, BootLoaderSequenceEndsReprogrammed) {
    SimProcess sim({"--reboot-ms", "400"});
    SyncModbus link(sim.Link());
    QByteArray image(1000, '\x5A');
    image.replace(40, 9, "FWVER0301");

    const quint16 erase = 32;
    // The erase word goes to 1376 and the blocks to 1375, and the command write at 1010 ends the
    // update with a restart; reboot takes 400 ms here.
    ASSERT_TRUE(link.WriteMany(1376, std::span(&erase, 1)));
    for (const auto& block : FirmwareBlocks(image))
        ASSERT_TRUE(link.WriteMany(1375, block));
    ASSERT_TRUE(link.Write(1010, 0x11AA));

    // Silent while it restarts: the first read goes unanswered, a later one is answered.
    std::optional<std::vector<quint16>> service;
    // WaitUntil keeps reading until one read is answered; the 301 in word 0 matches the marker
    // written into the image.
    ASSERT_TRUE(WaitUntil([&] { return (service = link.Read(1000, 120)).has_value(); }));
    EXPECT_EQ((*service)[11], 0x1103);
    EXPECT_EQ((*service)[0], 301);
    EXPECT_TRUE(ReadTrace(sim).contains(" rep 3 1000 120 dropped\n"));
}

TEST(Simulator, FaultsOnDemand) {
    SimProcess sim({"--seed", "5"});
    // Each fault is switched on, shows in the CLI's error text and exit code 2, then is turned off
    // again; the trace marks each case.
    EXPECT_EQ(sim.Command("fault corrupt 1"), "ok");
    CliRun run = Cli(sim, {"read", "1000", "1"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains("CRC error")) << run.err.toStdString();

    EXPECT_EQ(sim.Command("fault off"), "ok");
    EXPECT_EQ(sim.Command("fault busy 1"), "ok");
    run = Cli(sim, {"read", "1000", "1"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains("Exception 6, slave device busy")) << run.err.toStdString();

    EXPECT_EQ(sim.Command("fault off"), "ok");
    EXPECT_EQ(sim.Command("fault silent 60000"), "ok");
    // A silent fault leaves the read unanswered, and after "fault off" the same read succeeds.
    EXPECT_EQ(Cli(sim, {"read", "1000", "1"}).exitCode, 2);
    EXPECT_EQ(sim.Command("fault off"), "ok");
    EXPECT_EQ(Cli(sim, {"read", "1000", "1"}).exitCode, 0);
    EXPECT_TRUE(sim.Command("fault sideways 1").startsWith("error: usage"));

    const QString trace = ReadTrace(sim);
    EXPECT_TRUE(trace.contains(" rep 3 1000 1 corrupted\n"));
    EXPECT_TRUE(trace.contains(" rep 3 1000 1 exc6\n"));
    EXPECT_TRUE(trace.contains(" rep 3 1000 1 dropped\n"));
}

TEST(Simulator, UnplugAndPlugTheConsolesLine) {
    SimProcess sim;
    EXPECT_EQ(sim.Command("unplug"), "ok");
    // Unplugging removes the link's path, and the CLI then exits with 3; plugging it back makes
    // the path exist again.
    EXPECT_FALSE(QFile::exists(sim.Link()));
    EXPECT_EQ(Cli(sim, {"read", "1000", "1"}).exitCode, 3);
    EXPECT_EQ(sim.Command("plug"), "ok");
    EXPECT_TRUE(QFile::exists(sim.Link()));
    EXPECT_EQ(Cli(sim, {"read", "1000", "1"}).exitCode, 0);
    // Only the read that reached the simulator counts as served.
    EXPECT_TRUE(sim.Command("status").contains("requests served 1"));
}

TEST(Simulator, AnswersItsOwnAddressOnly) {
    SimProcess sim({"--address", "7"});
    // The CLI's default address is not answered when the simulator listens on 7.
    EXPECT_EQ(Cli(sim, {"read", "1000", "1"}).exitCode, 2);
    EXPECT_EQ(Cli(sim, {"read", "1000", "1", "--address", "7"}).exitCode, 0);
}

TEST(Simulator, RefusesBadOptionsAndAnImpossibleLink) {
    struct Case {
        QStringList arguments;
        int exitCode;
        const char* message;
    };
    // Bad options exit with 64 and a failed link with 73; stderr must name the problem.
    const Case cases[] = {
        {{"--bogus"}, 64, "unknown option"},
        {{"--address", "0"}, 64, "--address"},
        {{"--empty", "--scenario", "/dev/null"}, 64, "exclude"},
        {{"--scenario", "/nonexistent/scenario"}, 64, "cannot read"},
        {{"--link", "/nonexistent/dir/gw"}, 73, "cannot create the link"},
    };
    for (const Case& c : cases) {
        QProcess process;
        process.start(QStringLiteral(VELTROSA_GWSIM_PATH), c.arguments);
        // Each run gets 5 s to exit.
        ASSERT_TRUE(process.waitForFinished(5000));
        EXPECT_EQ(process.exitCode(), c.exitCode) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(QString::fromUtf8(process.readAllStandardError()).contains(c.message))
            << c.arguments.join(' ').toStdString();
    }
}

}  // namespace
