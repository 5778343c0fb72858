// veltrosa-cli's Tx channel and gateway settings commands against the simulated
// gateway: what they leave in its registers, the requests they send, and the
// messages and exit codes for arguments that must be refused.
#include "gateway/service_listings.h"
#include "tests/support/cli_process.h"
#include "tests/support/qt_printers.h"
#include "tests/support/sim_process.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Appends the simulator's link and a 3000 ms timeout to the arguments, so each command talks to
// this test's simulator; the list is taken by value, so the caller's copy is untouched.
CliRun Cli(const SimProcess& sim, QStringList arguments) {
    return RunCli(arguments << "--port" << sim.Link() << "--timeout"
                            << "3000");
}

// Runs the CLI's own read command and takes the second space-separated field of each non-empty
// output line as a word. There is one entry per printed line, and a field that is not a number
// becomes 0.
std::vector<quint16> Registers(const SimProcess& sim, int start, int count) {
    std::vector<quint16> words;
    const CliRun run =
        RunCli({"read", "--port", sim.Link(), QString::number(start), QString::number(count)});
    for (const QString& line : run.out.split('\n', Qt::SkipEmptyParts))
        words.push_back(static_cast<quint16>(line.section(' ', 1, 1).toUInt()));
    return words;
}

// The simulator's trace from a mark on: "function start count" of each request.
class Trace {
public:
    // Counts the requests already in the trace, so Requests() gives only those sent after this
    // object was made. Make the Trace just before the command under test.
    explicit Trace(const SimProcess& sim) : path(sim.TracePath()) { skip = Read().size(); }
    QStringList Requests() const { return Read().mid(skip); }

private:
    // Rereads the whole file on every call. It keeps lines with at least five space-separated
    // fields whose second is "req", and joins fields 2 to 4.
    QStringList Read() const {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        QStringList requests;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QList<QByteArray> f = line.split(' ');
            if (f.size() >= 5 && f[1] == "req")
                requests << QString::fromLatin1(f.mid(2, 3).join(' '));
        }
        return requests;
    }
    QString path;
    qsizetype skip = 0;
};

TEST(GatewayCommands, ServicePrintsTheThreeListings) {
    SimProcess sim;
    // The block is read before the command runs, and the expected listings are built from it.
    const std::vector<quint16> block = Registers(sim, 1000, 70);
    const CliRun run = Cli(sim, {"service"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QStringList expected = ServiceListings::Settings(block) + ServiceListings::Counters(block) +
                           ServiceListings::NewElement(block);
    QStringList lines = run.out.split('\n');
    // The output ends in a newline, so the split leaves one empty last element.
    ASSERT_EQ(lines.takeLast(), "");
    ASSERT_EQ(lines.size(), expected.size());
    for (int i = 0; i < lines.size(); ++i) {
        // The counters and the teach-in registers move between the two reads.
        if (lines[i].startsWith("Rx:") || lines[i].startsWith("Tx:") || lines[i].startsWith("Err:"))
            continue;
        EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
    }
    // These fix the layout: the settings listing takes indices 0 to 21, and the counters begin at
    // 22.
    EXPECT_EQ(lines[0], "==============================");
    EXPECT_EQ(lines[1], "       GATEWAY SETTINGS       ");
    EXPECT_EQ(lines[22], "==============================");
    EXPECT_EQ(lines[23], "       MESSAGE COUNTERS       ");
}

// A Tx channel n's block is 20 words from 5000 + 20n: channel 6 starts at 5120, channel 39 at
// 5780. The learn flag is at offset 18 and the send option at offset 19.
TEST(GatewayCommands, TxAssignKeepsTheLearnFlagAndSendOption) {
    SimProcess sim({"--empty"});
    ASSERT_EQ(Cli(sim, {"tx", "lrn", "6", "1"}).exitCode, 0);
    ASSERT_EQ(Cli(sim, {"tx", "option", "6", "3"}).exitCode, 0);
    EXPECT_EQ(Registers(sim, 5138, 2), (std::vector<quint16>{1, 3}));

    Trace trace(sim);
    const CliRun run =
        Cli(sim, {"tx", "assign", "6", "ff-ff-ff-0a", "05-10-20-02", "A5-20-01", "50", "210", "1"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "Tx channel 6 saved.\n");
    // Assign first reads the learn flag and option (function 3, two words), then writes the whole
    // block (function 16). That is how the values 1 and 3 set earlier survive at the block's end.
    EXPECT_EQ(trace.Requests(), (QStringList{"3 5138 2", "16 5120 20"}));
    // Both IDs go low byte first: FF-FF-FF-0A becomes 0x0A, 0xFF, 0xFF, 0xFF. Then come the
    // profile's three bytes, the three trailing numbers and zeros, and finally the learn flag and
    // option that were kept.
    EXPECT_EQ(Registers(sim, 5120, 20),
              (std::vector<quint16>{0x0A, 0xFF, 0xFF, 0xFF, 0x02, 0x20, 0x10, 0x05, 0xA5, 0x20,
                                    0x01, 50,   210,  1,    0,    0,    0,    0,    1,    3}));

    ASSERT_EQ(Cli(sim, {"tx", "assign", "7", "00-00-00-00", "FF-FF-FF-FF", "F6-02-01"}).exitCode,
              0);
    // A sender of 00-00-00-00 is accepted, and the first word of channel 7's block (5140) stays 0.
    EXPECT_EQ(Registers(sim, 5140, 20)[0], 0);

    // A sender that is neither the gateway's own nor a base ID is written as given,
    // as the Tx view saves one it read.
    ASSERT_EQ(
        Cli(sim, {"tx", "assign", "8", "01-8A-2B-3D", "FF-FF-FF-FF", "A5-02-05", "215"}).exitCode,
        0);
    EXPECT_EQ(Registers(sim, 5160, 4), (std::vector<quint16>{0x3D, 0x2B, 0x8A, 0x01}));
}

TEST(GatewayCommands, TxRemoveLearnAndOption) {
    SimProcess sim({"--empty"});
    ASSERT_EQ(
        Cli(sim, {"tx", "assign", "39", "FF-FF-FF-28", "FF-FF-FF-FF", "D5-00-01", "1"}).exitCode,
        0);
    Trace trace(sim);
    // Option and learn flag each go as one register written with function 6: 5780 + 19 = 5799 and
    // 5780 + 18 = 5798.
    CliRun run = Cli(sim, {"tx", "option", "39", "105"});
    EXPECT_EQ(run.out, "Data sent. (address: 5799; data: 105)\n");
    run = Cli(sim, {"tx", "lrn", "39", "1"});
    EXPECT_EQ(run.out, "Data sent. (address: 5798; data: 1)\n");
    run = Cli(sim, {"tx", "remove", "39"});
    EXPECT_EQ(run.out, "Tx channel 39 removed.\n");
    // Remove writes all 20 words of the block at once. This clears the learn flag and option
    // written just before, as the zero check shows.
    EXPECT_EQ(trace.Requests(), (QStringList{"6 5799 1", "6 5798 1", "16 5780 20"}));
    EXPECT_EQ(Registers(sim, 5780, 20), std::vector<quint16>(20, 0));
}

TEST(GatewayCommands, SettingsSetWritesTheNamedSettingsInSaveOrder) {
    SimProcess sim({"--empty"});
    Trace trace(sim);
    const CliRun run =
        Cli(sim, {"settings", "set", "--com1-delay", "20", "--com0-baud", "9600", "--repeater", "2",
                  "--com1-parity", "even", "--com0-address", "7", "--com1-stopbits", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The writes come in a fixed order (1060 first), not in the order the options were given. Each
    // setting is one single-register write, and each prints one line.
    EXPECT_EQ(trace.Requests(), (QStringList{"6 1060 1", "6 1001 1", "6 1002 1", "6 1008 1",
                                             "6 1007 1", "6 1054 1"}));
    EXPECT_EQ(run.out.count('\n'), 6);
    // Offsets into the block are register minus 1000, so block[54] is register 1054. A com0 baud
    // of 9600 reads back as 96.
    const auto block = Registers(sim, 1000, 70);
    EXPECT_EQ(block[60], 2);
    EXPECT_EQ(block[1], 7);
    EXPECT_EQ(block[2], 96);
    EXPECT_EQ(block[7], 2);
    EXPECT_EQ(block[8], 2);
    EXPECT_EQ(block[54], 20);
}

// Every case must exit with 64 and send nothing. The Trace is made before the first case, so a
// request from any of them would show.
TEST(GatewayCommands, ArgumentsThatMustBeRefusedWriteNothing) {
    SimProcess sim({"--empty"});
    Trace trace(sim);
    struct Case {
        QStringList arguments;
        // The check is startsWith, so a usage message only needs its fixed prefix here.
        const char* message;  // the whole of stderr, or only its start for usage errors
    };
    const Case cases[] = {
        {{"tx", "assign", "1", "FF-FF-FF-29", "FF-FF-FF-FF", "A5-20-01"},
         "   Invalid Base ID number. Enter a hexadecimal number from FF-FF-FF-01 to "
         "FF-FF-FF-28.\n"},
        {{"tx", "assign", "1", "FF-FF-FF-00", "FF-FF-FF-FF", "A5-20-01"},
         "   Invalid Base ID number. Enter a hexadecimal number from FF-FF-FF-01 to "
         "FF-FF-FF-28.\n"},
        {{"tx", "assign", "1", "FF-FF-FF-0G", "FF-FF-FF-FF", "A5-20-01"},
         "Invalid ID number string.\n"},
        {{"tx", "assign", "1", "FF-FF-FF-01", "00-00-00-00", "A5-20-01"},
         "   Invalid ID number.   \n"},
        {{"tx", "assign", "1", "FF-FF-FF-01", "01-8A", "A5-20-01"}, "Invalid ID number string.\n"},
        {{"tx", "assign", "1", "FF-FF-FF-01", "FF-FF-FF-FF", "A5-20-01", "0", "70000"},
         "   Invalid number. Enter a whole number from 0 to 65535.   \n"},
        {{"tx", "assign", "1", "FF-FF-FF-01", "FF-FF-FF-FF", "A5-20-01", "-1"},
         "   Invalid number. Enter a whole number from 0 to 65535.   \n"},
        {{"tx", "assign", "1", "FF-FF-FF-01", "FF-FF-FF-FF", "A5-07-01"},
         "Invalid rorg-func-type string.\n"},  // a profile only received
        {{"tx", "assign", "1", "FF-FF-FF-01", "FF-FF-FF-FF", "A5-2"},
         "Invalid rorg-func-type string.\n"},
        {{"tx", "option", "1", "4"}, "veltrosa-cli: CODE must be a send option"},
        {{"tx", "lrn", "1", "2"}, "veltrosa-cli: the learn flag must be"},
        {{"tx", "remove", "40"}, "veltrosa-cli: CH must be"},
        {{"settings", "set"}, "veltrosa-cli: settings set needs"},
        {{"settings", "set", "--com0-baud", "10000"},
         "veltrosa-cli: --com0-baud must be a bit rate"},
        {{"settings", "set", "--com1-address", "248"}, "veltrosa-cli: --com1-address must be"},
        {{"settings", "set", "--com0-delay", "201"}, "veltrosa-cli: --com0-delay must be"},
        {{"settings", "set", "--com0-parity", "mark"}, "veltrosa-cli: --com0-parity must be"},
        {{"settings", "set", "--com1-stopbits", "3"}, "veltrosa-cli: --com1-stopbits must be"},
        {{"settings", "set", "--repeater", "3"}, "veltrosa-cli: --repeater must be"},
        {{"settings", "set", "--com2-baud", "9600"}, "veltrosa-cli: unknown option"},
        {{"read", "0", "1", "--repeater", "1"}, "veltrosa-cli: --repeater and"},
    };
    // All cases run against the same simulator, one after another.
    for (const Case& c : cases) {
        const CliRun run = Cli(sim, c.arguments);
        EXPECT_EQ(run.exitCode, 64) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.startsWith(c.message))
            << c.arguments.join(' ').toStdString() << ": " << run.err.toStdString();
    }
    // Checked once after every case has run, so a single stray request fails the test. The message
    // lists the requests.
    EXPECT_TRUE(trace.Requests().isEmpty()) << trace.Requests().join(", ").toStdString();
}

}  // namespace
