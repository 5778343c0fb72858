// Our Modbus master against libmodbus, on real pseudo-terminals: the frames we
// send are the frames libmodbus sends for the same request, and libmodbus's slave
// understands ours.
#include "link/modbus_komunikator.h"
#include "link/system_serial_port.h"
#include "tests/support/fake_serial_port.h"
#include "tests/support/modbus_slave.h"
#include "tests/support/observed_links.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/qt_printers.h"

#include "tests/support/wait.h"

#include <QTest>

#include <modbus/modbus.h>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The request bytes libmodbus's master sends for one call.
template <typename Call>
QByteArray LibmodbusRequest(int unit, Call call) {
    // The pseudo-terminal stands in for a serial line, so libmodbus writes its frame to a path
    // that `line` can read back.
    PseudoTerminal line;
    modbus_t* ctx = modbus_new_rtu(line.SlavePath().toLocal8Bit().constData(), 115200, 'N', 8, 1);
    modbus_set_slave(ctx, unit);
    modbus_connect(ctx);
    // 0 s plus 20 000 µs: the call gives up on its reply after 20 ms, because nothing answers.
    modbus_set_response_timeout(ctx, 0, 20'000);
    call(ctx);  // no slave answers: only the request matters
    // Collects everything written during 100 ms, which is well after the 20 ms timeout has ended
    // the call.
    const QByteArray sent = line.ReadFor(100ms);
    modbus_close(ctx);
    // The context is closed before it is freed; it must not be used after modbus_free.
    modbus_free(ctx);
    return sent;
}

TEST(WireFrames, RequestsMatchLibmodbusByteForByte) {
    auto owned = std::make_unique<FakeSerialPort>();
    // Kept before ownership moves, so the frames the communicator writes can be read back.
    FakeSerialPort* port = owned.get();
    TModbusKomunikator ours(std::move(owned));
    ours.SetSlaveAddress(17);
    ours.Open();

    std::vector<uint16_t> words(100);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<uint16_t>(0x1234 + 257 * i);

    ours.ReadRegisters(1000, 70);
    ours.WriteRegister(1010, 0x0905);
    ours.WriteRegisters(400, std::span<const quint16>(words.data(), 10));
    // The whole 100-word vector is written, while the previous call writes the first 10.
    ours.WriteRegisters(5000, words);
    ASSERT_EQ(port->written.size(), 4);

    uint16_t sink[125];
    EXPECT_EQ(port->written[0],
              LibmodbusRequest(17, [&](modbus_t* c) { modbus_read_registers(c, 1000, 70, sink); }));
    EXPECT_EQ(port->written[1],
              LibmodbusRequest(17, [](modbus_t* c) { modbus_write_register(c, 1010, 0x0905); }));
    EXPECT_EQ(port->written[2], LibmodbusRequest(17, [&](modbus_t* c) {
                  modbus_write_registers(c, 400, 10, words.data());
              }));
    EXPECT_EQ(port->written[3], LibmodbusRequest(17, [&](modbus_t* c) {
                  modbus_write_registers(c, 5000, 100, words.data());
              }));
}

class AgainstLibmodbusSlave : public ::testing::Test {
protected:
    // `slave` is declared before `master`, so it is built first and its port path exists when the
    // constructor body reads it.
    AgainstLibmodbusSlave() : master(std::make_unique<SystemSerialPort>()) {
        TCommSettings settings;
        settings.PortName = slave.PortPath();
        settings.UserBaudRate = 115200;
        master.SetSettings(settings);
        // Only the latest read reply is kept; `answerStart` stays -1 until one arrives.
        master.onReadAnswer = [this](quint16 start, std::span<const quint16> words) {
            answerStart = start;
            answer.assign(words.begin(), words.end());
        };
        master.Open();
    }

    RelayedModbusSlave slave;
    ObservedModbus master;
    int answerStart = -1;
    std::vector<quint16> answer;
};

TEST_F(AgainstLibmodbusSlave, ReadsAndWritesAHundredRegisters) {
    std::vector<quint16> words(100);
    for (int i = 0; i < 100; ++i)
        words[i] = static_cast<quint16>(60000 + i);
    master.WriteRegisters(5000, words);
    // Waits for the write's reply before reading, so the read sees the written registers.
    ASSERT_TRUE(WaitUntil([&] { return master.Counts().Rx == 1u; }));
    EXPECT_EQ(slave.Register(5099), 60099);

    master.ReadRegisters(5000, 100);
    ASSERT_TRUE(WaitUntil([&] { return master.Counts().Rx == 2u; }));
    EXPECT_EQ(answerStart, 5000);
    EXPECT_EQ(answer, words);
    EXPECT_EQ(master.Counts().Err, 0u);
}

TEST_F(AgainstLibmodbusSlave, ReplyInTwoPiecesIsJudgedOnce) {
    slave.SetRegister(1010, 0xBEEF);
    slave.SetFault(RelayedModbusSlave::Fault::TwoPieces);
    master.ReadRegisters(1010, 1);
    ASSERT_TRUE(WaitUntil([&] { return master.Counts().Rx == 1u; }));
    EXPECT_EQ(answer, std::vector<quint16>{0xBEEF});
    // Waits on after the answer so that a second judgement of the split reply would show up in the
    // counts.
    QTest::qWait(300);  // the repeated arrival events judge nothing more
    EXPECT_EQ(master.Counts().Rx, 1u);
    EXPECT_EQ(master.Counts().Err, 0u);
}

// Beyond its map libmodbus's slave answers exception 2: the request ends on those five
// bytes, before anything else is sent, and the status names the exception.
TEST_F(AgainstLibmodbusSlave, AnExceptionReplyEndsTheRequestAndIsNamed) {
    master.ReadRegisters(6500, 1);
    ASSERT_TRUE(WaitUntil([&] { return master.Counts().Err == 1u; }));
    EXPECT_EQ(master.CurrentState(), TModbusKomunikator::State::Idle);
    EXPECT_EQ(master.Counts().StatusText, "Exception 2, illegal data address");
    // A normal read after the exception must still succeed, and the error count must stay 1.
    master.ReadRegisters(0, 1);
    ASSERT_TRUE(WaitUntil([&] { return master.Counts().Rx == 1u; }));
    EXPECT_EQ(master.Counts().Err, 1u);
}

}  // namespace
