// veltrosa-cli's configuration file commands and the monitor's saved log, against
// the simulated gateway and crafted files.
#include "tests/support/cli_process.h"
#include "tests/support/qt_printers.h"
#include "tests/support/sim_process.h"
#include "tests/support/test_files.h"

#include <QDomDocument>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <optional>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// Turns the simulator's trace into "function start count" strings, dropping function 3 reads.
// Field 1 of each space-separated line must be req; fields 2 to 4 are the function, start and
// count, and shorter lines are skipped.
QStringList TracedRequests(const SimProcess& sim) {
    QStringList requests;
    for (const QByteArray& line : ReadAll(sim.TracePath()).split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() >= 5 && f[1] == "req" && f[2] != "3")
            requests << QString::fromLatin1(f.mid(2, 3).join(' '));
    }
    return requests;
}

// The starting file gives channel 2 a description. Pull fills every channel from the gateway,
// keeps that description and rewrites the Version attribute. A push to an empty simulator then
// writes 4 Rx blocks of 100 registers from 400 and 8 Tx blocks from 5000. It reports one progress
// line per block, 12 in all, so the first reads 1/12, 8%.
TEST(ConfigCommands, PullSavesTheGatewayKeepingDescriptionsAndPushWritesItBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath("site.xml");
    WriteAll(path,
             "<GWYConfiguration Application=\"Veltrosa\" Version=\"V1.0\" "
             "ExportDate=\"2017-03-13T14:05:09Z\"><RxChannels><RxChannel><Channel>2</Channel>"
             "<Description>Boiler room</Description><IDNumber>FF-FF-FF-FF</IDNumber>"
             "<DeviceType>00-00-00</DeviceType></RxChannel></RxChannels></GWYConfiguration>");
    {
        // Scoped so that this simulator ends before the push runs against an empty one.
        SimProcess sim({"--seed", "7"});
        const CliRun pull = RunCli({"config", "pull", path, "--port", sim.Link()});
        ASSERT_EQ(pull.exitCode, 0) << pull.err.toStdString();
    }
    QDomDocument document;
    ASSERT_TRUE(document.setContent(ReadAll(path)));
    const QDomElement root = document.documentElement();
    EXPECT_EQ(root.attribute("Version"), "V2.2.0");
    const QDomNodeList rx = root.firstChildElement("RxChannels").elementsByTagName("RxChannel");
    ASSERT_EQ(rx.size(), 40);
    EXPECT_EQ(rx.item(2).firstChildElement("Description").text(), "Boiler room");
    EXPECT_EQ(rx.item(0).firstChildElement("IDNumber").text(), "01-80-11-01");
    const QDomNodeList tx = root.firstChildElement("TxChannels").elementsByTagName("TxChannel");
    ASSERT_EQ(tx.size(), 40);
    EXPECT_EQ(tx.item(0).firstChildElement("IDNumber").text(), "01-8A-2B-3C");

    SimProcess empty({"--empty"});
    const CliRun push = RunCli({"config", "push", path, "--port", empty.Link()});
    ASSERT_EQ(push.exitCode, 0) << push.err.toStdString();
    const QStringList progress = push.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(progress.size(), 12);
    EXPECT_EQ(progress.first(), "  8% Rx channels 0 to 9 rewritten.");
    EXPECT_EQ(progress.last(), "100% Tx channels 35 to 39 rewritten.");
    QStringList expected;
    for (int block = 0; block < 4; ++block)
        expected << QStringLiteral("16 %1 100").arg(400 + 100 * block);
    for (int block = 0; block < 8; ++block)
        expected << QStringLiteral("16 %1 100").arg(5000 + 100 * block);
    EXPECT_EQ(TracedRequests(empty), expected);
    // Registers 400 to 403 hold the first Rx ID one byte per register, least significant first: 1,
    // 17, 128, 1 for 01-80-11-01.
    const CliRun ids = RunCli({"read", "--port", empty.Link(), "400", "4"});
    EXPECT_EQ(ids.out, "400 1\n401 17\n402 128\n403 1\n");
}

// pull --tx writes only TxChannels, and the upper-case .XML extension is accepted. Pull refuses a
// file whose Application differs only in case, and leaves its bytes untouched.
TEST(ConfigCommands, OneKindOnlyAndFilesThatMustBeRefused) {
    QTemporaryDir dir;
    SimProcess sim({"--seed", "7"});
    const QString txOnly = dir.filePath("tx.XML");
    ASSERT_EQ(RunCli({"config", "pull", txOnly, "--tx", "--port", sim.Link()}).exitCode, 0);
    const QByteArray bytes = ReadAll(txOnly);
    EXPECT_FALSE(bytes.contains("<RxChannels>"));
    EXPECT_EQ(bytes.count("<TxChannel>"), 40);

    const QString foreign = dir.filePath("foreign.xml");
    const QByteArray other = "<GWYConfiguration Application=\"veltrosa\"/>";
    WriteAll(foreign, other);
    CliRun run = RunCli({"config", "pull", foreign, "--port", sim.Link()});
    EXPECT_EQ(run.exitCode, 65);
    EXPECT_TRUE(run.err.startsWith(
        QStringLiteral("Error writing to the file: \"%1\"\nNot a configuration file: its "
                       "Application is \"veltrosa\", not \"Veltrosa\"")
            .arg(foreign)))
        << run.err.toStdString();
    EXPECT_EQ(ReadAll(foreign), other);

    // The message's first line, then the reason on a line of its own.
    const std::pair<std::optional<QByteArray>, const char*> refused[] = {
        {other, "Not a configuration file: its Application is \"veltrosa\""},
        {QByteArray("not xml"), "It is not XML: line 1, column "},
        {QByteArray("<GWYConfiguration Application=\"Veltrosa\"/>"),
         "Not a configuration file as this tool saves it: it has no ExportDate"},
        {QByteArray(
             "<GWYConfiguration Application=\"Veltrosa\" ExportDate=\"2017-03-13T14:05:09Z\">"
             "<TxChannels><TxChannel><Channel>1</Channel><IDNumber>FF-FF-FF-01</IDNumber>"
             "<DestinationID>FF-FF-FF-FF</DestinationID><DeviceType>F6-02-01</DeviceType>"
             "<LRN>7</LRN><Send>0</Send></TxChannel></TxChannels></GWYConfiguration>"),
         "Error reading Tx channels from file: channel 1 (line 1, column "},
        {std::nullopt, "The file does not exist."},
    };
    // A nullopt content deletes the file, giving the missing-file case. Each refused file is tried
    // with show and with push, and each must exit 65. stderr splits into three pieces: the fixed
    // first line, the reason, and the empty string after the final newline.
    for (const auto& [content, reason] : refused) {
        QFile::remove(foreign);
        if (content) WriteAll(foreign, *content);
        for (const QStringList& command :
             {QStringList{"config", "show", foreign},
              QStringList{"config", "push", foreign, "--port", sim.Link()}}) {
            run = RunCli(command);
            EXPECT_EQ(run.exitCode, 65) << reason;
            const QStringList lines = run.err.split('\n');
            ASSERT_EQ(lines.size(), 3) << run.err.toStdString();
            EXPECT_EQ(lines[0], QStringLiteral("Error reading file: \"%1\"").arg(foreign));
            EXPECT_TRUE(lines[1].startsWith(reason)) << lines[1].toStdString();
        }
    }
    run = RunCli({"config", "show", txOnly});
    ASSERT_EQ(run.exitCode, 0);
    const QStringList lines = run.out.split('\n');
    EXPECT_EQ(lines[0], "File name:\ttx.XML");
    EXPECT_EQ(lines[5], "=== Rx channels ============================================");
    EXPECT_EQ(lines[6], "Channel:\t\t0");
    EXPECT_EQ(lines[8], "ID number:\tFF-FF-FF-FF");  // no Rx container: free channels

    // A missing file name or port, or an unknown config verb, is a usage error.
    EXPECT_EQ(RunCli({"config", "show"}).exitCode, 64);
    EXPECT_EQ(RunCli({"config", "pull", txOnly}).exitCode, 64);
    EXPECT_EQ(RunCli({"config", "copy", txOnly}).exitCode, 64);
}

// A file of one kind writes that kind alone, unless the other is asked for: then
// the run says first what it will clear.
TEST(ConfigCommands, PushWritesOnlyTheKindsTheFileHolds) {
    QTemporaryDir dir;
    const QString txOnly = dir.filePath("tx.xml");
    {
        SimProcess sim({"--seed", "7"});
        ASSERT_EQ(RunCli({"config", "pull", txOnly, "--tx", "--port", sim.Link()}).exitCode, 0);
    }
    SimProcess target({"--seed", "7"});
    const CliRun push = RunCli({"config", "push", txOnly, "--port", target.Link()});
    ASSERT_EQ(push.exitCode, 0) << push.err.toStdString();
    for (const QString& request : TracedRequests(target))
        EXPECT_TRUE(request.startsWith("16 5")) << request.toStdString();  // Tx blocks only
    EXPECT_EQ(RunCli({"read", "--port", target.Link(), "400", "1"}).out, "400 1\n");  // Rx kept

    // With --rx the kind the file lacks is written too, after the warning about what will be
    // cleared.
    const CliRun asked = RunCli({"config", "push", txOnly, "--rx", "--port", target.Link()});
    ASSERT_EQ(asked.exitCode, 0) << asked.err.toStdString();
    EXPECT_TRUE(asked.out.startsWith(
        "The file holds no Rx channels: all 40 Rx channels will be cleared.\n"))
        << asked.out.toStdString();
}

// A port that goes away ends pull and push at once, as every other command ends.
TEST(ConfigCommands, APortThatGoesAwayEndsTheRunAtOnce) {
    // A first pull creates the file for the push case.
    QTemporaryDir dir;
    const QString path = dir.filePath("site.xml");
    {
        SimProcess sim({"--seed", "7"});
        ASSERT_EQ(RunCli({"config", "pull", path, "--port", sim.Link()}).exitCode, 0);
    }
    // For each verb the CLI is still transferring at 9600 line speed when the unplug command
    // removes the port after 1.5 s. Both verbs must then exit 2 with the disconnect status within
    // 10 s.
    for (const char* verb : {"pull", "push"}) {
        SimProcess sim({"--seed", "7", "--line-speed", "9600"});  // slow enough to be cut
        QProcess cli;
        cli.start(
            QStringLiteral(VELTROSA_CLI_PATH),
            {"config", verb, dir.filePath(verb == QLatin1String("pull") ? "new.xml" : "site.xml"),
             "--port", sim.Link()});
        ASSERT_TRUE(cli.waitForStarted());
        QThread::msleep(1500);
        EXPECT_EQ(sim.Command("unplug"), "ok");
        ASSERT_TRUE(cli.waitForFinished(10'000)) << verb;  // not the 30 s and more it took
        EXPECT_EQ(cli.exitCode(), 2) << verb;
        EXPECT_TRUE(cli.readAllStandardError().contains("Disconnected - communication error"))
            << verb;
    }
}

// A push cut off mid-way says what the gateway holds now, and that pushing the file
// again completes it. Cut once the first block is confirmed: the second is being written.
TEST(ConfigCommands, APushCutOffSaysWhatTheGatewayHolds) {
    // Waits for the first Rx block's progress line before unplugging, so the cut lands while the
    // second block is being written. The report then lists four ranges by how far the push got.
    QTemporaryDir dir;
    const QString path = dir.filePath("site.xml");
    {
        SimProcess sim({"--seed", "7"});
        ASSERT_EQ(RunCli({"config", "pull", path, "--port", sim.Link()}).exitCode, 0);
    }
    SimProcess sim({"--empty"});
    QProcess cli;
    cli.start(QStringLiteral(VELTROSA_CLI_PATH), {"config", "push", path, "--port", sim.Link()});
    ASSERT_TRUE(cli.waitForStarted());
    QByteArray progress;
    // If no output arrives for 10 s, waitForReadyRead returns false and ends the loop; the ASSERT
    // after it then shows the progress seen so far.
    while (!progress.contains("Rx channels 0 to 9 rewritten.") && cli.waitForReadyRead(10'000))
        progress += cli.readAllStandardOutput();
    ASSERT_TRUE(progress.contains("Rx channels 0 to 9 rewritten.")) << progress.toStdString();
    EXPECT_EQ(sim.Command("unplug"), "ok");
    ASSERT_TRUE(cli.waitForFinished(10'000));
    EXPECT_EQ(cli.exitCode(), 2);
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    EXPECT_TRUE(err.contains("Disconnected - communication error\n")) << err.toStdString();
    EXPECT_TRUE(
        err.endsWith("The push was cut off; the gateway now holds:\n"
                     "  Rx channels 0 to 9: the file's definitions, written and confirmed\n"
                     "  Rx channels 10 to 19: not confirmed, the old definitions or the "
                     "file's\n"
                     "  Rx channels 20 to 39: their old definitions, not written yet\n"
                     "  Tx channels 0 to 39: their old definitions, not written yet\n"
                     "Push the file again to complete it.\n"))
        << err.toStdString();
}

// The log's format follows its extension, whatever the case. With de_DE the .Csv file uses
// semicolons and CRLF rows under a fixed header, .xml writes a GWYLogFile document with a UTF-8
// declaration, and .txt is refused as a usage error.
TEST(ConfigCommands, MonitorSavesTheLogInTheFormatOfItsExtension) {
    QTemporaryDir dir;
    SimProcess sim({"--seed", "7"});
    const QString csv = dir.filePath("log.Csv");
    CliRun run = RunCli({"monitor", "--port", sim.Link(), "--seconds", "3", "--save-log", csv},
                        {"LC_ALL=de_DE.UTF-8"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QByteArray bytes = ReadAll(csv);
    EXPECT_TRUE(
        bytes.startsWith("Channel;Direction;Time;ID;RORG;DataHEX;Type;Values;Counter;"
                         "Signal_dBm;Error;\r\n"));
    EXPECT_GT(bytes.count("\r\n"), 1) << bytes.toStdString();

    const QString xml = dir.filePath("log.xml");
    run = RunCli({"monitor", "--port", sim.Link(), "--seconds", "2", "--save-log", xml});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    bytes = ReadAll(xml);
    EXPECT_TRUE(
        bytes.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GWYLogFile TotalRows=\""));
    EXPECT_EQ(
        RunCli({"monitor", "--port", sim.Link(), "--save-log", dir.filePath("log.txt")}).exitCode,
        64);
}

// The recorded file holds the saved log's rows, oldest first; killed, the run
// leaves every row it heard whole on disk.
TEST(ConfigCommands, MonitorRecordsEachRowAsItArrives) {
    // Both files come from the same 3-second run. The saved log lists rows newest first, so the
    // rows between the header and the empty piece after the final newline are reversed before the
    // comparison with the recorded file.
    QTemporaryDir dir;
    SimProcess sim({"--seed", "7"});
    const QString recorded = dir.filePath("rec.csv");
    const QString saved = dir.filePath("log.csv");
    CliRun run = RunCli({"monitor", "--port", sim.Link(), "--seconds", "3", "--record", recorded,
                         "--save-log", saved});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QList<QByteArray> savedLines = ReadAll(saved).split('\n');
    std::reverse(savedLines.begin() + 1, savedLines.end() - 1);
    EXPECT_GT(savedLines.size(), 3);
    EXPECT_EQ(ReadAll(recorded).split('\n'), savedLines);

    // The second run is killed after 3 s without a normal exit. The file must still start with the
    // header, hold more than one row and end on a complete CRLF row.
    QProcess killed;
    killed.start(QStringLiteral(VELTROSA_CLI_PATH),
                 {"monitor", "--port", sim.Link(), "--record", recorded});
    ASSERT_TRUE(killed.waitForStarted());
    QTest::qWait(3000);
    killed.kill();
    killed.waitForFinished();
    const QByteArray bytes = ReadAll(recorded);
    EXPECT_TRUE(bytes.startsWith("Channel,Direction,Time,"));
    EXPECT_GT(bytes.count("\r\n"), 1);
    EXPECT_TRUE(bytes.endsWith("\r\n"));

    // --record refuses an .xml name as a usage error (64), and a folder that does not exist fails
    // when the file is opened (65).
    EXPECT_EQ(
        RunCli({"monitor", "--port", sim.Link(), "--record", dir.filePath("rec.xml")}).exitCode,
        64);
    EXPECT_EQ(
        RunCli({"monitor", "--port", sim.Link(), "--record", dir.filePath("no/folder/rec.csv")})
            .exitCode,
        65);
}

}  // namespace
