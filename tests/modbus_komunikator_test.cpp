/*
 * Unit tests for the Modbus RTU master, driven through a fake serial port that records each
 * written frame and feeds replies back byte for byte. Most tests open a fixture master, send a
 * request and deliver a reply built with WithModbusCrc, then check the written bytes, the link
 * counters and status text, and what reached the client or the DoRegisters hook. Request building,
 * CRC limits, reply matching (unit, function, echoed address and quantity), exception decoding,
 * per-client reply rules, deadlines and a closed link are each covered.
 */
#include "link/modbus_komunikator.h"
#include "link/crc16.h"
#include "tests/support/fake_gateway.h"
#include "tests/support/fake_serial_port.h"
#include "tests/support/observed_links.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace {

// Builds frames from readable hex so the expected bytes can be compared with the Modbus layout
// field by field.
QByteArray Hex(const char* text) { return QByteArray::fromHex(text); }

struct Delivered {
    quint8 function;
    quint16 address;
    std::vector<quint16> words;
};

// The master with the accepted replies its client was handed.
class RecordingModbus : public ObservedModbus {
public:
    explicit RecordingModbus(std::unique_ptr<SerialPort> port) : ObservedModbus(std::move(port)) {}
    std::vector<Delivered> delivered;

protected:
    // Calls the base first so ObservedModbus still sees every hand-over, then keeps a copy of the
    // span, which does not outlive the call.
    void DoRegisters(quint8 function, quint16 address, std::span<const quint16> words) override {
        ObservedModbus::DoRegisters(function, address, words);
        delivered.push_back({function, address, {words.begin(), words.end()}});
    }
};

class ModbusTest : public ::testing::Test {
protected:
    // The raw port pointer stays valid only because modbus owns the port for the fixture's whole
    // life; Open is called here so every TEST_F starts on an open link.
    ModbusTest() {
        auto owned = std::make_unique<FakeSerialPort>();
        port = owned.get();
        modbus = std::make_unique<RecordingModbus>(std::move(owned));
        modbus->Open();
    }

    const TPocitadloCounts& Counts() const { return modbus->Counts(); }

    FakeSerialPort* port;
    std::unique_ptr<RecordingModbus> modbus;
};

// Reference values from the CRC catalogue and the Modbus serial-line guide, not
// from our own function.
TEST(Crc16Modbus, MatchesPublishedVectors) {
    const QByteArray check("123456789");
    EXPECT_EQ(Crc16Modbus(std::span(reinterpret_cast<const quint8*>(check.constData()), 9)),
              0x4B37);
    const QByteArray request = Hex("01030000000A");
    EXPECT_EQ(Crc16Modbus(std::span(reinterpret_cast<const quint8*>(request.constData()), 6)),
              0xCDC5);  // sent as C5 CD
}

TEST_F(ModbusTest, RequestFramesAreByteExact) {
    // A read of 70 registers expects 1 unit + 1 function + 1 byte count + 140 data + 2 CRC = 145
    // bytes.
    modbus->ReadRegisters(1000, 70);
    EXPECT_EQ(modbus->ExpectedLength(), 145);
    // A single-register write expects its 8-byte echo: unit, function, address, value and CRC.
    modbus->WriteRegister(1010, 0x0905);
    EXPECT_EQ(modbus->ExpectedLength(), 8);
    ASSERT_EQ(port->written.size(), 2);
    // Unit 1, function 3, start 0x03E8 = 1000, quantity 0x0046 = 70, then the CRC low byte first.
    EXPECT_EQ(port->written[0], Hex("010303E800464448"));
    EXPECT_EQ(port->written[1], Hex("010603F20905EE2E"));
}

TEST_F(ModbusTest, WriteOfTwentyWordsCarriesItsByteCount) {
    std::vector<quint16> words(20);
    for (int i = 0; i < 20; ++i)
        words[i] = static_cast<quint16>(0x0100 * i + i);
    modbus->SetSlaveAddress(7);
    modbus->WriteRegisters(5780, words);
    ASSERT_EQ(port->written.size(), 1);
    const QByteArray& frame = port->written[0];
    // 7 header bytes + 20 × 2 data bytes + 2 CRC bytes = 49.
    ASSERT_EQ(frame.size(), 49);
    // Unit 7, function 16, start 0x1694 = 5780, quantity 0x0014 = 20, byte count 0x28 = 40.
    EXPECT_EQ(frame.left(7), Hex("07101694001428"));
    // The last word, index 19, starts after the 7-byte header and 19 earlier words.
    EXPECT_EQ(frame.mid(7 + 2 * 19, 2), Hex("1313"));
    EXPECT_EQ(frame, WithModbusCrc(frame.left(47)));
    EXPECT_EQ(modbus->ExpectedLength(), 8);
}

TEST_F(ModbusTest, TooManyWordsAreRefusedBeforeSending) {
    // 128 words are over the limit, and the request must fail before anything is written or
    // counted as sent.
    const std::vector<quint16> words(128);
    try {
        modbus->WriteRegisters(0, words);
        FAIL() << "the request should have been refused";
    } catch (const EModbusCommError& e) {
        EXPECT_STREQ(e.what(), "CRC Tx computing: too many registers to send.");
    }
    EXPECT_TRUE(port->written.isEmpty());
    EXPECT_EQ(Counts().Tx, 0u);

    TCommFrame frame;
    // 999 + 2 CRC bytes would go past 1000, so AppendCRC throws; 998 + 2 fills the frame to
    // exactly 1000.
    frame.Length = 999;
    EXPECT_THROW(TModbusKomunikator::AppendCRC(frame), EModbusCommError);
    frame.Length = 998;
    TModbusKomunikator::AppendCRC(frame);
    EXPECT_EQ(frame.Length, 1000);
    EXPECT_TRUE(TModbusKomunikator::CheckCRC(frame));
}

TEST_F(ModbusTest, AcceptedReadReplyCarriesTheRequestedStart) {
    std::vector<std::pair<quint16, std::vector<quint16>>> answers;
    modbus->onReadAnswer = [&](quint16 start, std::span<const quint16> words) {
        answers.push_back({start, {words.begin(), words.end()}});
    };
    modbus->ReadRegisters(1000, 3);
    // The start is held until a reply arrives, so the client can be told which address the words
    // begin at.
    EXPECT_EQ(modbus->PendingReadAddress(), 1000);
    // The byte count says 2, but the words are counted from the length.
    port->Deliver(
        WithModbusCrc(Hex("010302"
                          "00D2"
                          "0001"
                          "FFFE")));

    // The 11-byte reply minus 5 bytes of header and CRC leaves 6 bytes, hence 3 words, whatever
    // its byte count claims.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].first, 1000);
    EXPECT_EQ(answers[0].second, (std::vector<quint16>{210, 1, 0xFFFE}));
    // -1 marks that no read is pending any more.
    EXPECT_EQ(modbus->PendingReadAddress(), -1);
    EXPECT_EQ(Counts().Rx, 1u);
    EXPECT_EQ(Counts().StatusText, "Connected - answer OK");
}

TEST_F(ModbusTest, CorruptedReplyIsACrcError) {
    modbus->ReadRegisters(400, 1);
    QByteArray reply = WithModbusCrc(Hex("01030200FF"));
    // Flipping one bit of the last CRC byte keeps the length right, so only the CRC check can
    // reject the frame.
    reply[reply.size() - 1] = static_cast<char>(reply.back() ^ 0x01);
    port->Deliver(reply);
    EXPECT_EQ(Counts().StatusText, "CRC error");
    EXPECT_EQ(Counts().Err, 1u);
    EXPECT_EQ(Counts().Rx, 0u);
    // A rejected reply leaves the read pending, so its start address is still 1000.
    EXPECT_EQ(modbus->PendingReadAddress(), 400);
    EXPECT_TRUE(modbus->delivered.empty());
}

TEST_F(ModbusTest, WriteRepliesReachTheRegisterHandOver) {
    modbus->WriteRegister(1010, 0x0F27);
    port->Deliver(WithModbusCrc(Hex("010603F20F27")));
    modbus->WriteRegisters(400, std::vector<quint16>(10, 0xFF));
    port->Deliver(WithModbusCrc(Hex("01100190000A")));

    ASSERT_EQ(modbus->delivered.size(), 2u);
    EXPECT_EQ(modbus->delivered[0].function, 6);
    EXPECT_EQ(modbus->delivered[0].address, 1010);
    EXPECT_EQ(modbus->delivered[0].words, std::vector<quint16>{0x0F27});
    EXPECT_EQ(modbus->delivered[1].function, 16);
    EXPECT_EQ(modbus->delivered[1].address, 400);
    // A function-16 reply echoes only start and quantity, so no words are handed over.
    EXPECT_TRUE(modbus->delivered[1].words.empty());
    EXPECT_EQ(Counts().Rx, 2u);
}

TEST_F(ModbusTest, RepliesNotAskedForAreRejectedWithAGoodCrc) {
    struct Case {
        const char* name;
        // Each case follows a single write, so a 6-byte body plus CRC has the 8-byte length that
        // write awaits.
        const char* body;  // 6 bytes, so that with the CRC it has a write reply's length
    };
    const Case cases[] = {
        {"read reply with no read pending", "010304AABBCC"},
        {"unknown function", "010403E80001"},
        {"exception bit set in a frame longer than an exception", "018603E80001"},
    };
    for (const Case& c : cases) {
        modbus->WriteRegister(1060, 1);
        port->Deliver(WithModbusCrc(Hex(c.body)));
        // Refusals raise Err but leave the status text unchanged.
        EXPECT_EQ(Counts().StatusText, "Connected - answer OK") << c.name;
    }
    EXPECT_EQ(Counts().Err, 3u);
    EXPECT_EQ(Counts().Rx, 0u);
    EXPECT_TRUE(modbus->delivered.empty());
}

// A write's reply must echo the request: a late reply to another write, of the same
// length and with a good CRC, is refused rather than taken for this one's.
TEST_F(ModbusTest, AWriteReplyThatDoesNotEchoTheRequestIsRefused) {
    struct Case {
        const char* name;
        std::function<void()> send;
        const char* reply;
    };
    const std::vector<quint16> block(100, 7);
    // 1060 is 0x0424; the cases change one echoed field at a time: 0x0425, value 3, start 0x01F4 =
    // 500, or quantity 0x0063 = 99 instead of 0x0064 = 100.
    const Case cases[] = {
        {"single: another address", [&] { modbus->WriteRegister(1060, 2); }, "010604250002"},
        {"single: another value", [&] { modbus->WriteRegister(1060, 2); }, "010604240003"},
        {"multiple: another start (block 500 for block 600)",
         [&] { modbus->WriteRegisters(600, std::span(block).first(100)); }, "011001F40064"},
        {"multiple: another quantity",
         [&] { modbus->WriteRegisters(600, std::span(block).first(100)); }, "011002580063"},
    };
    for (const Case& c : cases) {
        // Taken per case so each refusal is checked to add exactly one error.
        const quint32 errors = Counts().Err;
        c.send();
        port->Deliver(WithModbusCrc(Hex(c.reply)));
        EXPECT_EQ(Counts().Err, errors + 1) << c.name;
    }
    EXPECT_TRUE(modbus->delivered.empty());
    EXPECT_EQ(Counts().Rx, 0u);

    modbus->WriteRegisters(600, std::span(block).first(100));
    port->Deliver(WithModbusCrc(Hex("011002580064")));  // the echo itself is taken
    ASSERT_EQ(modbus->delivered.size(), 1u);
    EXPECT_EQ(modbus->delivered[0].address, 600);
}

// Only the slave asked may answer: another unit's reply, sound in every other way, is
// refused and counted, and leaves the request unanswered.
TEST_F(ModbusTest, AReplyFromAnotherUnitIsRefused) {
    struct Case {
        const char* name;
        std::function<void()> send;
        const char* reply;  // without its CRC
    };
    const Case cases[] = {
        {"read, unit 1", [&] { modbus->ReadRegisters(1000, 1); }, "0103020007"},
        {"read, unit 0", [&] { modbus->ReadRegisters(1000, 1); }, "0003020007"},
        {"write echo, unit 6", [&] { modbus->WriteRegister(1060, 2); }, "060604240002"},
    };
    // With slave 5 set, units 1, 0 and 6 are all strangers, so unit 0 is refused like any other
    // number.
    modbus->SetSlaveAddress(5);
    for (const Case& c : cases) {
        const quint32 errors = Counts().Err;
        c.send();
        port->Deliver(WithModbusCrc(Hex(c.reply)));
        EXPECT_EQ(Counts().Err, errors + 1) << c.name;
        EXPECT_EQ(Counts().StatusText, "Connected - answer OK") << c.name;
        // After the refusal the master is expected back in Idle, not awaiting.
        EXPECT_EQ(modbus->CurrentState(), TModbusKomunikator::State::Idle) << c.name;
    }
    EXPECT_TRUE(modbus->delivered.empty());
    EXPECT_EQ(Counts().Rx, 0u);

    modbus->ReadRegisters(1000, 1);
    // A reply from unit 5 with the same body is accepted, so the earlier refusals came from the
    // unit alone.
    port->Deliver(WithModbusCrc(Hex("0503020007")));
    ASSERT_EQ(modbus->delivered.size(), 1u);
    EXPECT_EQ(modbus->delivered[0].words, std::vector<quint16>{7});
}

// An exception reply is judged as soon as its five bytes are in, for every client: the
// request ends, counted as an error, and the status names the code and its meaning.
TEST_F(ModbusTest, AnExceptionReplyEndsTheRequestAndIsNamed) {
    struct Case {
        const char* body;  // without its CRC
        const char* status;
    };
    const Case cases[] = {
        {"018302", "Exception 2, illegal data address"},
        {"018606", "Exception 6, slave device busy"},
        {"01900B", "Exception 11, gateway target device failed to respond"},
        {"018307", "Exception 7, unknown exception"},
    };
    for (const Case& c : cases) {
        const quint32 errors = Counts().Err;
        // A 100-register read awaits 205 bytes, yet the 5-byte exception (unit, function | 0x80,
        // code, CRC) must end it early.
        modbus->ReadRegisters(6000, 100);
        port->Deliver(WithModbusCrc(Hex(c.body)));
        EXPECT_EQ(modbus->CurrentState(), TModbusKomunikator::State::Idle) << c.body;
        EXPECT_EQ(Counts().StatusText, c.status);
        EXPECT_EQ(Counts().Status, StatusException) << c.body;
        EXPECT_EQ(Counts().Err, errors + 1) << c.body;
        // Every delivered byte must be consumed by the exception, leaving nothing to spoil the
        // next reply.
        EXPECT_TRUE(port->input.isEmpty()) << c.body;
    }
    // Another unit's exception is no answer at all: refused, and nothing named.
    modbus->ReadRegisters(6000, 1);
    port->Deliver(WithModbusCrc(Hex("028302")));
    EXPECT_EQ(Counts().StatusText, "Connected - answer OK");
    // Four named exceptions plus the foreign unit's reply make five errors.
    EXPECT_EQ(Counts().Err, 5u);
    EXPECT_EQ(Counts().Rx, 0u);
}

TEST_F(ModbusTest, ANewReadReplacesAnUnansweredOne) {
    modbus->ReadRegisters(0, 1);
    modbus->ReadRegisters(2000, 1);
    port->Deliver(WithModbusCrc(Hex("0103020007")));
    ASSERT_EQ(modbus->delivered.size(), 1u);
    // The reply goes to the second read's start, 2000, not to the first one's.
    EXPECT_EQ(modbus->delivered[0].address, 2000);
}

// What the client is handed, and whether the request is still awaited after it,
// under the read cycle's rules and under rules that end a request at once.
TEST(ModbusReplyRules, EachClientChoosesHowARequestEnds) {
    struct Case {
        const char* name;
        ModbusReplyRules rules;
        QByteArray reply;  // to a write of one register
        std::optional<ModbusStatus> handed;
        bool stillAwaited;
    };
    // Read positionally as the second rule set; the cases show how its outcomes differ from the
    // default-constructed rules.
    const ModbusReplyRules endAtOnce{false, true};
    QByteArray corrupt = WithModbusCrc(Hex("010603F20001"));
    // Byte 7 is the last CRC byte of the 8-byte echo.
    corrupt[7] = char(corrupt[7] ^ 0x01);
    const QByteArray exception = WithModbusCrc(Hex("018606"));
    // One extra byte makes the reply 9 bytes, one more than a write awaits.
    const QByteArray overlong = WithModbusCrc(Hex("010603F20001")) + "!";
    const Case cases[] = {
        {"exception, read cycle's rules", {}, exception, ModbusStatus::Exception, false},
        {"exception, ends at once", endAtOnce, exception, ModbusStatus::Exception, false},
        {"corrupt, ends the request", {}, corrupt, ModbusStatus::CrcError, false},
        {"corrupt, a good copy may follow", endAtOnce, corrupt, ModbusStatus::CrcError, true},
        {"overlong, dropped and still awaited", {}, overlong, ModbusStatus::Overlong, true},
        {"overlong, fails at once", endAtOnce, overlong, ModbusStatus::Overlong, false},
        {"the echo", endAtOnce, WithModbusCrc(Hex("010603F20001")), ModbusStatus::Ok, false},
    };
    for (const Case& c : cases) {
        auto owned = std::make_unique<FakeSerialPort>();
        FakeSerialPort* port = owned.get();
        // A fresh master per case keeps one case's pending state and counters out of the next.
        ObservedModbus modbus(std::move(owned));
        modbus.SetReplyRules(c.rules);
        std::optional<ModbusReply> handed;
        modbus.onReply = [&](const ModbusReply& reply) { handed = reply; };
        modbus.Open();
        modbus.WriteRegister(1010, 1);
        port->Deliver(c.reply);
        // An empty optional means the client was handed nothing.
        EXPECT_EQ(handed ? std::optional(handed->Status) : std::nullopt, c.handed) << c.name;
        EXPECT_EQ(modbus.CurrentState() == TModbusKomunikator::State::Awaiting, c.stillAwaited)
            << c.name;
        if (c.handed == ModbusStatus::Exception) {
            // The code taken from the 018606 frame is 6.
            EXPECT_EQ(handed->ExceptionCode, 6) << c.name;
        }
    }
}

TEST(ModbusDeadline, ARequestIsOverdueOnlyOnceItsPatienceHasPassed) {
    std::chrono::milliseconds now{1000};
    // The injected clock lets the test move time by hand instead of sleeping.
    TModbusKomunikator modbus(std::make_unique<FakeSerialPort>(), [&] { return now; });
    modbus.Open();
    modbus.ReadRegisters(0, 1);
    EXPECT_FALSE(modbus.Overdue());  // no deadline set
    // The deadline is set at 1000 ms, so 1200 ms is still in time and 1201 ms is the first overdue
    // moment.
    modbus.SetDeadline(std::chrono::milliseconds(200));
    now += std::chrono::milliseconds(200);
    EXPECT_FALSE(modbus.Overdue());
    now += std::chrono::milliseconds(1);
    EXPECT_TRUE(modbus.Overdue());
    // A new request clears the deadline, so it must be set again for each request.
    modbus.ReadRegisters(0, 1);  // a new request starts without one
    EXPECT_FALSE(modbus.Overdue());
}

TEST(ModbusClosedLink, RequestsAreRefusedAndNothingChanges) {
    auto owned = std::make_unique<FakeSerialPort>();
    FakeSerialPort* port = owned.get();
    // Open is never called, so each request must be refused.
    TModbusKomunikator modbus(std::move(owned));
    EXPECT_THROW(modbus.ReadRegisters(0, 100), ECommError);
    EXPECT_THROW(modbus.WriteRegister(1010, 1), ECommError);
    // A refused read leaves no pending start behind.
    EXPECT_EQ(modbus.PendingReadAddress(), -1);
    EXPECT_TRUE(port->written.isEmpty());
}

}  // namespace
