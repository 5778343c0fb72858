#pragma once

#include "gateway/message.h"
#include "gateway/register_map.h"
#include "link/modbus_komunikator.h"

#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class TSensorList;
class TRxEnOcSensor;
class TNewRxEnOcSensor;
class TTxEnOcSensor;

// The gateway's Modbus client: the master specialised for the gateway. A timer drives
// one request per tick: after connecting, every block of the gateway once; then
// without end the Rx data and RAW blocks, the change stack until it is empty, and the
// service block. Writes are queued as jobs that pre-empt the reads until the gateway
// has acknowledged each, and every acknowledged job is reported to the progress
// handlers. A request without a reply is given up after its reply time; the line then
// rests for a guard time in which whatever still arrives is dropped, so that a late
// reply is never taken for the next request's. A read's words go to the records as
// the master hands them over; the cycle moves on once the reply has been judged.
class TGWYKomunikator : public TModbusKomunikator {
public:
    // Given each acknowledged job (or confirmed block) with the share of the queued
    // jobs done in percent.
    using ProgressHandler = std::function<void(const TMessage& job, int percent)>;
    using ErrorHandler = std::function<void(const QString& message)>;
    using UnconfirmedHandler = std::function<void(const QString& message)>;

    enum CycleState : quint8 { InitialRead = 0, CyclicRead = 1, Drain = 2, WriteJobs = 3 };

    explicit TGWYKomunikator(std::unique_ptr<SerialPort> port);
    ~TGWYKomunikator() override;

    // The records the reads fill and the writes take their words from; not owned.
    TSensorList* RxList = nullptr;
    TSensorList* TxList = nullptr;

    virtual void Connect();
    virtual void Disconnect();

    // The records are being given a read of the change block: the telegrams they
    // report now come from the gateway's stacks.
    bool DistributingChanges() const { return distributingChanges; }

    // The PC port's speed, which sets the cadence of the read cycle; 0 is ignored, as
    // it would stop the clock.
    void SetBitRate(quint32 bitsPerSecond);
    quint32 GetBaudRate() const { return GetSettings().UserBaudRate; }

    // The PC port's settings by their position in the choice lists of port 0; a
    // position the lists lack changes nothing, and a setting they lack is at -1.
    void SetBaudIndex(int position);
    int BaudIndex() const;
    void SetParityIndex(int position);  // 0 none, 1 odd, 2 even
    int ParityIndex() const;
    void SetStopbitsIndex(int position);  // 0 one stop bit, 1 two
    int StopbitsIndex() const;

    // The baud code table: the last position of a code, or -1; the code at a position,
    // or 0 outside 0 to 15.
    static int IndexOfBaudRate(quint16 code);
    static quint16 BaudRateOfIndex(int position);
    // The choices a gateway port offers, added to the list in the order shown. Ports:
    // 0 COM0 (RS485), 1 COM1 (RS232), 2 USB; any other offers nothing.
    static void BaudRateList(QStringList& list, int port);
    static void AddressList(QStringList& list, int port);
    static void ParityList(QStringList& list, int port);
    static void StopbitsList(QStringList& list, int port);

    // Write jobs; each returns at once, the writes go out in later ticks.
    void SendData(quint16 value, quint16 address);
    // One register write each, acknowledged as SendData's.
    void SendTxNow(int channel);
    void SetLearnFlag(int channel, quint16 value);
    void SetSendOption(int channel, quint16 option);
    void WriteSetting(quint16 address, quint16 value);  // a setting of the service block
    void RemoveRxChannel(int channel);
    void SaveNewRxChannel(const TNewRxEnOcSensor& record);
    void SaveRxChannel(const TRxEnOcSensor& record);
    void RewriteRxChannels(const TSensorList& records);
    void RemoveTxChannel(int channel);
    void SaveTxChannel(const TTxEnOcSensor& record);
    void RewriteTxChannels(const TSensorList& records);
    // Reads the Rx ID blocks, the Tx blocks or both again until two reads of each
    // agree; for a tool that takes the whole configuration after the first full read.
    void ConfirmConfiguration(bool rx, bool tx);
    // Drops the jobs not yet acknowledged, for a caller that has given them up: a write
    // its requester was told had failed must not reach the gateway later. The read
    // cycle goes on where the jobs interrupted it.
    void CancelJobs();

    // Registers a handler of the acknowledged jobs, once for each owner; every handler
    // is told, in the order registered, and one that raises an error keeps none of the
    // others from being told. Handlers are never removed.
    void AddProgressHandler(ProgressHandler handler, const void* owner);
    // Told of an error the port raised while a tick was sending.
    void SetErrorHandler(ErrorHandler handler) { onError = std::move(handler); }
    // Told, once the jobs are through, of the blocks of a whole-configuration
    // transfer the gateway did not confirm in three tries, with their channels named.
    void SetUnconfirmedHandler(UnconfirmedHandler handler) { onUnconfirmed = std::move(handler); }
    // How long a reply is awaited before its request is given up, and the line's
    // rest after that. Unset, a reply has until the next tick and one slow tick more.
    void SetReplyTimeout(std::chrono::milliseconds timeout) { replyTimeout = timeout; }

    void TimerTick();

    quint8 State() const { return state; }
    quint8 SavedState() const { return savedState; }  // the state the jobs return to
    int Step() const { return step; }
    bool Awaiting() const { return wait == Wait::Reply; }
    bool Resting() const { return wait == Wait::Rest; }
    bool Slowed() const { return slowed; }
    std::chrono::milliseconds BaseInterval() const { return baseInterval; }
    std::chrono::milliseconds Interval() const { return timer.intervalAsDuration(); }
    bool TimerActive() const { return timer.isActive(); }
    const std::vector<TMessage>& Jobs() const { return jobs; }
    // Jobs of the current run acknowledged or given up, which is also the position of
    // the job to send; and the position of the next job to report.
    int JobsDone() const { return jobsDone; }
    int JobsReported() const { return jobsReported; }

protected:
    // Moves the cycle on from a reply the master accepted.
    Verdict CheckAnswer(const TCommFrame& answer) override;
    // A read's words go to the records, after the master's own hand-over.
    void DoRegisters(quint8 function, quint16 address, std::span<const quint16> words) override;
    // The cycle stops, and the change stacks are told closed.
    void LineLost(const QString& reason) override;
    // Told after each read of the change block has been given to the records: which
    // stacks it showed empty. When the link closes or is lost, both: nothing more
    // comes from them.
    virtual void ChangesRead(bool /*rxEmpty*/, bool /*txEmpty*/) {}

private:
    struct ProgressListener {
        const void* owner;
        ProgressHandler handler;
    };

    // The cycle's part, after a reply of the function given was accepted.
    void TakeReply(quint8 function);
    void StacksClosed();
    void ResetCycle();
    void SetInterval(std::chrono::milliseconds interval);
    void SendRead(const GatewayMap::Request& request);
    void SendJob();
    std::chrono::milliseconds OverdueTime() const;
    std::chrono::milliseconds RestTime() const;
    // The reply to the current job, judged; false when it is not the one awaited.
    bool TakeJobReply(quint8 function);
    void ConfirmJob(TMessage& job);
    void AcknowledgeJob();
    void ReportProgress(const TMessage& job, int percent);
    void GiveUpJob(const TMessage& job);
    void NextJob();
    void AdvanceRead();
    void EnterJobMode();
    void Queue(quint8 function, quint16 address, std::vector<quint16> data, quint32 delay,
               const QString& text);
    // A job whose words are confirmed; done is its report's verb.
    void QueueBlock(quint8 function, quint16 address, std::vector<quint16> data, quint32 delay,
                    const QString& channels, const char* done);

    QTimer timer;
    quint8 state = InitialRead;
    quint8 savedState = InitialRead;
    int step = 0;
    // Where the request of the last tick stands: its reply awaited, overdue (one
    // slow tick more), or given up while the line rests.
    enum class Wait : quint8 { None, Reply, Overdue, Rest };
    Wait wait = Wait::None;
    bool slowed = false;
    std::optional<std::chrono::milliseconds> replyTimeout;
    std::chrono::milliseconds sentInterval{0};  // the interval in force when the request went
    bool sentJob = false;                       // the request of the last tick was a job's
    bool readingBack = false;                   // the current job's write is acknowledged
    std::vector<quint16> jobReadWords;          // the words of the current job's read
    std::map<quint16, std::vector<quint16>> configurationBlocks;  // as last read, by start
    int jobsConfirmed = 0;
    QStringList unconfirmed;
    UnconfirmedHandler onUnconfirmed;
    bool changeStackEmpty = false;  // as the last read of the change block showed
    bool distributingChanges = false;
    std::chrono::milliseconds baseInterval{1000};
    int jobsDone = 0;
    int jobsReported = 0;
    std::vector<TMessage> jobs;
    std::vector<ProgressListener> progressHandlers;
    ErrorHandler onError;
};
