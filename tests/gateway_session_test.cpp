#include "gateway/gateway_session.h"
#include "channels/new_rx_sensor.h"
#include "channels/record_clock.h"
#include "channels/rx_sensor.h"
#include "channels/tx_sensor.h"
#include "link/bus_frame.h"
#include "tests/support/fake_gateway.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>

namespace {

// A session on the in-memory port, connected, with a gateway that answers each tick.
class SessionTest : public ::testing::Test {
protected:
    SessionTest() {
        auto owned = std::make_unique<FakeSerialPort>();
        port = owned.get();
        gateway = std::make_unique<FakeGateway>(*port);
        session = std::make_unique<GatewaySession>(std::move(owned));
        for (int n = 0; n < 40; ++n) {
            for (int k = 0; k < 4; ++k)
                gateway->registers[400 + 10 * n + k] = 0xFF;
            gateway->registers[10 * n + 9] = 255;
        }
        gateway->registers[900] = gateway->registers[960] = 255;
        session->Link().Connect();
    }

    void Run(int ticks) {
        for (int i = 0; i < ticks; ++i) {
            const auto before = port->written.size();
            session->Link().TimerTick();
            if (port->written.size() != before) gateway->Answer();
        }
    }

    FakeSerialPort* port = nullptr;
    std::unique_ptr<FakeGateway> gateway;
    std::unique_ptr<GatewaySession> session;
};

// Consumers connected before and after the jobs are queued hear each acknowledgement
// once, and one that goes hears no more.
TEST_F(SessionTest, EveryConsumerHearsEachJobForAsLongAsItLives) {
    Run(21);
    QStringList heard;
    auto early = std::make_unique<QObject>();
    QObject::connect(session.get(), &GatewaySession::JobAcknowledged, early.get(),
                     [&](const TMessage& job, int) { heard << "early " + job.Text; });
    session->Link().SendData(2, 1060);
    QObject late;
    QObject::connect(session.get(), &GatewaySession::JobAcknowledged, &late,
                     [&](const TMessage&, int percent) { heard << QString::number(percent); });
    session->Link().SendData(1, 1005);
    Run(1);
    early.reset();
    Run(1);
    EXPECT_EQ(heard, (QStringList{"early Data sent. (address: 1060; data: 2)", "50", "100"}));
}

// Every edit goes the same way: the record takes it, its views hear of it, the
// configuration counts as changed, and the gateway gets the words once the jobs run.
TEST_F(SessionTest, AnEditReachesTheRecordItsViewsTheFileStateAndTheGateway) {
    Run(21);
    std::vector<std::pair<GatewaySession::Direction, int>> changed;
    QObject::connect(session.get(), &GatewaySession::ChannelChanged,
                     [&](GatewaySession::Direction direction, TCustomSensor& record) {
                         changed.emplace_back(direction, record.Index);
                     });
    TNewRxEnOcSensor device(4);
    device.SetIDNumber("01-8A-2B-3C");
    session->AssignRx(4, device, false);
    EXPECT_EQ(session->RxChannels().Get<TRxEnOcSensor>(4)->IDNumber, "01-8A-2B-3C");
    EXPECT_TRUE(session->Modified());
    Run(4);
    EXPECT_EQ(gateway->registers[440], 0x3C);  // the Rx ID block of channel 4, low byte first
    EXPECT_EQ(gateway->registers[443], 0x01);

    session->SetModified(false);
    QStringList jobs;
    QObject::connect(session.get(), &GatewaySession::JobAcknowledged,
                     [&](const TMessage& job, int) { jobs << job.Text; });
    const int shownNumber = session->RxChannels().GetSensor(4)->Channel;
    session->FreeChannel(GatewaySession::Direction::Rx, 4);
    EXPECT_TRUE(session->RxChannels().Get<TRxEnOcSensor>(4)->Free);
    EXPECT_TRUE(session->Modified());
    Run(2);
    EXPECT_EQ(jobs, QStringList{QStringLiteral("Rx channel %1 removed.").arg(shownNumber)});
    EXPECT_GE(std::count(changed.begin(), changed.end(),
                         std::make_pair(GatewaySession::Direction::Rx, 4)),
              2);

    // With the link closed the record and the file state change, and nothing is sent.
    session->Link().Disconnect();
    const auto sent = port->written.size();
    TNewRxEnOcSensor taught(6);
    taught.SetIDNumber("01-8A-2B-3C");
    session->AssignRx(6, taught, true);
    EXPECT_EQ(session->RxChannels().Get<TRxEnOcSensor>(6)->IDNumber, "01-8A-2B-3C");
    EXPECT_EQ(port->written.size(), sent);
    EXPECT_THROW(session->SendTxNow(1), ECommError);
}

TEST_F(SessionTest, TelegramsComeAsSnapshotsOfTheirRecords) {
    std::vector<std::shared_ptr<const TCustomSensor>> telegrams;
    QObject::connect(session.get(), &GatewaySession::Telegram,
                     [&](int channel, GatewaySession::Direction direction,
                         const std::shared_ptr<const TCustomSensor>& record) {
                         EXPECT_EQ(channel, 3);
                         EXPECT_EQ(direction, GatewaySession::Direction::Rx);
                         telegrams.push_back(record);
                     });
    auto& record = *session->RxChannels().Get<TRxEnOcSensor>(3);
    record.SetIDNumber("01-8A-2B-3C");
    record.Free = false;
    record.Counter = 7;
    record.DoTelegram();
    record.Counter = 8;
    ASSERT_EQ(telegrams.size(), 1u);
    const auto* heard = dynamic_cast<const TRxEnOcSensor*>(telegrams.front().get());
    ASSERT_NE(heard, nullptr);
    EXPECT_EQ(heard->Counter, 7);  // as it was when told
    EXPECT_EQ(heard->IDNumber, "01-8A-2B-3C");
    EXPECT_EQ(heard->Channel, record.Channel);
}

// After a wait the two change stacks differ in depth: a read pairs the oldest
// received telegram with a sent one newer than the received ones still stacked.
// Consumers hear them all once the stacks are empty, oldest first; what a lost
// line leaves held is told then.
TEST_F(SessionTest, TelegramsOfTheChangeStacksAreToldOldestFirst) {
    const QDateTime noon(QDate(2026, 3, 2), QTime(12, 0));
    RecordClock::Set([&] { return noon; });
    Run(21);
    auto& r = gateway->registers;
    r[911] = 0x04, r[912] = 0x03, r[913] = 0x02, r[914] = 0x01;  // Rx channel 3's device
    session->TxChannels().GetSensor(6)->Free = false;
    QStringList heard;
    QObject::connect(session.get(), &GatewaySession::Telegram,
                     [&](int channel, GatewaySession::Direction direction,
                         const std::shared_ptr<const TCustomSensor>& record) {
                         heard << QStringLiteral("%1 %2 %3")
                                      .arg(direction == GatewaySession::Direction::Rx ? "rx" : "tx")
                                      .arg(channel)
                                      .arg(record->LastTelegramTime.msecsTo(noon));
                     });
    // The entries of each read: Rx age and Tx age in 10 ms, 255 for an empty stack.
    const std::pair<int, int> reads[] = {{300, 150}, {200, -1}, {100, -1}, {-1, -1}};
    size_t taken = 0;
    auto stack = [&] {
        r[900] = reads[taken].first < 0 ? 255 : 3;
        r[919] = static_cast<quint16>(std::max(reads[taken].first, 0));
        r[960] = reads[taken].second < 0 ? 255 : 6;
        r[981] = static_cast<quint16>(std::max(reads[taken].second, 0));
    };
    stack();
    for (int tick = 0; tick < 60 && taken < std::size(reads); ++tick) {
        const auto before = port->written.size();
        session->Link().TimerTick();
        if (port->written.size() == before) continue;
        gateway->Answer();
        if (gateway->LastRequest().start == 900 && ++taken < std::size(reads)) stack();
        // Each is told as soon as nothing older can come: not the Tx telegram of the
        // first read while the Rx stack still holds older ones.
        if (taken == 1) {
            EXPECT_EQ(heard, QStringList{"rx 3 3000"});
        }
    }
    EXPECT_EQ(heard, (QStringList{"rx 3 3000", "rx 3 2000", "tx 6 1500", "rx 3 1000"}));

    heard.clear();
    taken = 0;
    stack();
    for (int tick = 0; tick < 60 && taken == 0; ++tick) {
        const auto before = port->written.size();
        session->Link().TimerTick();
        if (port->written.size() != before && gateway->Answer() &&
            gateway->LastRequest().start == 900)
            ++taken;
    }
    EXPECT_EQ(heard, QStringList{"rx 3 3000"});
    port->Lose("Input/output error");  // nothing more comes: what is held is told
    EXPECT_EQ(heard, (QStringList{"rx 3 3000", "tx 6 1500"}));
    RecordClock::Set(nullptr);
}

// A Tx stack that is never empty while no record takes its head (a free channel)
// would hold the received telegrams back for ever: two stacks' worth is held at most.
TEST_F(SessionTest, AStackHeadNoRecordTakesHoldsNothingForEver) {
    Run(21);
    auto& r = gateway->registers;
    r[911] = 0x04, r[912] = 0x03, r[913] = 0x02, r[914] = 0x01;
    int heard = 0;
    QObject::connect(session.get(), &GatewaySession::Telegram, [&] { ++heard; });
    r[900] = 3, r[919] = 0, r[960] = 6, r[981] = 0;  // Tx channel 6 is free
    int reads = 0;
    for (int tick = 0; tick < 600 && reads < 100; ++tick) {
        const auto before = port->written.size();
        session->Link().TimerTick();
        if (port->written.size() != before && gateway->Answer() &&
            gateway->LastRequest().start == 900)
            ++reads;
    }
    ASSERT_EQ(reads, 100);
    EXPECT_EQ(heard, 20);
}

// What a reply brings ends in the session's signals, and they come before the records
// take the words; a lost line is told once the cycle has stopped.
TEST_F(SessionTest, AReplyEndsInTheSignalsBeforeTheRecordsTakeIt) {
    auto& r = gateway->registers;
    r[400] = 0x3C, r[401] = 0x2B, r[402] = 0x8A, r[403] = 0x01;
    const TCustomSensor& first = *session->RxChannels().GetSensor(0);
    QStringList heard;
    QObject::connect(session.get(), &GatewaySession::ServiceBlockRead,
                     [&](const std::vector<quint16>& words) {
                         heard << QStringLiteral("service %1").arg(words.size());
                     });
    QObject::connect(session.get(), &GatewaySession::RegistersRead,
                     [&](quint16 start, const std::vector<quint16>&) {
                         heard << QStringLiteral("%1 %2").arg(start).arg(first.IDNumber);
                     });
    Run(2);  // the service block, then the first Rx ID block
    EXPECT_EQ(heard, (QStringList{"service 100", "1000 FF-FF-FF-FF", "400 FF-FF-FF-FF"}));
    EXPECT_EQ(first.IDNumber, "01-8A-2B-3C");

    QStringList lost;
    QObject::connect(session.get(), &GatewaySession::LineLost, [&](const QString& reason) {
        lost << reason << (session->Link().TimerActive() ? "running" : "stopped");
    });
    port->Lose("Input/output error");
    EXPECT_EQ(lost, (QStringList{"Input/output error", "stopped"}));
}

// The link reports its traffic only while someone listens.
TEST_F(SessionTest, TrafficIsReportedWhileSomeoneListens) {
    int frames = 0;
    Run(1);
    {
        QObject listener;
        QObject::connect(session.get(), &GatewaySession::BusFrame, &listener,
                         [&](const TBusFrame&) { ++frames; });
        Run(1);
        EXPECT_EQ(frames, 2);  // the request and its reply
    }
    Run(1);
    EXPECT_EQ(frames, 2);
}

// While a dialog watches the jobs, the end of them is its alone to tell.
TEST_F(SessionTest, AWatchIsKeptWhileItLives) {
    EXPECT_FALSE(session->JobsWatched());
    {
        GatewaySession::JobsWatch watch(*session);
        EXPECT_TRUE(session->JobsWatched());
    }
    EXPECT_FALSE(session->JobsWatched());
}

}  // namespace
