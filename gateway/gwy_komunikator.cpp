#include "gateway/gwy_komunikator.h"

#include "channels/channels_numbering.h"
#include "channels/new_rx_sensor.h"
#include "channels/rx_sensor.h"
#include "channels/sensor_list.h"
#include "channels/tx_sensor.h"
#include "gateway/read_table.h"
#include "gateway/register_codec.h"
#include "gateway/register_map.h"
#include "link/link_log.h"
#include "link/link_texts.h"

#include <algorithm>

using namespace std::chrono_literals;
using namespace GatewayMap;
using ChannelsNumbering::IndexToChannel;

namespace {

constexpr auto UnansweredInterval = 500ms;  // the pause after a request that got no reply
constexpr quint32 SaveDelayMs = 500;
constexpr quint32 RewriteDelayMs = 2000;
constexpr quint32 BitTimesPerInterval = 2'880'000;
constexpr auto ShortestInterval = 100ms;

constexpr quint8 ReadHoldingRegisters = ModbusRtu::ReadHoldingRegisters;
constexpr quint8 WriteSingleRegister = ModbusRtu::WriteSingleRegister;
constexpr quint8 WriteMultipleRegisters = ModbusRtu::WriteMultipleRegisters;

bool IsRead(quint8 function) { return function == ReadHoldingRegisters; }

bool IsWrite(quint8 function) {
    return function == WriteSingleRegister || function == WriteMultipleRegisters;
}

bool IsRxDataBlock(quint16 start) { return AreaOf(start) == Area::RxData; }

QString ChannelsText(const char* kind, int first, int count) {
    return QStringLiteral("%1 channels %2 to %3")
        .arg(QLatin1String(kind))
        .arg(IndexToChannel(first))
        .arg(IndexToChannel(first + count - 1));
}

}  // namespace

TGWYKomunikator::TGWYKomunikator(std::unique_ptr<SerialPort> port) : master(std::move(port)) {
    master.SetReplyHandler([this](const ModbusReply& reply) { TakeReply(reply); });
    master.SetLineLostHandler([this](const QString& reason) { LineLost(reason); });
    // A precise timer keeps the request starts on their cadence over hours.
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(1000ms);
    QObject::connect(&timer, &QTimer::timeout, [this] { TimerTick(); });
    timer.start();  // the first tick finds the port closed and stops it
    SetBitRate(BitRateOfCode(BaudCodes[UsbBaudPosition]));
    ResetCycle();
}

TGWYKomunikator::~TGWYKomunikator() { timer.stop(); }

void TGWYKomunikator::Connect() {
    Open();
    ResetCycle();
    timer.start();
}

void TGWYKomunikator::Disconnect() {
    timer.stop();
    Close();
    StacksClosed();
}

void TGWYKomunikator::LineLost(const QString& reason) {
    timer.stop();
    StacksClosed();
    if (onLineLost) onLineLost(reason);
}

void TGWYKomunikator::StacksClosed() {
    if (onChangesRead) onChangesRead(true, true);
}

void TGWYKomunikator::SetBitRate(quint32 bitsPerSecond) {
    if (bitsPerSecond == 0) return;
    master.SetUserBaudRate(bitsPerSecond);
    baseInterval = std::max<std::chrono::milliseconds>(
        std::chrono::milliseconds(BitTimesPerInterval / bitsPerSecond), ShortestInterval);
    SetInterval(baseInterval);
}

void TGWYKomunikator::ResetCycle() {
    SetInterval(baseInterval);
    state = InitialRead;
    savedState = InitialRead;
    step = 0;
    wait = Wait::None;
    slowed = false;
    sentJob = readingBack = false;
    jobsDone = 0;
    jobsReported = 0;
    jobsConfirmed = 0;
    unconfirmed.clear();
    jobs.clear();
}

// Only a real change touches the timer: setting its interval restarts it, which
// would shift the cadence by the time the tick took.
void TGWYKomunikator::SetInterval(std::chrono::milliseconds interval) {
    if (timer.intervalAsDuration() != interval) timer.setInterval(interval);
}

void TGWYKomunikator::TimerTick() {
    if (!Active()) {
        timer.stop();
        return;
    }
    switch (wait) {
        case Wait::Reply:
            slowed = true;
            if (ExpectedLength() == 0) {
                // A whole reply came and was refused: nothing more is on its way, so
                // one slow tick passes and the request goes again.
                wait = Wait::Rest;
                SetInterval(UnansweredInterval);
                return;
            }
            // No reply yet: it may still come in a slow tick.
            if (OverdueTime() > 0ms) {
                wait = Wait::Overdue;
                SetInterval(OverdueTime());
                return;
            }
            [[fallthrough]];
        case Wait::Overdue:
            // Given up. What still comes of it is dropped while the line rests, or a
            // late reply would be taken for the next request's.
            SettleUnansweredRequest();
            wait = Wait::Rest;
            SetInterval(RestTime());
            return;
        case Wait::Rest:
        case Wait::None: break;
    }
    wait = Wait::None;
    if (state == WriteJobs && jobsDone >= static_cast<int>(jobs.size())) state = savedState;
    try {
        switch (state) {
            case InitialRead: SendRead(ReadTable::InitialRead[step]); break;
            case CyclicRead: SendRead(ReadTable::CyclicRead[step]); break;
            case Drain: SendRead(ReadTable::Drain[step]); break;
            default: SendJob(); break;
        }
    } catch (const std::exception& e) {
        // A line lost while sending has been reported already, and closed the link.
        if (!Active()) return;
        qCWarning(lcLink) << "tick:" << e.what();
        if (onError) onError(QString::fromUtf8(e.what()));
        return;
    }
    sentInterval = timer.intervalAsDuration();
    sentJob = state == WriteJobs;
    wait = Wait::Reply;
}

std::chrono::milliseconds TGWYKomunikator::OverdueTime() const {
    if (!replyTimeout) return UnansweredInterval;
    return std::max(*replyTimeout - sentInterval, 0ms);
}

std::chrono::milliseconds TGWYKomunikator::RestTime() const {
    return replyTimeout.value_or(sentInterval + UnansweredInterval);
}

void TGWYKomunikator::SendRead(const Request& request) {
    SetInterval(baseInterval);
    master.ReadRegisters(request.Start, request.Count);
}

void TGWYKomunikator::SendJob() {
    TMessage& job = jobs[static_cast<size_t>(jobsDone)];
    if (job.Func == ReadHoldingRegisters || readingBack) {
        SetInterval(baseInterval);
        master.ReadRegisters(job.Address, static_cast<quint16>(job.Data.size()));
        return;
    }
    if (job.Func == WriteSingleRegister) {
        master.WriteRegister(job.Address, job.Data.front());
    } else {
        master.WriteRegisters(job.Address, job.Data);
    }
    if (job.Delay > 0) SetInterval(std::chrono::milliseconds(job.Delay));
}

// Only the reply to the request counts. Any other (a refused, corrupt or exception
// reply) leaves the tick waiting: the next tick finds nothing more on its way and
// sends again after a slow tick.
void TGWYKomunikator::TakeReply(const ModbusReply& reply) {
    if (reply.Status != ModbusStatus::Ok) return;
    TakeRegisters(reply.Function, reply.Address, reply.Words);
    if (slowed) {
        slowed = false;
        SetInterval(baseInterval);
    }
    if (sentJob) {
        if (!TakeJobReply(reply.Function)) return;  // not the reply awaited: the request stays open
    } else {
        if (!IsRead(reply.Function)) return;
        // A read sent before jobs were queued is answered; the cycle takes it up again after them.
        if (state != WriteJobs) AdvanceRead();
    }
    wait = Wait::None;
}

bool TGWYKomunikator::TakeJobReply(quint8 function) {
    if (jobsDone >= static_cast<int>(jobs.size())) return false;
    TMessage& job = jobs[static_cast<size_t>(jobsDone)];
    const bool readAwaited = job.Func == ReadHoldingRegisters || readingBack;
    if (readAwaited ? !IsRead(function) : !IsWrite(function)) return false;
    if (readAwaited) {
        ConfirmJob(job);
    } else if (job.Confirm) {
        // The words count once the gateway shows them back, after its time for storing them.
        readingBack = true;
        if (job.Delay > 0) SetInterval(std::chrono::milliseconds(job.Delay));
    } else {
        AcknowledgeJob();
    }
    return true;
}

// A written block read back as written, or a block read twice alike, is confirmed.
// Otherwise the block is written, or read, again, up to three tries.
void TGWYKomunikator::ConfirmJob(TMessage& job) {
    constexpr int MostTries = 3;
    readingBack = false;
    if (jobReadWords == job.Data) {
        AcknowledgeJob();
        return;
    }
    qCInfo(lcLink) << "block" << job.Address << "not confirmed, try" << job.Tries + 1;
    if (job.Func == ReadHoldingRegisters) job.Data = jobReadWords;
    if (++job.Tries >= MostTries) GiveUpJob(job);
}

void TGWYKomunikator::AdvanceRead() {
    switch (state) {
        case InitialRead:
            if (++step == static_cast<int>(ReadTable::InitialRead.size())) {
                state = CyclicRead;
                step = 0;
            }
            break;
        case CyclicRead:
            // The change stack is read again until it shows both stacks empty.
            if (ReadTable::CyclicRead[step].Start != CurrentChangesStart || changeStackEmpty)
                ++step;
            if (step == static_cast<int>(ReadTable::CyclicRead.size())) {
                state = Drain;
                step = 0;
            }
            break;
        case Drain:
            if (step == 0) {
                if (changeStackEmpty) step = 1;
            } else {
                state = CyclicRead;
                step = 0;
            }
            break;
        default: break;
    }
}

void TGWYKomunikator::AcknowledgeJob() {
    ++jobsConfirmed;
    if (onProgress) {
        const TMessage& job = jobs[static_cast<size_t>(jobsReported)];
        try {
            onProgress(job, jobsConfirmed * 100 / static_cast<int>(jobs.size()));
        } catch (...) {
            // a failing handler must not stop the writes
        }
    }
    NextJob();
}

// The job goes unreported: no progress may claim its block.
void TGWYKomunikator::GiveUpJob(const TMessage& job) {
    unconfirmed << job.Channels;
    NextJob();
}

void TGWYKomunikator::NextJob() {
    ++jobsDone;
    ++jobsReported;
    if (jobsDone < static_cast<int>(jobs.size())) return;
    jobs.clear();
    jobsDone = jobsReported = jobsConfirmed = step = 0;
    state = savedState;
    if (unconfirmed.isEmpty()) return;
    const QString message = QStringLiteral("The gateway did not confirm %1.")
                                .arg(unconfirmed.join(QStringLiteral(", ")));
    unconfirmed.clear();
    if (onUnconfirmed) onUnconfirmed(message);
}

void TGWYKomunikator::TakeRegisters(quint8 function, quint16 address,
                                    std::span<const quint16> words) {
    if (!IsRead(function)) return;
    if (sentJob) jobReadWords.assign(words.begin(), words.end());
    if (AreaOf(address) == Area::RxId || AreaOf(address) == Area::Tx)
        configurationBlocks[address].assign(words.begin(), words.end());
    const bool changes = address == CurrentChangesStart && words.size() > ChangeWord::TxChannel;
    if (changes) changeStackEmpty = ChangeStacksEmpty(words);
    distributingChanges = changes;
    SwitchNotification(address, false);
    Distribute(address, words);
    SwitchNotification(address, true);
    distributingChanges = false;
    if (changes && onChangesRead)
        onChangesRead(words[ChangeWord::RxChannel] == NoChange,
                      words[ChangeWord::TxChannel] == NoChange);
}

// Records report one change per group of blocks, not one per block.
void TGWYKomunikator::SwitchNotification(quint16 start, bool on) {
    if (!RxList) return;
    const bool lastRx = start == RxRawRead(RxBlockCount - 1).Start;
    const bool lastTx = start == TxRead(TxBlockCount - 1).Start;
    if (state == InitialRead) {
        if (!on && (start == RxDataRead(0).Start || start == RxIdRead(0).Start))
            RxList->DisableAllNotify();
        if (!on && start == TxRead(0).Start && TxList) TxList->DisableAllNotify();
        if (on && lastRx) RxList->EnableAllNotify();
        if (on && lastTx && TxList) TxList->EnableAllNotify();
    } else if (state == CyclicRead) {
        if (!on && IsRxDataBlock(start)) RxList->DisableAllNotify();
        if (on && AreaOf(start) == Area::RxRaw) RxList->EnableAllNotify();
    }
}

void TGWYKomunikator::Distribute(quint16 start, std::span<const quint16> words) {
    const Area area = AreaOf(start);
    if (area == Area::CurrentChanges && start == CurrentChangesStart) {
        ApplyChanges(words);
        return;
    }
    using RegisterCodec::Block;
    Block block = Block::RxData;
    TSensorList* list = RxList;
    switch (area) {
        case Area::RxData: block = Block::RxData; break;
        case Area::RxId: block = Block::RxId; break;
        case Area::RxRaw: block = Block::RxRaw; break;
        case Area::Tx:
            block = Block::Tx;
            list = TxList;
            break;
        default: return;  // the service block goes to OnReadAnswer only
    }
    if (!list) return;
    for (const ChannelGroup& group : ChannelGroups(start, static_cast<int>(words.size()))) {
        if (group.Channel >= list->Count()) break;
        RegisterCodec::LoadBlockAndNotify(
            *list->GetSensor(group.Channel), block,
            words.subspan(static_cast<size_t>(group.Offset), static_cast<size_t>(group.Length)));
    }
}

// The older of the two reported telegrams goes first, so the newer ends on top.
void TGWYKomunikator::ApplyChanges(std::span<const quint16> words) {
    if (words.size() <= ChangeWord::TxAge) return;
    const quint16 rx = words[ChangeWord::RxChannel];
    const quint16 tx = words[ChangeWord::TxChannel];
    auto applyRx = [&] {
        if (rx < ChannelCount && RxList && rx < RxList->Count()) {
            RegisterCodec::LoadBlockAndNotify(*RxList->GetSensor(rx),
                                              RegisterCodec::Block::RxChange, words);
        }
    };
    auto applyTx = [&] {
        if (tx < ChannelCount && TxList && tx < TxList->Count()) {
            RegisterCodec::LoadBlockAndNotify(*TxList->GetSensor(tx),
                                              RegisterCodec::Block::TxChange, words);
        }
    };
    if (rx != NoChange && tx != NoChange) {
        if (words[ChangeWord::TxAge] >= words[ChangeWord::RxAge]) {
            applyTx();
            applyRx();
        } else {
            applyRx();
            applyTx();
        }
    } else if (rx != NoChange) {
        applyRx();
    } else if (tx != NoChange) {
        applyTx();
    }
}

void TGWYKomunikator::EnterJobMode() {
    if (state == WriteJobs) return;  // the new jobs join the running ones
    jobs.clear();
    jobsDone = jobsReported = 0;
    savedState = state;
    state = WriteJobs;
}

void TGWYKomunikator::Queue(quint8 function, quint16 address, std::vector<quint16> data,
                            quint32 delay, const QString& text) {
    TMessage job(function, static_cast<int>(data.size()), address);
    job.Data = std::move(data);
    job.Delay = delay;
    job.Text = text;
    jobs.push_back(std::move(job));
}

void TGWYKomunikator::QueueBlock(quint8 function, quint16 address, std::vector<quint16> data,
                                 quint32 delay, const QString& channels, const char* done) {
    Queue(function, address, std::move(data), delay,
          QStringLiteral("%1 %2.").arg(channels, QLatin1String(done)));
    jobs.back().Confirm = true;
    jobs.back().Channels = channels;
}

void TGWYKomunikator::SendData(quint16 value, quint16 address) {
    if (!Active()) throw ECommError(LinkTexts::PortInactive);
    EnterJobMode();
    Queue(WriteSingleRegister, address, {value}, 0,
          QStringLiteral("Data sent. (address: %1; data: %2)").arg(address).arg(value));
}

void TGWYKomunikator::SendTxNow(int channel) {
    SendData(SendOption::Immediately, TxSendOptionWrite(channel).Start);
}

void TGWYKomunikator::SetLearnFlag(int channel, quint16 value) {
    SendData(value, TxLearnWrite(channel).Start);
}

void TGWYKomunikator::SetSendOption(int channel, quint16 option) {
    SendData(option, TxSendOptionWrite(channel).Start);
}

void TGWYKomunikator::WriteSetting(quint16 address, quint16 value) { SendData(value, address); }

void TGWYKomunikator::RemoveRxChannel(int channel) {
    EnterJobMode();
    Queue(WriteSingleRegister, CommandWrite().Start, {DeleteRxCommand(channel)}, 0,
          QStringLiteral("Rx channel %1 removed.").arg(IndexToChannel(channel)));
}

void TGWYKomunikator::SaveNewRxChannel(const TNewRxEnOcSensor& record) {
    timer.stop();
    EnterJobMode();
    const int n = record.Index;
    const QString saving = QStringLiteral("Saving Rx channel %1 ...").arg(record.Channel);
    Queue(WriteSingleRegister, CommandWrite().Start, {StoreTeachInCommand(n)}, 0, saving);
    Queue(WriteSingleRegister, RxFuncWrite(n).Start, {record.Func}, 0, saving);
    Queue(WriteSingleRegister, RxTypeWrite(n).Start, {record.Type}, 0,
          QStringLiteral("Rx channel %1 saved.").arg(record.Channel));
    timer.start();
}

void TGWYKomunikator::SaveRxChannel(const TRxEnOcSensor& record) {
    timer.stop();
    EnterJobMode();
    const auto words = RegisterCodec::RxIdWords(record);
    Queue(WriteMultipleRegisters, RxIdWrite(record.Index).Start, {words.begin(), words.end()},
          SaveDelayMs, QStringLiteral("Rx channel %1 saved.").arg(record.Channel));
    timer.start();
}

void TGWYKomunikator::RewriteRxChannels(const TSensorList& records) {
    timer.stop();
    EnterJobMode();
    savedState = InitialRead;  // a full read follows, so the tool shows what the gateway took
    for (int block = 0; block < RxBlockCount; ++block) {
        std::vector<quint16> words;
        for (int n = block * RxChannelsPerBlock; n < (block + 1) * RxChannelsPerBlock; ++n) {
            const auto ids = RegisterCodec::RxIdWords(*records.Get<TRxEnOcSensor>(n));
            words.insert(words.end(), ids.begin(), ids.end());
        }
        const int first = block * RxChannelsPerBlock;
        QueueBlock(WriteMultipleRegisters, RxIdBlockWrite(block).Start, std::move(words),
                   RewriteDelayMs, ChannelsText("Rx", first, RxChannelsPerBlock), "rewritten");
    }
    timer.start();
}

void TGWYKomunikator::RemoveTxChannel(int channel) {
    timer.stop();
    EnterJobMode();
    Queue(WriteMultipleRegisters, TxWrite(channel).Start,
          std::vector<quint16>(TxWordsPerChannel, 0), SaveDelayMs,
          QStringLiteral("Tx channel %1 removed.").arg(IndexToChannel(channel)));
    timer.start();
}

void TGWYKomunikator::SaveTxChannel(const TTxEnOcSensor& record) {
    timer.stop();
    EnterJobMode();
    const auto words = RegisterCodec::TxWords(record);
    Queue(WriteMultipleRegisters, TxWrite(record.Index).Start, {words.begin(), words.end()},
          SaveDelayMs, QStringLiteral("Tx channel %1 saved.").arg(record.Channel));
    timer.start();
}

void TGWYKomunikator::RewriteTxChannels(const TSensorList& records) {
    timer.stop();
    EnterJobMode();
    savedState = InitialRead;
    for (int block = 0; block < TxBlockCount; ++block) {
        std::vector<quint16> words;
        for (int n = block * TxChannelsPerBlock; n < (block + 1) * TxChannelsPerBlock; ++n) {
            const auto tx = RegisterCodec::TxWords(*records.Get<TTxEnOcSensor>(n));
            words.insert(words.end(), tx.begin(), tx.end());
        }
        const int first = block * TxChannelsPerBlock;
        QueueBlock(WriteMultipleRegisters, TxBlockWrite(block).Start, std::move(words),
                   RewriteDelayMs, ChannelsText("Tx", first, TxChannelsPerBlock), "rewritten");
    }
    timer.start();
}

void TGWYKomunikator::ConfirmConfiguration(bool rx, bool tx) {
    timer.stop();
    EnterJobMode();
    auto confirm = [this](const Request& read, const QString& channels) {
        const auto known = configurationBlocks.find(read.Start);
        std::vector<quint16> words = known != configurationBlocks.end()
                                         ? known->second
                                         : std::vector<quint16>(read.Count, 0);
        QueueBlock(ReadHoldingRegisters, read.Start, std::move(words), 0, channels, "confirmed");
        jobs.back().Tries = known != configurationBlocks.end() ? 1 : 0;
    };
    for (int block = 0; rx && block < RxBlockCount; ++block)
        confirm(RxIdRead(block),
                ChannelsText("Rx", block * RxChannelsPerBlock, RxChannelsPerBlock));
    for (int block = 0; tx && block < TxBlockCount; ++block)
        confirm(TxRead(block), ChannelsText("Tx", block * TxChannelsPerBlock, TxChannelsPerBlock));
    timer.start();
}

void TGWYKomunikator::CancelJobs() {
    if (state != WriteJobs) return;
    jobs.clear();
    jobsDone = jobsReported = jobsConfirmed = 0;
    readingBack = false;
    unconfirmed.clear();
    state = savedState;
}
