#include "gateway/gwy_komunikator.h"

#include "gateway/block_distribution.h"
#include "gateway/read_table.h"
#include "gateway/register_map.h"
#include "link/link_log.h"

#include <algorithm>

using namespace std::chrono_literals;
using namespace GatewayMap;

namespace {

constexpr auto UnansweredInterval = 500ms;  // the pause after a request that got no reply
constexpr quint32 BitTimesPerInterval = 2'880'000;
constexpr auto ShortestInterval = 100ms;

bool IsRead(quint8 function) { return function == ModbusRtu::ReadHoldingRegisters; }

bool IsWrite(quint8 function) {
    return function == ModbusRtu::WriteSingleRegister ||
           function == ModbusRtu::WriteMultipleRegisters;
}

}  // namespace

TGWYKomunikator::TGWYKomunikator(std::unique_ptr<SerialPort> port)
    : TModbusKomunikator(std::move(port)) {
    // A precise timer keeps the request starts on their cadence over hours.
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(1000ms);
    QObject::connect(&timer, &QTimer::timeout, [this] { TimerTick(); });
    timer.start();  // the first tick finds the port closed and stops it
    SetBaudIndex(UsbBaudPosition);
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
    TModbusKomunikator::LineLost(reason);
    timer.stop();
    StacksClosed();
}

void TGWYKomunikator::StacksClosed() { ChangesRead(true, true); }

void TGWYKomunikator::SetBitRate(quint32 bitsPerSecond) {
    if (bitsPerSecond == 0) return;
    SetUserBaudRate(bitsPerSecond);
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
    ReadRegisters(request.Start, request.Count);
}

void TGWYKomunikator::SendJob() {
    TMessage& job = jobs[static_cast<size_t>(jobsDone)];
    if (job.Func == ReadHoldingRegisters || readingBack) {
        SetInterval(baseInterval);
        ReadRegisters(job.Address, static_cast<quint16>(job.Data.size()));
        return;
    }
    if (job.Func == WriteSingleRegister) {
        WriteRegister(job.Address, job.Data.front());
    } else {
        WriteRegisters(job.Address, job.Data);
    }
    if (job.Delay > 0) SetInterval(std::chrono::milliseconds(job.Delay));
}

// Only the reply to the request counts. Any other (a refused, corrupt or exception
// reply) leaves the tick waiting: the next tick finds nothing more on its way and
// sends again after a slow tick.
TKomunikator::Verdict TGWYKomunikator::CheckAnswer(const TCommFrame& answer) {
    const Verdict verdict = TModbusKomunikator::CheckAnswer(answer);
    if (verdict == Verdict::Accepted) TakeReply(LastReply().Function);
    return verdict;
}

void TGWYKomunikator::DoRegisters(quint8 function, quint16 address,
                                  std::span<const quint16> words) {
    TModbusKomunikator::DoRegisters(function, address, words);
    if (!IsRead(function)) return;
    if (sentJob) jobReadWords.assign(words.begin(), words.end());
    if (AreaOf(address) == Area::RxId || AreaOf(address) == Area::Tx)
        configurationBlocks[address].assign(words.begin(), words.end());
    const bool changes = address == CurrentChangesStart && words.size() > ChangeWord::TxChannel;
    if (changes) changeStackEmpty = ChangeStacksEmpty(words);
    using BlockDistribution::Reading;
    const Reading reading = state == InitialRead  ? Reading::Initial
                            : state == CyclicRead ? Reading::Cyclic
                                                  : Reading::Other;
    distributingChanges = changes;
    BlockDistribution::Distribute(RxList, TxList, reading, address, words);
    distributingChanges = false;
    if (changes)
        ChangesRead(words[ChangeWord::RxChannel] == NoChange,
                    words[ChangeWord::TxChannel] == NoChange);
}

void TGWYKomunikator::TakeReply(quint8 function) {
    if (slowed) {
        slowed = false;
        SetInterval(baseInterval);
    }
    if (sentJob) {
        if (!TakeJobReply(function)) return;  // not the reply awaited: the request stays open
    } else {
        if (!IsRead(function)) return;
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
    ReportProgress(jobs[static_cast<size_t>(jobsReported)],
                   jobsConfirmed * 100 / static_cast<int>(jobs.size()));
    NextJob();
}

void TGWYKomunikator::AddProgressHandler(ProgressHandler handler, const void* owner) {
    const auto known =
        std::find_if(progressHandlers.begin(), progressHandlers.end(),
                     [owner](const ProgressListener& l) { return l.owner == owner; });
    if (known == progressHandlers.end()) progressHandlers.push_back({owner, std::move(handler)});
}

void TGWYKomunikator::ReportProgress(const TMessage& job, int percent) {
    // A copy: a handler may register another while it is told.
    const std::vector<ProgressListener> listeners = progressHandlers;
    for (const ProgressListener& listener : listeners) {
        try {
            listener.handler(job, percent);
        } catch (...) {
            // a failing handler must neither stop the writes nor keep the others untold
        }
    }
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

void TGWYKomunikator::CancelJobs() {
    if (state != WriteJobs) return;
    jobs.clear();
    jobsDone = jobsReported = jobsConfirmed = 0;
    readingBack = false;
    unconfirmed.clear();
    state = savedState;
}
