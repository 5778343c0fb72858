// veltrosa-cli as a technician runs it, against libmodbus's slave on a
// pseudo-terminal.
#include "tests/support/cli_process.h"
#include "tests/support/modbus_slave.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

class CliAgainstSlave : public ::testing::Test {
protected:
    CliRun Cli(QStringList arguments) {
        arguments << "--port" << slave.PortPath() << "--timeout"
                  << "300"
                  << "--retries"
                  << "1";
        return RunCli(arguments);
    }

    RelayedModbusSlave slave;
};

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

TEST_F(CliAgainstSlave, ReplyInTwoPiecesIsAccepted) {
    slave.SetRegister(400, 0x8A);
    slave.SetFault(RelayedModbusSlave::Fault::TwoPieces);
    const CliRun run = Cli({"read", "400", "10"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith("400 138\n"));
}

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
        {RelayedModbusSlave::Fault::None, 6500, "Timeout"},  // exception 2: outside the map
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

TEST(Cli, MissingPortIsAConnectionFailure) {
    const CliRun run = RunCli({"read", "--port", "/dev/veltrosa-no-such-port", "0", "1"});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_TRUE(run.err.startsWith("Connection failed. Check communication settings.\n"));
    EXPECT_GT(run.err.count('\n'), 1);  // and the system's reason
}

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
        QStringList{"fly", "0"} + port,
    };
    for (const QStringList& arguments : cases) {
        const CliRun run = RunCli(arguments);
        EXPECT_EQ(run.exitCode, 64) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains("Usage:")) << arguments.join(' ').toStdString();
    }
    QStringList tooMany{"write", "0"};
    for (int i = 0; i < 101; ++i)
        tooMany << "1";
    EXPECT_EQ(RunCli(tooMany + port).exitCode, 64);
}

TEST(Cli, HelpAndVersion) {
    CliRun run = RunCli({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.startsWith("Usage:"));
    run = RunCli({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.startsWith("veltrosa-cli "));
}

}  // namespace
