#include "gateway/gwy_komunikator.h"
#include "channels/rx_sensor.h"
#include "channels/sensor_list.h"
#include "channels/tx_sensor.h"
#include "gateway/read_table.h"
#include "tests/support/fake_gateway.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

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
        link = std::make_unique<TGWYKomunikator>(std::move(owned));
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
    std::unique_ptr<TGWYKomunikator> link;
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

TEST_F(CycleTest, RewriteReportsEachBlockThenReadsEverything) {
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
        const Request r = Tick();
        EXPECT_EQ(r.start, 5000 + 100 * k);
        EXPECT_EQ(r.count, 100);
        EXPECT_EQ(link->Interval(), 2000ms);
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

TEST_F(CycleTest, ProgressGoesToEveryHandlerOnceAndSurvivesAFailingOne) {
    Run(21);
    QStringList calls;
    const int ownerA = 0, ownerB = 0;
    link->AddProgressHandler(
        [&](const TMessage&, int) {
            calls << "a";
            throw std::runtime_error("x");
        },
        &ownerA);
    link->AddProgressHandler([&](const TMessage&, int) { calls << "b"; }, &ownerB);
    link->AddProgressHandler([&](const TMessage&, int) { calls << "b again"; }, &ownerB);
    link->RemoveRxChannel(39);
    const Request r = Tick();
    EXPECT_EQ(r.start, 1010);
    EXPECT_EQ(gateway->registers[1010], 0x0F27);
    EXPECT_EQ(calls, (QStringList{"a", "b"}));
}

TEST_F(CycleTest, UnansweredRequestCostsOneSlowTickThenIsSentAgain) {
    Run(21);
    const Request first = Tick(false);
    EXPECT_EQ(first.start, 0);
    EXPECT_TRUE(link->Awaiting());
    EXPECT_EQ(Tick().start, -1);  // nothing sent in the slow tick
    EXPECT_TRUE(link->Slowed());
    EXPECT_EQ(link->Interval(), 500ms);
    EXPECT_EQ(port->written.size(), 22);
    const Request again = Tick();
    EXPECT_EQ(again.start, 0);
    EXPECT_EQ(link->Counts().StatusText, "Connected - answer OK");
    EXPECT_EQ(link->Counts().Err, 1u);  // the timeout counted when sending again
    EXPECT_EQ(link->Interval(), 100ms);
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
    link->SetLineLostHandler([&](const QString& reason) { lost = reason; });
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

TEST(GatewayCommunicator, SpeedsAndLists) {
    TGWYKomunikator link(std::make_unique<FakeSerialPort>());
    EXPECT_EQ(link.BaudIndex(), 13);
    EXPECT_EQ(link.GetBaudRate(), 115200u);
    EXPECT_EQ(link.BaseInterval(), 100ms);
    EXPECT_EQ(link.GetSettings().UserBaudRate, 115200u);
    link.SetBaudIndex(5);
    EXPECT_EQ(link.BaseInterval(), 300ms);
    link.SetBaudIndex(0);
    EXPECT_EQ(link.BaseInterval(), 2400ms);
    EXPECT_EQ(link.Interval(), 2400ms);
    link.SetBaudIndex(7);
    EXPECT_EQ(link.BaseInterval(), 150ms);
    link.SetBaudIndex(16);  // no such position: nothing changes
    EXPECT_EQ(link.BaudIndex(), 7);

    link.SetParityIndex(2);
    link.SetStopbitsIndex(1);
    EXPECT_EQ(link.GetSettings().Parity, TParity::Even);
    EXPECT_EQ(link.GetSettings().Stopbits, TStopBits::Two);

    EXPECT_EQ(TGWYKomunikator::IndexOfBaudRate(96), 5);
    EXPECT_EQ(TGWYKomunikator::IndexOfBaudRate(100), -1);
    EXPECT_EQ(TGWYKomunikator::BaudRateOfIndex(16), 0);
    EXPECT_EQ(TGWYKomunikator::BaudRateOfIndex(-1), 0);

    QStringList list;
    TGWYKomunikator::AddressList(list, 2);
    EXPECT_EQ(list, QStringList{"1"});
    list.clear();
    TGWYKomunikator::AddressList(list, 0);
    EXPECT_EQ(list.size(), 247);
    list.clear();
    TGWYKomunikator::BaudRateList(list, 1);
    EXPECT_EQ(list.size(), 16);
    EXPECT_EQ(list[13], "115.2 kBd");
    list.clear();
    TGWYKomunikator::BaudRateList(list, 3);
    TGWYKomunikator::ParityList(list, 3);
    EXPECT_TRUE(list.isEmpty());
    TGWYKomunikator::ParityList(list, 2);
    TGWYKomunikator::StopbitsList(list, 2);
    EXPECT_EQ(list, (QStringList{"NONE", "ODD", "EVEN", "One", "Two"}));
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
