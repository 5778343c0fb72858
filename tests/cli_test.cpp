// veltrosa-cli as a technician runs it, against libmodbus's slave on a
// pseudo-terminal.
#include "link/port_path.h"
#include "tests/support/cli_process.h"
#include "tests/support/modbus_slave.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Runs the CLI against a RelayedModbusSlave on a pseudo-terminal. Cli adds the slave's port, a 300
// timeout and one retry to every command; under these settings the failure test expects two
// transmissions and two errors for each failed read.
class CliAgainstSlave : public ::testing::Test {
protected:
    // Takes the arguments by value so the port and link options can be appended without touching
    // the caller's list.
    CliRun Cli(QStringList arguments) {
        arguments << "--port" << slave.PortPath() << "--timeout"
                  << "300"
                  << "--retries"
                  << "1";
        return RunCli(arguments);
    }

    // gtest builds a new fixture for each test, so each test starts with a fresh slave, registers
    // and fault setting.
    RelayedModbusSlave slave;
};

// Registers 1000 to 1069 hold i × 900, so the last is 69 × 900 = 62100. Each output line is the
// address and its value in decimal.
TEST_F(CliAgainstSlave, ReadPrintsOneLinePerRegister) {
    for (int i = 0; i < 70; ++i)
        slave.SetRegister(1000 + i, static_cast<quint16>(i * 900));
    const CliRun run = Cli({"read", "1000", "70"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 70);
    EXPECT_EQ(lines.first(), "1000 0");
    EXPECT_EQ(lines.last(), "1069 62100");
    // The request as the register map has it: unit 1, function 3, 1000, 70, CRC.
    EXPECT_EQ(slave.RequestBytes(), QByteArray::fromHex("010303E800464448"));
}

// Edge sizes: a single register at 5799 holding 65535, the largest 16-bit value, and a
// 100-register read whose start is given in hex, 0x7D0 being 2000.
TEST_F(CliAgainstSlave, ReadsOneAndAHundredRegisters) {
    slave.SetRegister(5799, 65535);
    CliRun run = Cli({"read", "5799", "1"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "5799 65535\n");

    run = Cli({"read", "0x7D0", "100"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.count('\n'), 100);
    EXPECT_TRUE(run.out.startsWith("2000 0\n"));
}

// The byte after the unit address in the request is the function code, 6 for one value. The 100
// values from 5000 land in registers 5000 to 5099.
TEST_F(CliAgainstSlave, WritesOneValueWithFunctionSixAndManyWithSixteen) {
    CliRun run = Cli({"write", "1060", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(slave.Register(1060), 2);
    EXPECT_EQ(slave.RequestBytes().mid(1, 1), QByteArray("\x06"));
    EXPECT_EQ(run.out, "Register 1060 written: 2\n");

    QStringList arguments{"write", "5000"};
    for (int i = 0; i < 100; ++i)
        arguments << QString::number(100 + i);
    run = Cli(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(slave.Register(5000), 100);
    EXPECT_EQ(slave.Register(5099), 199);
    EXPECT_EQ(run.out, "100 registers written from 5000\n");
}

// TwoPieces splits the reply into two parts. The CLI must wait for the rest and not fail on the
// first part; 0x8A prints as 138.
TEST_F(CliAgainstSlave, ReplyInTwoPiecesIsAccepted) {
    slave.SetRegister(400, 0x8A);
    slave.SetFault(RelayedModbusSlave::Fault::TwoPieces);
    const CliRun run = Cli({"read", "400", "10"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith("400 138\n"));
}

// The fault setting stays on the shared slave from one case to the next, and the last case sets it
// back to None. Every fault exits 2 with nothing on stdout and the link status on stderr. A reply
// with extra bytes is reported as a timeout, like a silent slave, and start 6500 draws Modbus
// exception 2.
TEST_F(CliAgainstSlave, FailuresReportTheLinkStatus) {
    struct Case {
        RelayedModbusSlave::Fault fault;
        quint16 start;
        const char* status;
    };
    const Case cases[] = {
        {RelayedModbusSlave::Fault::CorruptCrc, 1000, "CRC error"},
        {RelayedModbusSlave::Fault::Silent, 1000, "Timeout"},
        {RelayedModbusSlave::Fault::ExtraBytes, 1000, "Timeout"},
        {RelayedModbusSlave::Fault::None, 6500, "Exception 2, illegal data address"},
    };
    for (const Case& c : cases) {
        slave.SetFault(c.fault);
        const CliRun run = Cli({"read", QString::number(c.start), "2"});
        EXPECT_EQ(run.exitCode, 2) << c.status;
        EXPECT_TRUE(run.err.contains(c.status)) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("Tx = 2")) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("Err = 2")) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
}

// A port path that does not exist exits 3; the system's reason follows the fixed first line.
TEST(Cli, MissingPortIsAConnectionFailure) {
    const CliRun run = RunCli({"read", "--port", "/dev/veltrosa-no-such-port", "0", "1"});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_TRUE(run.err.startsWith("Connection failed. Check communication settings.\n"));
    EXPECT_GT(run.err.count('\n'), 1);  // and the system's reason
}

// A port the user may not open names its group and how to join it. Tried as an
// unprivileged user on a pseudo-terminal given to dialout, when the suite runs as root.
TEST(Cli, PortWithoutPermissionNamesItsGroup) {
    // chown to the dialout group and switching to nobody through runuser both need root, so
    // without root, the group or runuser the test is skipped and does not fail.
    const group* dialout = getgrnam("dialout");
    if (geteuid() != 0 || !dialout || !QFileInfo::exists("/usr/sbin/runuser"))
        GTEST_SKIP() << "needs root, the dialout group and runuser";
    PseudoTerminal line;
    const QByteArray path = line.SlavePath().toLocal8Bit();
    ASSERT_EQ(chown(path.constData(), 0, dialout->gr_gid), 0);
    ASSERT_EQ(chmod(path.constData(), 0660), 0);
    // a copy of the tool that nobody may run, wherever the build folder lies
    QTemporaryDir dir;
    const QString cli = dir.filePath("veltrosa-cli");
    ASSERT_TRUE(QFile::copy(VELTROSA_CLI_PATH, cli));
    // The temporary folder is opened with 0755 so that nobody can reach the copy of the binary
    // inside it.
    ASSERT_EQ(chmod(dir.path().toLocal8Bit().constData(), 0755), 0);
    QProcess process;
    process.start("/usr/sbin/runuser",
                  {"-u", "nobody", "--", cli, "read", "--port", line.SlavePath(), "0", "1"});
    // Waits up to 30 s. stderr must carry three lines in order: the fixed message, the group hint
    // with its usermod command, and the system's reason.
    ASSERT_TRUE(process.waitForFinished(30'000));
    EXPECT_EQ(process.exitCode(), 3);
    const QStringList lines = QString::fromUtf8(process.readAllStandardError()).split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], "Connection failed. Check communication settings.");
    EXPECT_EQ(lines[1],
              "The port belongs to the group dialout: join it with "
              "\"sudo usermod -aG dialout $USER\" and log in again.");
    EXPECT_EQ(lines[2], "Permission denied");
}

// A relative path with a slash is the current folder's, not a name under /dev; and a
// port that fails for another reason than its rights names no group to join.
TEST(Cli, PortNamesAndTheirFailures) {
    EXPECT_EQ(SerialPortPath("run/a.link"), QDir::current().absoluteFilePath("run/a.link"));
    EXPECT_EQ(SerialPortPath("/dev/ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(SerialPortPath("ttyVELTROSA9"), "/dev/ttyVELTROSA9");

    // A 4000-character file name is too long to open, so the port fails without a permission
    // error.
    const CliRun run = RunCli({"read", "--port", "/dev/" + QString(4000, 'x'), "0", "1"});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_TRUE(run.err.startsWith("Connection failed. Check communication settings.\n"));
    EXPECT_FALSE(run.err.contains("The port belongs")) << run.err.toStdString();
}

// Each case must exit 64 and print usage: missing operands or port, a count of 126, a range
// running past 65535, bad option values, an unknown option or verb, a value over 16 bits, and
// numbers with signs, spaces or malformed 0x prefixes.
TEST(Cli, WrongArgumentsAreAUsageError) {
    const QStringList port{"--port", "/dev/null"};
    const QList<QStringList> cases = {
        {},
        {"read", "0", "1"},  // no port
        QStringList{"read", "0"} + port,
        QStringList{"read", "0", "126"} + port,
        QStringList{"read", "65535", "2"} + port,
        QStringList{"read", "x", "1"} + port,
        QStringList{"read", "0", "1", "--address", "0"} + port,
        QStringList{"read", "0", "1", "--parity", "mark"} + port,
        QStringList{"read", "0", "1", "--stopbits", "3"} + port,
        QStringList{"read", "0", "1", "--timeout"} + port,
        QStringList{"read", "0", "1", "--bogus"} + port,
        QStringList{"write", "1010"} + port,
        QStringList{"write", "1010", "65536"} + port,
        QStringList{"read", "0x+5", "1"} + port,  // after 0x, hexadecimal digits only
        QStringList{"read", "0x 5", "1"} + port,
        QStringList{"read", "0x0x10", "1"} + port,
        QStringList{"read", "0x", "1"} + port,
        QStringList{"read", "+5", "1"} + port,
        QStringList{"read", "-0", "1"} + port,
        QStringList{"read", " 5", "1"} + port,
        QStringList{"fly", "0"} + port,
    };
    for (const QStringList& arguments : cases) {
        const CliRun run = RunCli(arguments);
        EXPECT_EQ(run.exitCode, 64) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains("Usage:")) << arguments.join(' ').toStdString();
    }
    // Two addresses and 101 values: one value more than the 100 the write test sends.
    QStringList tooMany{"write", "0"};
    for (int i = 0; i < 101; ++i)
        tooMany << "1";
    EXPECT_EQ(RunCli(tooMany + port).exitCode, 64);
}

// decode prints seven lines, one per value text, and leaves them empty where the profile has fewer
// values. For Tx profiles the unused values print as 0.
TEST(Cli, DecodeShowsTheSevenValueTexts) {
    CliRun run = RunCli({"decode", "A5-04-01", "210", "455", "1"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, QString::fromUtf8("21.0°C\n45.5%\n1\n\n\n\n\n"));

    run = RunCli({"decode", "--tx", "A5-20-01", "215", "210", "1"});
    EXPECT_EQ(run.out, QString::fromUtf8("21.5°C\n21.0°C\n1\n0\n0\n0\n0\n"));

    // The output follows LC_ALL: under de_DE the value 235 prints with a decimal comma as 23,5°C,
    // while the energy value prints no thousands separator.
    run = RunCli({"decode", "D2-01-12", "7", "34464", "1", "2", "1"}, {"LC_ALL=de_DE.UTF-8"});
    EXPECT_EQ(run.out, "CMD 0x07\n100000Wh\n2\n\n\n\n\n");
    run = RunCli({"decode", "A5-02-05", "235"}, {"LC_ALL=de_DE.UTF-8"});
    EXPECT_TRUE(run.out.startsWith(QString::fromUtf8("23,5°C\n")));

    // An EEP with a one-digit field, no values at all, or more than seven values are usage errors.
    run = RunCli({"decode", "A5-2-05", "235"});
    EXPECT_EQ(run.exitCode, 64);
    EXPECT_EQ(run.err, "Invalid rorg-func-type string.\n");
    EXPECT_EQ(RunCli({"decode", "A5-02-05"}).exitCode, 64);
    EXPECT_EQ(RunCli({"decode", "A5-02-05", "1", "2", "3", "4", "5", "6", "7", "8"}).exitCode, 64);
}

// Each profile line is tab-separated: EEP, telegram kind, function, type and a final number. There
// are 292 Rx lines, with D2-06-20 listed twice, and 65 Tx lines running from F6-02-01 to D4-00-00.
TEST(Cli, ProfilesListEveryTypeInCatalogueOrder) {
    CliRun run = RunCli({"profiles"});
    EXPECT_EQ(run.exitCode, 0);
    const QStringList rx = run.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(rx.size(), 292);
    EXPECT_EQ(rx.first().section('\t', 0, 0), "F6-01-01");
    EXPECT_TRUE(
        rx.contains(QString::fromUtf8("A5-09-05\t4BS Telegram\tGas Sensor\tVOC Sensor\t10")));
    EXPECT_EQ(rx.filter(QRegularExpression("^D2-06-20\t")).size(), 2);

    run = RunCli({"profiles", "--tx"});
    const QStringList tx = run.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(tx.size(), 65);
    EXPECT_EQ(tx.first(),
              "F6-02-01\tRPS Telegram\tRocker Switch, 2 Rocker\t"
              "Light and Blind Control - Application Style 1\t14");
    EXPECT_EQ(tx.last(), "D4-00-00\tUTE Telegram\tNot used\tNot used\t0");
}

// --help prints usage on stdout with exit 0, and --version starts with the tool's name.
TEST(Cli, HelpAndVersion) {
    CliRun run = RunCli({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.startsWith("Usage:"));
    run = RunCli({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.startsWith("veltrosa-cli "));
}

}  // namespace
