#include "gateway/gwy_komunikator.h"
#include "channels/rx_sensor.h"
#include "channels/sensor_list.h"
#include "channels/tx_sensor.h"
#include "gateway/read_table.h"
#include "tests/support/fake_gateway.h"
#include "tests/support/observed_links.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;

namespace {

using Request = FakeGateway::Request;

// The communicator on the in-memory port, connected, with its 80 records and a
// gateway that answers when told. Ticks are given by hand.
class CycleTest : public ::testing::Test {
protected:
    CycleTest()
        : rx(TSensorList::MakeChannels<TRxEnOcSensor>()),
          tx(TSensorList::MakeChannels<TTxEnOcSensor>()) {
        auto owned = std::make_unique<FakeSerialPort>();
        port = owned.get();
        gateway = std::make_unique<FakeGateway>(*port);
        link = std::make_unique<ObservedGateway>(std::move(owned));
        link->RxList = rx.get();
        link->TxList = tx.get();
        // Every position free, both change stacks empty.
        for (int n = 0; n < 40; ++n) {
            for (int k = 0; k < 4; ++k)
                gateway->registers[400 + 10 * n + k] = 0xFF;
            gateway->registers[10 * n + 9] = 255;
        }
        gateway->registers[900] = gateway->registers[960] = 255;
        link->Connect();
    }

    // One tick and, when asked, the gateway's answer.
    Request Tick(bool answer = true) {
        const int before = static_cast<int>(port->written.size());
        link->TimerTick();
        if (static_cast<int>(port->written.size()) == before) return {};
        const Request r = gateway->LastRequest();
        if (answer) gateway->Answer();
        return r;
    }

    void Run(int ticks) {
        for (int i = 0; i < ticks; ++i)
            Tick();
    }

    std::unique_ptr<TSensorList> rx;
    std::unique_ptr<TSensorList> tx;
    FakeSerialPort* port;
    std::unique_ptr<FakeGateway> gateway;
    std::unique_ptr<ObservedGateway> link;
};

TEST_F(CycleTest, InitialReadThenCyclicReadInOrder) {
    for (const auto& entry : ReadTable::InitialRead) {
        const Request r = Tick();
        EXPECT_EQ(r.start, entry.Start);
        EXPECT_EQ(r.count, entry.Count);
    }
    EXPECT_EQ(link->State(), TGWYKomunikator::CyclicRead);
    const Request r22 = Tick();
    EXPECT_EQ(r22.start, 0);  // the 22nd request
    EXPECT_EQ(r22.count, 100);
    const int expected[] = {2000, 900, 1000, 100, 2100, 900, 1000, 200,
                            2200, 900, 1000, 300, 2300, 900, 1000, 0};
    for (int start : expected)
        EXPECT_EQ(Tick().start, start);
    EXPECT_EQ(port->written.first(),
              QByteArray::fromHex("010303E80064") + port->written.first().right(2));
    EXPECT_EQ(link->Counts().Err, 0u);
}

TEST_F(CycleTest, ChangeStackIsReadUntilEmpty) {
    Run(21 + 2);  // initial read, then (0) and (2000)
    gateway->registers[900] = 5;
    EXPECT_EQ(Tick().start, 900);
    EXPECT_EQ(Tick().start, 900);  // still an entry: read it again
    gateway->registers[900] = 255;
    EXPECT_EQ(Tick().start, 900);
    EXPECT_EQ(Tick().start, 1000);
    EXPECT_EQ(gateway->LastRequest().count, 70);
}

TEST_F(CycleTest, OlderOfTwoReportedTelegramsGoesFirst) {
    Run(21);
    QStringList order;
    rx->GetSensor(3)->IDNumber = "01-02-03-04";
    rx->GetSensor(3)->Free = false;
    rx->GetSensor(3)->OnTelegram = [&](TCustomSensor&) { order << "rx"; };
    tx->GetSensor(6)->Free = false;
    tx->GetSensor(6)->OnTelegram = [&](TCustomSensor&) { order << "tx"; };
    auto& r = gateway->registers;
    r[900] = 3;
    r[911] = 0x04, r[912] = 0x03, r[913] = 0x02, r[914] = 0x01;
    r[919] = 30;  // received 300 ms ago
    r[960] = 6;
    r[961] = 0x3C;
    r[981] = 50;  // sent 500 ms ago: the older one
    Run(3);       // (0), (2000), then the change block
    EXPECT_EQ(order, (QStringList{"tx", "rx"}));
}

TEST_F(CycleTest, SaveDuringTheCycleAndBack) {
    Run(21 + 6);
    ASSERT_EQ(link->State(), TGWYKomunikator::CyclicRead);
    ASSERT_EQ(link->Step(), 6);
    std::vector<std::pair<QString, int>> reports;
    link->AddProgressHandler(
        [&](const TMessage& job, int percent) {
            reports.push_back({job.Text, percent});
        },
        this);
    auto* record = rx->Get<TRxEnOcSensor>(12);
    record->SetIDNumber("01-8A-2B-3C");
    record->SetDeviceType("A5-02-05");
    link->SaveRxChannel(*record);
    EXPECT_EQ(link->State(), TGWYKomunikator::WriteJobs);

    const Request write = Tick();
    EXPECT_EQ(write.function, 16);
    EXPECT_EQ(write.start, 520);
    EXPECT_EQ(write.count, 10);
    EXPECT_EQ(link->Interval(), 500ms);
    EXPECT_EQ(gateway->registers[520], 0x3C);
    EXPECT_EQ(gateway->registers[524], 0xA5);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], std::make_pair(QStringLiteral("Rx channel 12 saved."), 100));
    EXPECT_EQ(link->State(), TGWYKomunikator::CyclicRead);
    EXPECT_EQ(link->Step(), 0);
    EXPECT_EQ(Tick().start, 0);
    EXPECT_EQ(link->Interval(), 100ms);
}

TEST_F(CycleTest, RewriteReadsEachBlockBackReportsItThenReadsEverything) {
    Run(30);
    std::vector<std::pair<QString, int>> reports;
    link->AddProgressHandler(
        [&](const TMessage& job, int percent) {
            reports.push_back({job.Text, percent});
        },
        this);
    tx->Get<TTxEnOcSensor>(39)->SetIDNumber("01-8A-2B-3C");
    link->RewriteTxChannels(*tx);
    for (int k = 0; k < 8; ++k) {
        const Request write = Tick();
        EXPECT_EQ(write.function, 16);
        EXPECT_EQ(write.start, 5000 + 100 * k);
        EXPECT_EQ(write.count, 100);
        EXPECT_EQ(link->Interval(), 2000ms);  // the gateway's time for storing the block
        EXPECT_EQ(reports.size(), static_cast<size_t>(k));
        const Request readBack = Tick();
        EXPECT_EQ(readBack.function, 3);
        EXPECT_EQ(readBack.start, 5000 + 100 * k);
        EXPECT_EQ(readBack.count, 100);
        EXPECT_EQ(link->Interval(), 100ms);
    }
    const int percents[] = {12, 25, 37, 50, 62, 75, 87, 100};
    ASSERT_EQ(reports.size(), 8u);
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(reports[k].second, percents[k]);
        EXPECT_EQ(reports[k].first,
                  QStringLiteral("Tx channels %1 to %2 rewritten.").arg(5 * k).arg(5 * k + 4));
    }
    EXPECT_EQ(gateway->registers[5780], 0x3C);
    EXPECT_EQ(link->State(), TGWYKomunikator::InitialRead);
    EXPECT_EQ(Tick().start, 1000);
}

// A block the gateway does not show back as written is written again; after three
// tries its channels are named, and no report claims the whole rewrite.
TEST_F(CycleTest, RewriteBlockShownBackWronglyIsWrittenAgainThenNamed) {
    Run(30);
    std::vector<int> percents;
    link->AddProgressHandler([&](const TMessage&, int percent) { percents.push_back(percent); },
                             this);
    QStringList unconfirmed;
    link->SetUnconfirmedHandler([&](const QString& message) { unconfirmed << message; });
    tx->Get<TTxEnOcSensor>(7)->SetIDNumber("01-8A-2B-3C");
    link->RewriteTxChannels(*tx);
    Run(2);  // block 0, written and confirmed
    // Block 1 is acknowledged, but the gateway keeps another word: twice, then it takes it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(Tick().function, 16);
        gateway->registers[5140] = 0xBEEF;
        EXPECT_EQ(Tick().function, 3);
    }
    EXPECT_EQ(Tick().start, 5100);
    EXPECT_EQ(Tick().start, 5100);
    EXPECT_EQ(percents, (std::vector<int>{12, 25}));
    // Block 2 is never kept: three writes, three reads, then the next block.
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_EQ(Tick().start, 5200);
        gateway->registers[5200] = 0xBEEF;
        EXPECT_EQ(Tick().function, 3);
    }
    EXPECT_EQ(Tick().start, 5300);
    Run(1 + 2 * 4);
    EXPECT_EQ(percents, (std::vector<int>{12, 25, 37, 50, 62, 75, 87}));
    EXPECT_EQ(unconfirmed, QStringList{"The gateway did not confirm Tx channels 10 to 14."});
    EXPECT_EQ(link->State(), TGWYKomunikator::InitialRead);
}

// A whole-configuration read takes a block when two reads of it agree.
TEST_F(CycleTest, ConfirmingTheConfigurationReadsUntilTwoReadsAgree) {
    Run(21);
    QStringList unconfirmed;
    link->SetUnconfirmedHandler([&](const QString& message) { unconfirmed << message; });
    link->ConfirmConfiguration(true, true);
    EXPECT_EQ(Tick().start, 400);  // as the first full read saw it: taken
    gateway->registers[500] = 0x11;
    EXPECT_EQ(Tick().start, 500);  // differs from the first read
    EXPECT_EQ(Tick().start, 500);  // agrees with the second: taken
    EXPECT_EQ(rx->Get<TRxEnOcSensor>(10)->IdParts[0], 0x11);
    for (const int start : {600, 700, 5000, 5100, 5200, 5300, 5400, 5500, 5600}) {
        if (start != 5600) {
            EXPECT_EQ(Tick().start, start);
            continue;
        }
        for (int read = 0; read < 2; ++read) {  // changes at every read: given up after three
            gateway->registers[5600] = static_cast<quint16>(read + 1);
            EXPECT_EQ(Tick().start, 5600);
        }
    }
    EXPECT_EQ(Tick().start, 5700);
    EXPECT_EQ(unconfirmed, QStringList{"The gateway did not confirm Tx channels 30 to 34."});
    EXPECT_EQ(link->State(), TGWYKomunikator::CyclicRead);
}

TEST_F(CycleTest, JobsAddedDuringARunCountAgainstTheNewTotal) {
    Run(25);
    std::vector<int> percents;
    link->AddProgressHandler([&](const TMessage&, int percent) { percents.push_back(percent); },
                             this);
    link->SendData(2, 1060);
    link->SendData(1, 1005);
    Tick();
    link->SendData(5, 1001);
    Run(2);
    EXPECT_EQ(percents, (std::vector<int>{50, 66, 100}));
    EXPECT_EQ(gateway->registers[1060], 2);
    EXPECT_EQ(gateway->registers[1001], 5);
}

TEST_F(CycleTest, AFailingProgressHandlerDoesNotStopTheJobs) {
    Run(21);
    QStringList calls;
    link->AddProgressHandler(
        [&](const TMessage&, int) {
            calls << "a";
            throw std::runtime_error("x");
        },
        this);
    link->RemoveRxChannel(39);
    link->RemoveRxChannel(38);
    EXPECT_EQ(Tick().start, 1010);
    EXPECT_EQ(gateway->registers[1010], 0x0F27);
    EXPECT_EQ(Tick().start, 1010);
    EXPECT_EQ(gateway->registers[1010], 0x0F26);
    EXPECT_EQ(calls, (QStringList{"a", "a"}));
}

// Each owner's handler is told once per job, in the order registered, and one that
// fails keeps none of the others untold.
TEST_F(CycleTest, EveryProgressHandlerIsToldAndAFailingOneStopsNoOther) {
    Run(21);
    QStringList calls;
    const int dialog = 0;
    const int view = 0;
    link->AddProgressHandler(
        [&](const TMessage&, int) {
            calls << "dialog";
            throw std::runtime_error("x");
        },
        &dialog);
    link->AddProgressHandler(
        [&](const TMessage& job, int percent) {
            calls << QStringLiteral("view %1 %2").arg(job.Address).arg(percent);
        },
        &view);
    link->AddProgressHandler([&](const TMessage&, int) { calls << "view again"; }, &view);
    link->SendData(2, 1060);
    link->SendData(1, 1005);
    EXPECT_EQ(link->SavedState(), TGWYKomunikator::CyclicRead);
    Tick();
    EXPECT_EQ(link->JobsDone(), 1);
    EXPECT_EQ(link->JobsReported(), 1);
    Tick();
    EXPECT_EQ(calls, (QStringList{"dialog", "view 1060 50", "dialog", "view 1005 100"}));
    EXPECT_EQ(link->JobsDone(), 0);
    EXPECT_EQ(link->State(), TGWYKomunikator::CyclicRead);
}

// The words of a read are told above the communicator before the records take them.
TEST_F(CycleTest, ReadWordsAreToldBeforeTheRecordsTakeThem) {
    auto& r = gateway->registers;
    r[400] = 0x3C, r[401] = 0x2B, r[402] = 0x8A, r[403] = 0x01;
    QString before;
    link->onReadAnswer = [&](quint16 start, std::span<const quint16> words) {
        if (start == 400 && words[0] == 0x3C) before = rx->GetSensor(0)->IDNumber;
    };
    Run(2);  // the service block, then the first Rx ID block
    EXPECT_EQ(before, "FF-FF-FF-FF");
    EXPECT_EQ(rx->GetSensor(0)->IDNumber, "01-8A-2B-3C");
}

TEST_F(CycleTest, UnansweredRequestCostsASlowTickAndARestThenIsSentAgain) {
    Run(21);
    const Request first = Tick(false);
    EXPECT_EQ(first.start, 0);
    EXPECT_TRUE(link->Awaiting());
    EXPECT_EQ(Tick().start, -1);  // nothing sent in the slow tick
    EXPECT_TRUE(link->Slowed());
    EXPECT_EQ(link->Interval(), 500ms);
    EXPECT_EQ(Tick().start, -1);  // given up: the line rests as long as the reply was awaited
    EXPECT_TRUE(link->Resting());
    EXPECT_EQ(link->Interval(), 600ms);
    EXPECT_EQ(link->Counts().StatusText, "Timeout");
    EXPECT_EQ(link->Counts().Err, 1u);
    EXPECT_EQ(port->written.size(), 22);
    const Request again = Tick();
    EXPECT_EQ(again.start, 0);
    EXPECT_EQ(link->Counts().StatusText, "Connected - answer OK");
    EXPECT_EQ(link->Interval(), 100ms);
    EXPECT_EQ(Tick().start, 2000);
}

// A reply that comes after its request was given up belongs to no request: taken for
// the resend's, every block after it would be read one request late.
TEST_F(CycleTest, ReplyDuringTheRestIsDropped) {
    Run(21);
    Tick(false);
    Tick();  // the slow tick
    Tick();  // given up
    const quint32 replies = link->Counts().Rx;
    gateway->registers[5] = 0x1234;
    gateway->Answer();  // the late reply to (0, 100)
    EXPECT_EQ(link->Counts().Rx, replies);
    EXPECT_EQ(link->Step(), 0);
    EXPECT_EQ(Tick().start, 0);  // asked again, and answered now
    EXPECT_EQ(Tick().start, 2000);
}

TEST_F(CycleTest, ReplyTimeoutSetsTheSlowTickAndTheRest) {
    link->SetReplyTimeout(1500ms);
    Run(21);
    Tick(false);
    Tick();
    EXPECT_EQ(link->Interval(), 1400ms);  // the rest of the reply time after the first tick
    Tick();
    EXPECT_TRUE(link->Resting());
    EXPECT_EQ(link->Interval(), 1500ms);
    link->SetReplyTimeout(50ms);  // shorter than a tick: given up at the first
    Tick(false);
    Tick(false);
    EXPECT_TRUE(link->Resting());
    EXPECT_EQ(link->Interval(), 50ms);
}

// A whole reply that is refused, or an exception, leaves nothing on its way: one slow
// tick, then the same request again, whatever the reply time.
TEST_F(CycleTest, RefusedOrExceptionReplyCostsOneSlowTickOnly) {
    struct Case {
        const char* name;
        std::function<QByteArray()> reply;
        const char* status;
    };
    const Case cases[] = {
        {"corrupt",
         [&] {
             QByteArray reply = gateway->Reply();
             reply[3] = static_cast<char>(reply[3] ^ 0x5A);
             return reply;
         },
         "CRC error"},
        {"busy", [] { return WithModbusCrc(QByteArray::fromHex("018306")); },
         "Exception 6, slave device busy"},
    };
    link->SetReplyTimeout(1500ms);
    Run(21);
    EXPECT_EQ(Tick(false).start, 0);
    for (const Case& c : cases) {
        port->Deliver(c.reply());
        EXPECT_EQ(link->Counts().StatusText, c.status) << c.name;
        EXPECT_EQ(Tick().start, -1) << c.name;
        EXPECT_EQ(link->Interval(), 500ms) << c.name;
        EXPECT_EQ(Tick(false).start, 0) << c.name;
    }
    EXPECT_EQ(link->Counts().Err, 2u);  // the refused replies, and no timeout besides
    gateway->Answer();
    EXPECT_EQ(Tick().start, 2000);
}

TEST_F(CycleTest, LateReplyDuringTheSlowTickIsAccepted) {
    Run(21);
    Tick(false);
    Tick();  // the slow tick
    gateway->Answer();
    EXPECT_FALSE(link->Slowed());
    EXPECT_EQ(link->Interval(), 100ms);
    EXPECT_EQ(Tick().start, 2000);
}

TEST_F(CycleTest, AReplyOfTheWrongFunctionIsNoReply) {
    Run(21);
    link->TimerTick();  // asks (0, 100)
    // A well-formed function-6 reply of the awaited length: it echoes no write that was
    // asked for, so the link refuses it, and it is no read reply either.
    const quint32 errors = link->Counts().Err;
    port->Deliver(WithModbusCrc(QByteArray::fromHex("0106") + QByteArray(201, 0)));
    EXPECT_EQ(link->Counts().Rx, 21u);
    EXPECT_EQ(link->Counts().Err, errors + 1);
    EXPECT_TRUE(link->Awaiting());
    EXPECT_EQ(link->Step(), 0);
}

TEST_F(CycleTest, ErrorsWhileSendingReachTheOwner) {
    Run(21);
    QStringList errors;
    link->SetErrorHandler([&](const QString& message) { errors << message; });
    port->writeFailure = "Resource temporarily unavailable";
    link->TimerTick();
    EXPECT_EQ(errors, QStringList{"Resource temporarily unavailable"});
    EXPECT_FALSE(link->Awaiting());
    EXPECT_EQ(link->Step(), 0);
}

TEST_F(CycleTest, LostLineClosesTheLinkAndTellsTheOwner) {
    Run(22);
    QString lost;
    link->onLineLost = [&](const QString& reason) { lost = reason; };
    port->Lose("Input/output error");
    EXPECT_EQ(lost, "Input/output error");
    EXPECT_FALSE(link->Active());
    EXPECT_FALSE(link->TimerActive());
    EXPECT_EQ(link->Counts().StatusText, "Disconnected - communication error");
}

TEST_F(CycleTest, RecordsReportOneChangePerGroupOfBlocks) {
    int changes = 0;
    for (int n = 0; n < 40; ++n)
        rx->GetSensor(n)->OnChange = [&](TCustomSensor&) { ++changes; };
    Run(21);
    EXPECT_EQ(changes, 40);  // once, after the last RAW block of the initial read
    Run(2);                  // (0) and (2000)
    EXPECT_EQ(changes, 80);
    link->Disconnect();
    EXPECT_FALSE(link->TimerActive());
}

TEST(GatewayCommunicator, Speeds) {
    TGWYKomunikator link(std::make_unique<FakeSerialPort>());
    EXPECT_EQ(link.GetBaudRate(), 115200u);
    EXPECT_EQ(link.BaseInterval(), 100ms);
    EXPECT_EQ(link.GetSettings().UserBaudRate, 115200u);
    link.SetBitRate(9600);
    EXPECT_EQ(link.BaseInterval(), 300ms);
    link.SetBitRate(1200);
    EXPECT_EQ(link.BaseInterval(), 2400ms);
    EXPECT_EQ(link.Interval(), 2400ms);
    link.SetBitRate(19200);
    EXPECT_EQ(link.BaseInterval(), 150ms);
    link.SetBitRate(0);  // no speed at all: nothing changes
    EXPECT_EQ(link.GetBaudRate(), 19200u);

    link.SetParity(TParity::Even);
    link.SetStopBits(TStopBits::Two);
    EXPECT_EQ(link.GetSettings().Parity, TParity::Even);
    EXPECT_EQ(link.GetSettings().Stopbits, TStopBits::Two);
}

// The PC port's settings by their positions in the lists of port 0; a position the
// lists lack changes nothing.
TEST(GatewayCommunicator, PortSettingsByPosition) {
    TGWYKomunikator link(std::make_unique<FakeSerialPort>());
    EXPECT_EQ(link.BaudIndex(), 13);
    struct Case {
        int position;
        quint32 bitsPerSecond;
        std::chrono::milliseconds interval;
    };
    const Case cases[] = {{5, 9600, 300ms},
                          {0, 1200, 2400ms},
                          {16, 1200, 2400ms},
                          {-1, 1200, 2400ms},
                          {13, 115200, 100ms}};
    for (const Case& c : cases) {
        link.SetBaudIndex(c.position);
        EXPECT_EQ(link.GetBaudRate(), c.bitsPerSecond) << c.position;
        EXPECT_EQ(link.BaseInterval(), c.interval) << c.position;
    }
    link.SetParityIndex(2);
    link.SetParityIndex(3);
    link.SetStopbitsIndex(1);
    link.SetStopbitsIndex(2);
    EXPECT_EQ(link.GetSettings().Parity, TParity::Even);
    EXPECT_EQ(link.GetSettings().Stopbits, TStopBits::Two);
    EXPECT_EQ(link.ParityIndex(), 2);
    EXPECT_EQ(link.StopbitsIndex(), 1);
}

TEST(GatewayCommunicator, ChoiceListsOfEachPort) {
    auto list = [](void (*fill)(QStringList&, int), int port) {
        QStringList filled{"kept"};
        fill(filled, port);
        return filled;
    };
    EXPECT_EQ(list(&TGWYKomunikator::AddressList, 2), (QStringList{"kept", "1"}));
    EXPECT_EQ(list(&TGWYKomunikator::AddressList, 1).last(), "247");
    EXPECT_EQ(list(&TGWYKomunikator::BaudRateList, 0)[1], "1.2 kBd");
    EXPECT_EQ(list(&TGWYKomunikator::StopbitsList, 3), QStringList{"kept"});
    EXPECT_EQ(TGWYKomunikator::IndexOfBaudRate(96), 5);
    EXPECT_EQ(TGWYKomunikator::BaudRateOfIndex(15), 2304);
}

TEST(GatewayCommunicator, ClosedPort) {
    auto owned = std::make_unique<FakeSerialPort>();
    FakeSerialPort* port = owned.get();
    TGWYKomunikator link(std::move(owned));
    EXPECT_THROW(link.SendData(1, 1060), ECommError);
    EXPECT_TRUE(link.Jobs().empty());
    link.RemoveRxChannel(3);  // queued all the same; the next connect drops it
    EXPECT_EQ(link.Jobs().size(), 1u);
    link.TimerTick();
    EXPECT_FALSE(link.TimerActive());
    EXPECT_TRUE(port->written.isEmpty());
    link.Connect();
    EXPECT_TRUE(link.Jobs().empty());
    EXPECT_EQ(link.State(), TGWYKomunikator::InitialRead);
}

}  // namespace
