#pragma once

#include "gateway/message.h"
#include "gateway/register_map.h"
#include "link/modbus_komunikator.h"

#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <vector>

class TSensorList;
class TRxEnOcSensor;
class TNewRxEnOcSensor;
class TTxEnOcSensor;

// The gateway's Modbus client. A timer drives one request per tick: after
// connecting, every block of the gateway once; then without end the Rx data and
// RAW blocks, the change stack until it is empty, and the service block. Writes
// are queued as jobs that pre-empt the reads until the gateway has acknowledged
// each, and every acknowledged job is reported to the progress handlers.
class TGWYKomunikator : public TModbusKomunikator {
public:
    using ProgressHandler = std::function<void(const TMessage& job, int percent)>;
    using ErrorHandler = std::function<void(const QString& message)>;

    enum CycleState : quint8 { InitialRead = 0, CyclicRead = 1, Drain = 2, WriteJobs = 3 };

    explicit TGWYKomunikator(std::unique_ptr<SerialPort> port);
    ~TGWYKomunikator() override;

    // The records the reads fill and the writes take their words from; not owned.
    TSensorList* RxList = nullptr;
    TSensorList* TxList = nullptr;

    virtual void Connect();
    virtual void Disconnect();

    // The PC port's speed, parity and stop bits by list position.
    void SetBaudIndex(int position);
    void SetParityIndex(int index);
    void SetStopbitsIndex(int index);
    int BaudIndex() const { return baudIndex; }
    int ParityIndex() const { return parityIndex; }
    int StopbitsIndex() const { return stopbitsIndex; }
    quint32 GetBaudRate() const;

    // Choice lists for port 0 (COM0), 1 (COM1) and 2 (USB); nothing for others.
    static void BaudRateList(QStringList& list, int port);
    static void AddressList(QStringList& list, int port);
    static void ParityList(QStringList& list, int port);
    static void StopbitsList(QStringList& list, int port);
    static int IndexOfBaudRate(int code);
    static int BaudRateOfIndex(int position);

    // Write jobs; each returns at once, the writes go out in later ticks.
    void SendData(quint16 value, quint16 address);
    void RemoveRxChannel(int channel);
    void SaveNewRxChannel(const TNewRxEnOcSensor& record);
    void SaveRxChannel(const TRxEnOcSensor& record);
    void RewriteRxChannels(const TSensorList& records);
    void RemoveTxChannel(int channel);
    void SaveTxChannel(const TTxEnOcSensor& record);
    void RewriteTxChannels(const TSensorList& records);

    // Makes the handler the current one; each owner's handler is kept once, for good.
    void AddProgressHandler(ProgressHandler handler, const void* owner);
    // Forgets an owner's handler, for an owner that goes before the communicator.
    void RemoveProgressHandler(const void* owner);
    // Told of an error the port raised while a tick was sending.
    void SetErrorHandler(ErrorHandler handler) { onError = std::move(handler); }

    void TimerTick();

    quint8 State() const { return state; }
    quint8 SavedState() const { return savedState; }
    int Step() const { return step; }
    bool Awaiting() const { return awaiting; }
    bool Slowed() const { return slowed; }
    std::chrono::milliseconds BaseInterval() const { return baseInterval; }
    std::chrono::milliseconds Interval() const { return timer.intervalAsDuration(); }
    bool TimerActive() const { return timer.isActive(); }
    int JobsDone() const { return jobsDone; }
    int JobsReported() const { return jobsReported; }
    const std::vector<TMessage>& Jobs() const { return jobs; }

protected:
    bool CheckAnswer(TCommFrame& answer) override;
    void DoRegisters(quint8 function, quint16 address, std::span<const quint16> words) override;
    void LineLost(const QString& reason) override;

private:
    struct Progress {
        const void* owner;
        ProgressHandler handler;
    };

    void ResetCycle();
    void SetInterval(std::chrono::milliseconds interval);
    void SendRead(const GatewayMap::Request& request);
    void SendJob();
    void AcknowledgeJob();
    void AdvanceRead();
    void SwitchNotification(quint16 start, bool on);
    void Distribute(quint16 start, std::span<const quint16> words);
    void ApplyChanges(std::span<const quint16> words);
    void EnterJobMode();
    void Queue(quint8 function, quint16 address, std::vector<quint16> data, quint32 delay,
               const QString& text);

    QTimer timer;
    quint8 state = InitialRead;
    quint8 savedState = InitialRead;
    int step = 0;
    bool awaiting = false;
    bool slowed = false;
    bool changeStackEmpty = false;  // as the last read of the change block showed
    std::chrono::milliseconds baseInterval{1000};
    int jobsDone = 0;
    int jobsReported = 0;
    std::vector<TMessage> jobs;
    ProgressHandler currentProgressHandler;
    std::vector<Progress> progressHandlers;
    ErrorHandler onError;
    int baudIndex = 0;
    int parityIndex = 0;
    int stopbitsIndex = 0;
};
