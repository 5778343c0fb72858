// The firmware updater's engine on the in-memory port, against a scripted boot loader.
#include "updater/boot_loader_engine.h"
#include "tests/support/fake_gateway.h"
#include "tests/support/fake_serial_port.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace BootLoaderFrames;
using Engine = TBootLoaderEngine;

QByteArray Hex(const char* text) { return QByteArray::fromHex(text); }
// A boot loader request as it goes on the wire to slave 1.
QByteArray Wire(const ModbusRtu::Request& request) { return ModbusRtu::Frame(1, request); }

TEST(BootLoaderFrames, RequestsByteForByte) {
    EXPECT_EQ(Wire(ReadRequest()), Hex("010303E80078C598"));
    const QByteArray erase = Wire(EraseRequest());
    EXPECT_EQ(erase.left(9), Hex("0110056000010200 20"));
    EXPECT_EQ(erase, WithModbusCrc(Hex("011005600001020020")));
    EXPECT_EQ(Wire(ResetRequest()), WithModbusCrc(Hex("010603F211AA")));

    QByteArray image(300, 0);
    for (int i = 0; i < image.size(); ++i)
        image[i] = static_cast<char>(i);
    EXPECT_EQ(BlockCount(300), 2);
    EXPECT_EQ(BlockCount(216), 2);  // a full last block is followed by one of 0xFF
    EXPECT_EQ(BlockCount(1), 1);
    const QByteArray first = Wire(BlockRequest(0, image));
    const QByteArray second = Wire(BlockRequest(1, image));
    ASSERT_EQ(first.size(), 231);
    EXPECT_EQ(first.left(13), Hex("0110055F006FDE0000 0000012C"));
    EXPECT_EQ(first.mid(13, 216), image.left(216));
    EXPECT_EQ(second.mid(7, 6), Hex("00010000012C"));
    EXPECT_EQ(second.mid(13, 84), image.mid(216));
    EXPECT_EQ(second.mid(97, 132), QByteArray(132, char(0xFF)));
    EXPECT_EQ(second, WithModbusCrc(second.left(229)));
}

TEST(BootLoaderFrames, DeadlinesFollowTheLine) {
    auto engine = Engine(std::make_unique<FakeSerialPort>());
    engine.SetBaudRate(115200);
    EXPECT_EQ(engine.Patience(false).count(), 200 + 21);
    engine.SetBaudRate(9600);
    EXPECT_EQ(engine.Patience(false).count(), 200 + 249);  // a block takes 249 ms on the line
    EXPECT_EQ(engine.IdleInterval().count(), 500);
    engine.SetBaudRate(1200);
    EXPECT_EQ(engine.Patience(false).count(), 200 + 1992);
    EXPECT_EQ(engine.Patience(true).count(), 2000 + 2109);
    EXPECT_EQ(engine.IdleInterval().count(), 2400);
    engine.SetParity(TParity::Even);
    engine.SetStopBits(TStopBits::Two);
    EXPECT_EQ(engine.Patience(false).count(), 200 + 2390);  // twelve bits a character
}

TEST(BootLoaderFrames, ResultCodes) {
    struct Case {
        quint16 code;
        bool completed;
        const char* line;
    };
    const Case cases[] = {
        {0x1100, false, "Operation result: 0x1100 (no action)."},
        {0x1101, false, "Operation result: 0x1101 (CRC error)."},
        {0x1102, true, "Operation result: 0x1102 (programs are the same)."},
        {0x1103, true, "Operation result: 0x1103 (OK - reprogrammed)."},
        {0xFFFF, true, "Operation result: 0xFFFF (undefined result code)."},
        {0x00AB, true, "Operation result: 0x00AB (undefined result code)."},
    };
    for (const Case& c : cases) {
        const BootResult result = ResultOfCode(c.code);
        EXPECT_EQ(result.Completed, c.completed) << c.line;
        EXPECT_EQ(result.Headline,
                  c.completed ? "Firmware update completed." : "Firmware update failed.");
        EXPECT_EQ(result.ResultLine, c.line);
    }
}

// A boot loader played by the test: it answers the last request unless told otherwise.
class EngineTest : public ::testing::Test {
protected:
    EngineTest() {
        auto owned = std::make_unique<FakeSerialPort>();
        port = owned.get();
        engine = std::make_unique<Engine>(std::move(owned), [this] { return clock; });
        engine->SetPortName("/dev/ttyUSB0");
        engine->OnResult = [this](const Engine::Result& r) { results.push_back(r); };
        engine->OnAborted = [this](UpdateStage stage) {
            ++aborted;
            abortedAt = stage;
        };
    }

    QByteArray ReadReply() const {
        QByteArray body = Hex("0103F0");
        for (int i = 0; i < 120; ++i) {
            const quint16 value = i == 0 ? version : i == 11 ? bootResult : 0;
            body.append(char(value >> 8)).append(char(value & 0xFF));
        }
        return WithModbusCrc(body);
    }
    // The reply the boot loader gives to the last request, whole.
    QByteArray ReplyTo(const QByteArray& request) const {
        if (request.at(1) == 0x03) return ReadReply();
        return WithModbusCrc(request.left(6));  // a write's echo
    }
    // One tick, after the time it takes, with the boot loader's answer delivered first.
    void Tick(bool answer = true) {
        clock += engine->Interval().count();
        if (answer && port->written.size() > answered) {
            answered = port->written.size();
            const QByteArray request = port->written.back();
            if (request.at(1) == 0x10 && request.at(3) == 0x5F) blocks.push_back(request.mid(7, 2));
            if (request.at(1) == 0x06) version = nextVersion;
            if (answerOverride) {
                port->Deliver(answerOverride(request));
            } else {
                port->Deliver(ReplyTo(request));
            }
        }
        engine->Tick();
    }
    void Connect() {
        engine->Connect();
        Tick(false);  // the first read goes out
        Tick();       // and its reply comes in
    }
    template <typename Condition>
    bool TickUntil(Condition condition, int limit = 2000) {
        for (int i = 0; i < limit && !condition(); ++i)
            Tick();
        return condition();
    }

    qint64 clock = 1000;
    FakeSerialPort* port = nullptr;
    std::unique_ptr<Engine> engine;
    std::vector<Engine::Result> results;
    int aborted = 0;
    std::optional<UpdateStage> abortedAt;
    qsizetype answered = 0;
    quint16 version = 215;
    quint16 nextVersion = 216;
    quint16 bootResult = 0x1103;
    std::vector<QByteArray> blocks;  // the block numbers sent, as on the wire
    std::function<QByteArray(const QByteArray&)> answerOverride;
};

TEST_F(EngineTest, ConnectedItReadsTheVersion) {
    Connect();
    EXPECT_EQ(port->written.front(), Hex("010303E80078C598"));
    EXPECT_EQ(engine->Shown().VersionLine, "Gateway FW version: V2.15");
    EXPECT_EQ(engine->Shown().LinkStatus, Engine::Status::Valid);
    EXPECT_EQ(Engine::StatusText(engine->Shown().LinkStatus), "Communication OK");
    EXPECT_EQ(port->userBaudRate, 115200u);
    EXPECT_EQ(port->dataBits, TDataBits::Eight);
}

TEST_F(EngineTest, AnImageIsProgrammedAndTheResultReported) {
    QByteArray image(1000, 'x');
    engine->SetImage(image, "gateway.bin");
    Connect();
    engine->StartProgramming();
    EXPECT_EQ(engine->Shown().ProgressText, "Clearing memory...");
    EXPECT_EQ(engine->Shown().ProgressMaximum, 5);
    EXPECT_TRUE(engine->Shown().CancelEnabled);
    EXPECT_FALSE(engine->Shown().OpenFileEnabled);
    ASSERT_TRUE(TickUntil([&] { return !results.empty(); }));
    EXPECT_EQ(blocks, (std::vector<QByteArray>{Hex("0000"), Hex("0001"), Hex("0002"), Hex("0003"),
                                               Hex("0004")}));
    EXPECT_TRUE(results[0].Completed);
    EXPECT_EQ(results[0].Text,
              "Firmware update completed.\r\nOperation result: 0x1103 (OK - "
              "reprogrammed).\r\nActual firmware version is V2.16 (was V2.15).");
    EXPECT_TRUE(engine->Shown().ProgressText.startsWith("Firmware update completed. ("));
    EXPECT_TRUE(engine->Shown().ProgressText.endsWith(" s)"));
    EXPECT_EQ(engine->Shown().SizeText, "(1000 of 1000 Bytes)");
    EXPECT_FALSE(engine->Shown().Programming);
    TickUntil([&] { return engine->Interval() == engine->IdleInterval(); }, 5);
    EXPECT_EQ(engine->Interval(), engine->IdleInterval());
}

TEST_F(EngineTest, FailedResultsComeInAnErrorBox) {
    bootResult = 0x1101;
    engine->SetImage(QByteArray(10, 'x'), "bad.bin");
    Connect();
    engine->StartProgramming();
    ASSERT_TRUE(TickUntil([&] { return !results.empty(); }));
    EXPECT_FALSE(results[0].Completed);
    EXPECT_TRUE(results[0].Text.startsWith(
        "Firmware update failed.\r\nOperation result: 0x1101 (CRC error).\r\n"));
}

// A block whose reply is corrupt goes again after its deadline, and the progress
// does not move; a reply longer than awaited fails at once.
TEST_F(EngineTest, BlocksTheGatewayDidNotTakeGoAgain) {
    engine->SetImage(QByteArray(1000, 'x'), "gateway.bin");
    Connect();
    engine->StartProgramming();
    ASSERT_TRUE(TickUntil([&] { return blocks.size() == 2; }));
    const int outstanding = engine->BlockNumber() - 1;  // sent, its reply not yet delivered
    const int progress = engine->Shown().ProgressValue;
    const qint64 sent = clock;
    answerOverride = [&](const QByteArray& request) {
        QByteArray reply = ReplyTo(request);
        reply[reply.size() - 1] = char(reply.back() ^ 0x55);
        return reply;
    };
    Tick();  // answered with a bad CRC: nothing moves until the deadline
    answerOverride = nullptr;
    EXPECT_EQ(engine->BlockNumber(), outstanding + 1);
    EXPECT_EQ(engine->Shown().ProgressValue, progress);
    ASSERT_TRUE(TickUntil([&] { return blocks.size() == 4; }));
    EXPECT_EQ(blocks[2], blocks[3]);  // the same block again
    EXPECT_EQ(blocks[3],
              QByteArray::fromHex(QByteArray::number(outstanding, 16).rightJustified(4, '0')));
    EXPECT_GT(clock - sent, engine->Patience(false).count());

    answerOverride = [&](const QByteArray& request) { return ReplyTo(request) + "!"; };
    Tick();  // one byte too many: failed at once, and sent again in the same tick
    answerOverride = nullptr;
    Tick();
    EXPECT_EQ(blocks.back(), blocks[blocks.size() - 2]);
    ASSERT_TRUE(TickUntil([&] { return !results.empty(); }));
    EXPECT_TRUE(results[0].Completed);
}

TEST_F(EngineTest, SixIdleFailuresCloseThePort) {
    Connect();
    answerOverride = [](const QByteArray&) { return QByteArray(); };
    for (int i = 0; i < 200 && port->IsOpen(); ++i)
        Tick();
    EXPECT_FALSE(port->IsOpen());
    EXPECT_EQ(engine->Failures(), 6);
    Tick();
    EXPECT_EQ(Engine::StatusText(engine->Shown().LinkStatus), "Communication error - disconnected");
    EXPECT_FALSE(engine->Shown().Connected);
}

TEST_F(EngineTest, ACancelRightAfterTheEraseSendsNoBlock) {
    engine->SetImage(QByteArray(500, 'x'), "gateway.bin");
    Connect();
    engine->StartProgramming();
    Tick();  // the read in flight is answered, and the erase goes out
    ASSERT_EQ(port->written.back(), Wire(EraseRequest()));
    engine->ResetProgramming();
    for (int i = 0; i < 20; ++i)
        Tick();
    EXPECT_TRUE(blocks.empty());
    EXPECT_EQ(engine->CurrentStep(), Engine::Step::Read);
    EXPECT_FALSE(engine->Shown().ProgressVisible);
    EXPECT_TRUE(engine->Shown().OpenFileEnabled);
}

TEST_F(EngineTest, ClearingConnectedDuringTheTransferAborts) {
    engine->SetImage(QByteArray(2000, 'x'), "gateway.bin");
    Connect();
    engine->StartProgramming();
    ASSERT_TRUE(TickUntil([&] { return blocks.size() == 3; }));
    engine->Disconnect();
    EXPECT_FALSE(port->IsOpen());
    EXPECT_EQ(aborted, 1);
    EXPECT_EQ(abortedAt, UpdateStage::Transferring);
    EXPECT_FALSE(engine->Shown().Programming);
    EXPECT_FALSE(engine->Shown().ProgressVisible);
    Tick();
    EXPECT_EQ(Engine::StatusText(engine->Shown().LinkStatus), "Disconnected");
}

// An abort tells how far the update came: before the erase the firmware is whole;
// after the last block only the boot loader's verdict is missing.
TEST_F(EngineTest, AnAbortTellsHowFarTheUpdateCame) {
    engine->SetImage(QByteArray(500, 'x'), "gateway.bin");
    Connect();
    engine->StartProgramming();
    engine->Disconnect();
    EXPECT_EQ(abortedAt, UpdateStage::NotErased);

    Connect();
    engine->StartProgramming();
    ASSERT_TRUE(TickUntil([&] { return engine->Shown().ProgressText == "Rebooting..."; }));
    engine->Disconnect();
    EXPECT_EQ(aborted, 2);
    EXPECT_EQ(abortedAt, UpdateStage::Transferred);
}

// A reply caught in part (five bytes first, as an exception reply would be) is
// judged whole once the rest is in, not lost.
TEST_F(EngineTest, AReplyCaughtInPartIsJudgedWhole) {
    engine->SetImage(QByteArray(1000, 'x'), "gateway.bin");
    Connect();
    engine->StartProgramming();
    ASSERT_TRUE(TickUntil([&] { return blocks.size() == 2; }));
    const int sent = engine->BlockNumber();
    QByteArray rest;
    answerOverride = [&](const QByteArray& request) {
        const QByteArray reply = ReplyTo(request);
        rest = reply.mid(5);
        return reply.left(5);
    };
    Tick();
    answerOverride = nullptr;
    port->Deliver(rest);
    engine->Tick();
    EXPECT_EQ(engine->BlockNumber(), sent + 1);  // taken: the next block went out
    EXPECT_EQ(blocks.back(), Hex("0002"));
}

// The adapter pulled out while programming: the port closes as after six
// failures, and the programming is aborted.
TEST_F(EngineTest, ALostPortAbortsTheProgramming) {
    engine->SetImage(QByteArray(2000, 'x'), "gateway.bin");
    Connect();
    engine->StartProgramming();
    ASSERT_TRUE(TickUntil([&] { return blocks.size() == 2; }));
    port->Lose("Input/output error");
    EXPECT_FALSE(port->IsOpen());
    EXPECT_EQ(aborted, 1);
    EXPECT_FALSE(engine->Shown().Programming);
    Tick();
    EXPECT_EQ(Engine::StatusText(engine->Shown().LinkStatus), "Communication error - disconnected");
}

TEST_F(EngineTest, ABusyGatewayShortensTheNextTick) {
    Connect();
    answerOverride = [](const QByteArray& request) {
        return WithModbusCrc(QByteArray(1, request.at(0)) + char(0x83) + char(0x06));
    };
    Tick();
    EXPECT_EQ(Engine::StatusText(engine->Shown().LinkStatus), "Slave busy");
    EXPECT_EQ(engine->Interval().count(), 50);
}

}  // namespace
