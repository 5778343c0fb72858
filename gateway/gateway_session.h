#pragma once

#include "channels/direction.h"
#include "channels/sensor_list.h"
#include "gateway/change_stack_merge.h"
#include "gateway/gwy_komunikator.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class TCustomSensor;
class TNewRxEnOcSensor;
class TRxEnOcSensor;
class TTxEnOcSensor;
struct TBusFrame;
struct TPocitadloCounts;

// One gateway as the tool works with it: the communicator, the 40 Rx and the 40 Tx
// channel records. What happens on the link is told by typed signals, to any number of
// consumers in any order; each connection lasts as long as its receiver.
class GatewaySession : public QObject {
    Q_OBJECT
public:
    using Direction = ::Direction;

    explicit GatewaySession(std::unique_ptr<SerialPort> port, QObject* parent = nullptr);
    ~GatewaySession() override;

    TGWYKomunikator& Link() { return *link; }
    const TGWYKomunikator& Link() const { return *link; }
    TSensorList& RxChannels() { return *rx; }
    TSensorList& TxChannels() { return *tx; }
    TSensorList& Channels(Direction direction) { return direction == Direction::Rx ? *rx : *tx; }

    // A progress dialog that watches a batch of jobs tells the user itself how they
    // ended: while one watches, JobsUnconfirmed is its alone.
    class JobsWatch {
    public:
        explicit JobsWatch(GatewaySession& session);
        ~JobsWatch();
        JobsWatch(const JobsWatch&) = delete;
        JobsWatch& operator=(const JobsWatch&) = delete;

    private:
        GatewaySession& session;
    };
    bool JobsWatched() const { return jobWatchers > 0; }

    // Whether the records differ from the configuration last saved to or loaded from
    // a file, as far as the user's edits go.
    bool Modified() const { return modified; }
    void SetModified(bool changed) { modified = changed; }

    // What a user, a script or the bridge does to a channel. Each edit goes the same
    // way: the record takes it, its views hear of it, the configuration counts as
    // changed, and an open link queues the write to the gateway.
    bool LinkOpen() const { return link->Active(); }
    // A device typed in, or taught in: the gateway is then told it is a new one.
    void AssignRx(int channel, const TNewRxEnOcSensor& device, bool taughtIn);
    // A Tx channel's telegram; the channel keeps its learn flag and send option.
    void SaveTx(int channel, TTxEnOcSensor& telegram);
    // The channel emptied, its description with it.
    void FreeChannel(Direction direction, int channel);
    // A record changed in place (a cell edited, a channel read from a file).
    void RecordEdited(Direction direction, int channel);
    // All 40 channels of one direction written anew, as a file load does.
    void RewriteChannels(Direction direction, const TSensorList& records);

    // The Tx channel's learn flag, at once: it is no configuration change to save.
    void SetLearnFlag(int channel, bool on);
    // Sending needs the link: both raise ECommError when it is closed.
    void SendTxNow(int channel);
    // A chaining option reaches the next defined channel too, until the gateway
    // reports it sent.
    void SetSendOption(int channel, quint16 option);

signals:
    // A telegram a channel received or sent; the record as it was then.
    void Telegram(int channel, GatewaySession::Direction direction,
                  std::shared_ptr<const TCustomSensor> snapshot);
    // A channel record changed: read, loaded, edited or cleared.
    void ChannelChanged(GatewaySession::Direction direction, TCustomSensor& record);
    // A block the read cycle or a confirming read took, from its first register.
    void RegistersRead(quint16 start, const std::vector<quint16>& words);
    // The service block, read from its start.
    void ServiceBlockRead(const std::vector<quint16>& words);
    void LinkStatusChanged(const TPocitadloCounts& counts);
    // Each request, reply, unexpected byte run and unanswered request on the line.
    void BusFrame(const TBusFrame& frame);
    void JobAcknowledged(const TMessage& job, int percent);
    // Once the jobs are through: the blocks the gateway did not confirm, named.
    void JobsUnconfirmed(const QString& message);
    // An error the port raised while a tick was sending.
    void TickError(const QString& message);
    // The port's device went away; the link is closed.
    void LineLost(const QString& reason);

protected:
    // The link reports its traffic only while someone listens: the texts cost time.
    void connectNotify(const QMetaMethod& signal) override;
    void disconnectNotify(const QMetaMethod& signal) override;

private:
    // The communicator with the session on top: what a reply brings ends in its signals.
    class SessionLink;

    void FollowRecords(Direction direction);
    // The record's views hear of it, the configuration is changed, and an open link
    // queues the write.
    void Commit(TRxEnOcSensor& record, const std::function<void()>& write);
    void FollowTraffic();

    std::unique_ptr<TGWYKomunikator> link;
    std::unique_ptr<TSensorList> rx;
    std::unique_ptr<TSensorList> tx;
    ChangeStackMerge stackTelegrams;  // taken from the change stacks, told in time order
    int jobWatchers = 0;
    bool modified = false;
};
