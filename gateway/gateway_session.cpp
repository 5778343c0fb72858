/*
 * Ties one communicator to the Rx and Tx channel records and re-emits what happens on the link as
 * Qt signals. SessionLink overrides the communicator's hooks, calls the base first and then emits.
 * The constructor hands the link the record lists, hooks each record's callbacks, and routes the
 * link's handlers to signals. A telegram that arrives while change blocks are being distributed is
 * held in stackTelegrams, which StacksRead releases after each change read. The traffic handler is
 * set only while BusFrame has a receiver.
 */
#include "gateway/gateway_session.h"

#include "channels/rx_sensor.h"
#include "channels/tx_sensor.h"
#include "gateway/register_map.h"
#include "link/bus_frame.h"
#include "link/link_counters.h"

#include <QMetaMethod>

class GatewaySession::SessionLink : public TGWYKomunikator {
public:
    SessionLink(GatewaySession& owner, std::unique_ptr<SerialPort> port)
        : TGWYKomunikator(std::move(port)), session(owner) {}

protected:
    // The base runs first, so the records are loaded before the signals go out. The words are
    // copied because the span does not outlive this call.
    void OnReadAnswer(quint16 start, std::span<const quint16> words) override {
        TGWYKomunikator::OnReadAnswer(start, words);
        const std::vector<quint16> read(words.begin(), words.end());
        // A block starting at the service start emits both signals; any other block emits only
        // RegistersRead.
        if (start == GatewayMap::ServiceStart) emit session.ServiceBlockRead(read);
        emit session.RegistersRead(start, read);
    }

    void ChangesRead(bool rxEmpty, bool txEmpty) override {
        TGWYKomunikator::ChangesRead(rxEmpty, txEmpty);
        // This runs after the base has given out the change block, so the merge sees the stacks'
        // state as of this read.
        session.stackTelegrams.StacksRead(rxEmpty, txEmpty);
    }

    void LineLost(const QString& reason) override {
        TGWYKomunikator::LineLost(reason);
        emit session.LineLost(reason);
    }

private:
    GatewaySession& session;
};

GatewaySession::GatewaySession(std::unique_ptr<SerialPort> port, QObject* parent)
    : QObject(parent),
      link(std::make_unique<SessionLink>(*this, std::move(port))),
      rx(TSensorList::MakeChannels<TRxEnOcSensor>()),
      tx(TSensorList::MakeChannels<TTxEnOcSensor>()),
      stackTelegrams([this](const ChangeStackMerge::Telegram& telegram) {
          emit Telegram(telegram.channel, telegram.received ? Direction::Rx : Direction::Tx,
                        telegram.snapshot);
      }) {
    // The link distributes read blocks into these lists, so it must point at the session's own
    // records.
    link->RxList = rx.get();
    link->TxList = tx.get();
    FollowRecords(Direction::Rx);
    FollowRecords(Direction::Tx);
    link->SetCountsHandler(
        [this](const TPocitadloCounts& counts) { emit LinkStatusChanged(counts); });
    link->AddProgressHandler(
        [this](const TMessage& job, int percent) { emit JobAcknowledged(job, percent); }, this);
    link->SetUnconfirmedHandler([this](const QString& message) { emit JobsUnconfirmed(message); });
    link->SetErrorHandler([this](const QString& message) { emit TickError(message); });
}

// The link goes first: closing its port must tell no one of a session half gone.
GatewaySession::~GatewaySession() {
    link->SetCountsHandler(nullptr);
    link->SetTrafficHandler(nullptr);
    link.reset();
}

void GatewaySession::FollowRecords(Direction direction) {
    TSensorList& records = Channels(direction);
    for (int i = 0; i < records.Count(); ++i) {
        TCustomSensor* record = records.GetSensor(i);
        // Each record reports through these lambdas, which capture the session, so the session
        // must outlive its records' callbacks.
        record->OnChange = [this, direction](TCustomSensor& changed) {
            emit ChannelChanged(direction, changed);
        };
        record->OnTelegram = [this, direction](TCustomSensor& heard) {
            // The copy is made only for someone to take it.
            if (!isSignalConnected(QMetaMethod::fromSignal(&GatewaySession::Telegram))) return;
            // While a change block is given out, telegrams from the two stacks are held so the
            // merge can tell them in time order.
            if (link->DistributingChanges()) {
                // Clone captures the record as it is now, before later blocks change it.
                stackTelegrams.Hold({heard.Index, direction == Direction::Rx, heard.Clone()});
                return;
            }
            emit Telegram(heard.Index, direction, heard.Clone());
        };
    }
}

void GatewaySession::connectNotify(const QMetaMethod& signal) {
    // Both connecting and disconnecting recheck whether BusFrame still has a receiver.
    if (signal == QMetaMethod::fromSignal(&GatewaySession::BusFrame)) FollowTraffic();
}

void GatewaySession::disconnectNotify(const QMetaMethod& signal) {
    if (signal == QMetaMethod::fromSignal(&GatewaySession::BusFrame)) FollowTraffic();
}

void GatewaySession::FollowTraffic() {
    // The destructor resets link, so a disconnect arriving after that finds it null.
    if (!link) return;
    if (isSignalConnected(QMetaMethod::fromSignal(&GatewaySession::BusFrame))) {
        link->SetTrafficHandler([this](const TBusFrame& frame) { emit BusFrame(frame); });
    } else {
        link->SetTrafficHandler(nullptr);
    }
}

GatewaySession::JobsWatch::JobsWatch(GatewaySession& watched) : session(watched) {
    // JobsWatched stays true while any watch is alive; nested watches just raise the count.
    ++session.jobWatchers;
}

GatewaySession::JobsWatch::~JobsWatch() { --session.jobWatchers; }
