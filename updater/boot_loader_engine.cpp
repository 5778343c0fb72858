/*
 * Drives a gateway's boot loader over Modbus RTU, polling its firmware version when idle and, on
 * request, erasing and reprogramming it block by block. A timer calls Tick. Replies are stored in
 * `heard` as the master judges them, and each tick's Receive turns the stored reply into a link
 * state. Tick then advances the step and RunStep sends the next request: Read, or Erase,
 * EraseWait, StartTransfer, SendBlock repeated, Reset and a final Read for the boot result. What
 * the user sees lives in `shown` and is announced through OnChanged. Connect must come before
 * ticks can send, and SetImage before StartProgramming.
 */
#include "updater/boot_loader_engine.h"

#include "channels/strings_formatting.h"
#include "gateway/register_map.h"
#include "link/modbus_rtu.h"

#include <QElapsedTimer>

#include <algorithm>

using namespace std::chrono_literals;
using namespace BootLoaderFrames;

namespace {

// Base waits that Patience and Send add to the line time of request and reply.
constexpr auto ReadPatience = 2000ms;
constexpr auto WritePatience = 200ms;
// A corrupt reply leaves the request open for a good copy until the deadline; bytes past
// the reply fail it at once.
constexpr ModbusReplyRules BootLoaderRules{.CorruptReplyEndsRequest = false,
                                           .OverlongEndsRequest = true};
// Registers of the read reply, counted from the first register read.
constexpr int VersionWord = GatewayMap::Service::SoftwareVersion - GatewayMap::Updater::ReadStart;
// Offsets into the read reply's words; Register gives 0 when a reply is shorter than the offset.
constexpr int BootResultWord = GatewayMap::Service::CommandStatus - GatewayMap::Updater::ReadStart;

// The timer is held by a shared pointer, so every copy of the returned clock counts milliseconds
// from the same start.
TBootLoaderEngine::Clock SteadyClock() {
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    return [clock] { return clock->elapsed(); };
}

quint16 Register(const ModbusReply& reply, int index) {
    return index < static_cast<int>(reply.Words.size()) ? reply.Words[static_cast<size_t>(index)]
                                                        : 0;
}

}  // namespace

// Without a clock from the caller, the steady clock is used, starting at construction.
TBootLoaderEngine::TBootLoaderEngine(std::unique_ptr<SerialPort> serialPort, Clock clock)
    : TModbusKomunikator(std::move(serialPort),
                         [this] { return std::chrono::milliseconds(now()); }),
      now(clock ? std::move(clock) : SteadyClock()) {
    SetReplyRules(BootLoaderRules);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [this] { Tick(); });
    // Derives the idle interval from the initial baud rate and sets the timer to it.
    SetBaudRate(baudRate);
}

TBootLoaderEngine::~TBootLoaderEngine() {
    // The timer is stopped before the port closes, so no Tick runs during teardown.
    timer.stop();
    Close();
}

TKomunikator::Verdict TBootLoaderEngine::CheckAnswer(const TCommFrame& answer) {
    const Verdict verdict = TModbusKomunikator::CheckAnswer(answer);
    // The judged reply is kept for the next Tick, so replies are handled at the tick's pace rather
    // than on each port event.
    heard = LastReply();
    return verdict;
}

void TBootLoaderEngine::CheckOverlongAnswer() {
    TModbusKomunikator::CheckOverlongAnswer();
    heard = LastReply();
}

void TBootLoaderEngine::LineLost(const QString& reason) {
    TModbusKomunikator::LineLost(reason);
    // Counting as many failures as allowed makes the next Tick report "Communication error -
    // disconnected". OnLineLost is called before Disconnect's OnAborted.
    failures = MaxFailures;
    if (OnLineLost) OnLineLost();
    Disconnect();
}

QString TBootLoaderEngine::StatusText(Status status) {
    switch (status) {
        case Status::Valid: return QStringLiteral("Communication OK");
        case Status::Timeout: return QStringLiteral("Timeout");
        case Status::Busy: return QStringLiteral("Slave busy");
        case Status::Disconnected: return QStringLiteral("Disconnected");
        case Status::ClosedAfterErrors: return QStringLiteral("Communication error - disconnected");
        // No status shows no text.
        case Status::None: break;
    }
    return {};
}

std::optional<quint32> TBootLoaderEngine::StatusColor(Status status) {
    switch (status) {
        case Status::Valid: return 0x008000;
        case Status::Timeout:
        case Status::Busy:
        case Status::ClosedAfterErrors: return 0xFF0000;
        default: return std::nullopt;
    }
}

// A slow line gets longer idle ticks; at 9600 Bd and faster they are 500 ms.
void TBootLoaderEngine::SetBaudRate(quint32 bitsPerSecond) {
    baudRate = bitsPerSecond;
    // For example, 4800 Bd gives 600 ms and 19200 Bd gives 150 ms, which is raised to 500. A rate
    // of 0 falls back to 500 instead of dividing by zero.
    const auto slow =
        std::chrono::milliseconds(bitsPerSecond > 0 ? 2'880'000 / bitsPerSecond : 500);
    idleInterval = std::max(slow, std::chrono::milliseconds(500));
    SetInterval(idleInterval);
}

std::chrono::milliseconds TBootLoaderEngine::Patience(bool read) const {
    // The same sum as Send, but with fixed request lengths, so the wait can be known before a
    // request exists.
    const auto wire = read ? WireTime(8, ReadReplyLength, baudRate, parity, stopBits)
                           : WireTime(231, WriteReplyLength, baudRate, parity, stopBits);
    return (read ? ReadPatience : WritePatience) + wire + ReplyAllowance();
}

void TBootLoaderEngine::SetImage(const QByteArray& bytes, const QString& name) {
    image = bytes;
    fileName = name;
}

void TBootLoaderEngine::SetInterval(std::chrono::milliseconds value) {
    // QTimer restarts an active timer when its interval is set, so skipping equal values keeps the
    // per-tick call in Tick from pushing each next tick back.
    if (value == interval) return;
    interval = value;
    timer.setInterval(interval);
}

void TBootLoaderEngine::StartTimer() { timer.start(interval); }
void TBootLoaderEngine::StopTimer() { timer.stop(); }

void TBootLoaderEngine::Changed() {
    if (OnChanged) OnChanged();
}

void TBootLoaderEngine::Connect() {
    // Changed port settings only take effect on a fresh Open.
    Close();  // reopened with the settings of now
    TCommSettings settings;
    settings.PortName = portName;
    settings.UserBaudRate = baudRate;
    settings.Parity = parity;
    settings.Databits = TDataBits::Eight;
    settings.Stopbits = stopBits;
    settings.FlowControl = TFlowControl::None;
    SetSettings(settings);
    // A reply from the previous connection must not be judged on the new one.
    heard.reset();
    try {
        Open();
    } catch (...) {
        shown.Connected = false;
        Changed();
        // The view is told that it is disconnected first, then the caller gets the failure.
        throw;
    }
    failures = 0;
    link = LinkState::None;
    // The next Tick polls the version.
    step = Step::Read;
    shown.Connected = true;
    shown.LinkStatus = Status::None;
    shown.VersionLine.clear();
    Changed();
}

void TBootLoaderEngine::Disconnect() {
    Close();
    heard.reset();
    shown.Connected = false;
    // Read before ResetProgramming clears it. OnAborted is called after Changed, so the view is
    // settled and the stage reached is reported.
    const bool aborted = shown.Programming;
    if (aborted) ResetProgramming();
    Changed();
    if (aborted && OnAborted) OnAborted(stage);
}

void TBootLoaderEngine::StartProgramming() {
    // A step left pending by idle polling must not replace the erase.
    pendingStep.reset();
    step = Step::Erase;
    stage = UpdateStage::NotErased;
    blocksSent = 0;
    startTime = now();
    // Kept for the final message, which compares the version before and after.
    versionBefore = versionText;
    shown.Programming = true;
    shown.ProgressValue = 0;
    shown.ProgressMaximum = BlockCount(image.size());
    shown.ProgressVisible = true;
    shown.ProgressText = QStringLiteral("Clearing memory...");
    shown.SizeText.clear();
    shown.OpenFileEnabled = false;
    shown.CancelEnabled = true;
    // The next Tick's RunStep sends the erase.
    SetInterval(ProgrammingInterval);
    Changed();
}

void TBootLoaderEngine::ResetProgramming() {
    step = Step::Read;
    pendingStep.reset();
    // Late replies must not be taken for a version or a boot result.
    readFlag = false;
    awaitingResult = false;
    shown.ProgressValue = 0;
    shown.ProgressVisible = false;
    shown.ProgressText.clear();
    shown.SizeText.clear();
    shown.OpenFileEnabled = true;
    shown.CancelEnabled = false;
    shown.Programming = false;
    SetInterval(idleInterval);
    Changed();
}

QString TBootLoaderEngine::Elapsed() const {
    // No decimals: 12 345 ms prints "12 s".
    return QString::asprintf("%.f s", (now() - startTime) / 1000.0);
}

void TBootLoaderEngine::Tick() {
    if (!Active()) {
        if (shown.Connected) {
            Disconnect();  // as clearing "Connected" does: programming under way is aborted
        }
        shown.LinkStatus =
            failures >= MaxFailures ? Status::ClosedAfterErrors : Status::Disconnected;
        Changed();
        return;
    }
    shown.Connected = true;
    std::optional<Result> result;
    // Cleared before Receive, which sets it only for a busy exception in this tick.
    busyReply = false;
    Receive(result);

    if (link == LinkState::Valid) shown.LinkStatus = Status::Valid;
    if (link == LinkState::Failed) {
        if (!shown.Programming) {
            // A busy gateway did answer: "Slave busy" says more than "Timeout".
            if (step == Step::Read && !busyReply) shown.LinkStatus = Status::Timeout;
            // Consecutive failures are capped. Reaching MaxFailures closes the port, so the next
            // tick takes the inactive branch.
            failures = std::min(failures + 1, MaxFailures);
            if (failures == MaxFailures) Close();
        } else {
            // While programming, failures never close the port; the request is repeated instead.
            failures = 0;
            // The gateway did not take the block: the same one goes again.
            if (step == Step::SendBlock && blockAwaited && blocksSent > 0) {
                position -= BlockImageBytes;
                --blockNumber;
                --blocksSent;
            }
        }
        blockAwaited = false;
    } else {
        // A good or pending tick undoes a busy or erase-wait interval.
        SetInterval(shown.Programming ? ProgrammingInterval : idleInterval);
    }
    // After a failed request the step and any pending step stay, so RunStep repeats the failed
    // request, such as the erase or, after the rewind, the same block.
    if (link != LinkState::Failed && pendingStep) {
        step = *pendingStep;
        pendingStep.reset();
    }
    // No new request goes out while a reply is still expected within its deadline.
    if (!(link == LinkState::Waiting && ExpectedLength() > 0)) RunStep();
    Changed();
    if (result && OnResult) OnResult(*result);  // the state is settled: a box may open now
}

// The reply the master judged since the last tick. A reply caught in part is judged
// once the rest is in; a corrupt one leaves the request open until its deadline.
void TBootLoaderEngine::Receive(std::optional<Result>& result) {
    if (!heard) {
        // Nothing asked for, or still on its way.
        if (ExpectedLength() > 0) {
            // Until the deadline, an unanswered request stays Waiting.
            link = Overdue() ? LinkState::Failed : LinkState::Waiting;
        }
        return;
    }
    const ModbusReply reply = std::move(*heard);
    heard.reset();
    switch (reply.Status) {
        case ModbusStatus::Overlong:
        // An overlong or missing reply fails at once.
        case ModbusStatus::Missing: link = LinkState::Failed; return;
        case ModbusStatus::CrcError:
            // A corrupt copy keeps the request open, as BootLoaderRules allow, in case a good copy
            // follows before the deadline.
            link = Overdue() ? LinkState::Failed : LinkState::Waiting;
            return;
        case ModbusStatus::Exception:
            link = LinkState::Failed;
            ++shown.RepliesHeard;
            // Busy sets its own status and a slower interval. `busyReply` keeps Tick from
            // replacing the status with "Timeout".
            if (reply.ExceptionCode == ModbusRtu::BusyException) {
                busyReply = true;
                shown.LinkStatus = Status::Busy;
                SetInterval(BusyInterval);
            }
            return;
        case ModbusStatus::Ok:
        case ModbusStatus::Refused: break;  // a whole reply with a good CRC: the gateway is there
    }
    link = LinkState::Valid;
    ++shown.RepliesHeard;
    // A refused reply shows that the link works, but it carries no registers to read.
    if (reply.Status == ModbusStatus::Ok) Evaluate(reply, result);
}

void TBootLoaderEngine::Evaluate(const ModbusReply& reply, std::optional<Result>& result) {
    if (reply.Function != ModbusRtu::ReadHoldingRegisters) return;
    // A version is taken only from the reply to a Read step's own request.
    if (readFlag && step == Step::Read) {
        readFlag = false;
        versionText = StringsFormatting::VersionText(Register(reply, VersionWord));
        shown.VersionLine = QStringLiteral("Gateway FW version: %1").arg(versionText);
    }
    // Set only by the Reset step, so the first read reply after reboot carries the boot result.
    if (!awaitingResult) return;
    awaitingResult = false;
    shown.Programming = false;
    const BootResult boot = ResultOfCode(Register(reply, BootResultWord));
    shown.ProgressText = boot.Headline + QStringLiteral(" (") + Elapsed() + u')';
    result = Result{boot.Completed, boot.Headline + QStringLiteral("\r\n") + boot.ResultLine +
                                        QStringLiteral("\r\n") +
                                        QStringLiteral("Actual firmware version is %1 (was %2).")
                                            .arg(versionText, versionBefore)};
}

void TBootLoaderEngine::RunStep() {
    try {
        switch (step) {
            case Step::Read:
                // The port may have closed during this tick.
                if (!Active()) return;
                Send(ReadRequest());
                readFlag = true;
                break;
            case Step::Erase:
                Send(EraseRequest());
                // From here on the memory may be erased, so an abort must report Transferring.
                stage = UpdateStage::Transferring;
                pendingStep = Step::EraseWait;
                break;
            case Step::EraseWait:
                // A longer interval gives the erase time before the first block goes out.
                SetInterval(EraseWaitInterval);
                step = Step::StartTransfer;
                SettleUnansweredRequest();
                break;
            case Step::StartTransfer:
                shown.ProgressText = QStringLiteral("Loading program \"%1\"...").arg(fileName);
                position = 0;
                blockNumber = 0;
                step = Step::SendBlock;
                SettleUnansweredRequest();
                break;
            case Step::SendBlock: SendBlock(); break;
            case Step::Reset:
                Send(ResetRequest());
                shown.ProgressText = QStringLiteral("Rebooting...");
                awaitingResult = true;
                pendingStep = Step::Read;
                break;
        }
    } catch (const std::exception&) {
        // A send that throws ends the connection as a lost line would. Disconnect aborts any
        // update and reports the stage reached.
        failures = MaxFailures;
        Disconnect();
    }
}

void TBootLoaderEngine::SendBlock() {
    Send(BlockRequest(blockNumber, image));
    blockAwaited = true;
    position += BlockImageBytes;
    ++blockNumber;
    // The bar shows the blocks sent before this one.
    shown.ProgressValue = blocksSent;
    ++blocksSent;
    const auto length = static_cast<int>(image.size());
    shown.SizeText = QStringLiteral("(%1 of %2 Bytes)").arg(position).arg(length);
    // The transfer ends with the block after which `position` passes the image length.
    if (position <= length) return;
    // The last block is out; its reply is not required, as the erase's is not.
    shown.ProgressValue = shown.ProgressMaximum;
    shown.CancelEnabled = false;
    shown.ProgressText = QStringLiteral("Memory programming done. (") + Elapsed() + u')';
    shown.SizeText = QStringLiteral("(%1 of %1 Bytes)").arg(length);
    // Reset runs once the next tick does not fail.
    pendingStep = Step::Reset;
    stage = UpdateStage::Transferred;
    shown.OpenFileEnabled = true;
}

// Each request waits its patience plus the time it and its reply take on the line.
void TBootLoaderEngine::Send(const ModbusRtu::Request& request) {
    // Clears any earlier reply, so it cannot be taken as this request's answer.
    heard.reset();
    TModbusKomunikator::Send(request);
    // Stays Failed until Receive hears a reply. SendBlock sets `blockAwaited` again after this
    // call.
    link = LinkState::Failed;  // no reply yet
    blockAwaited = false;
    const bool read = request.Function == ModbusRtu::ReadHoldingRegisters;
    const int replyLength = ModbusRtu::ReplyLength(request.Function, request.Count);
    const auto wire =
        WireTime(ModbusRtu::FrameLength(request), replyLength, baudRate, parity, stopBits);
    SetDeadline((read ? ReadPatience : WritePatience) + wire + ReplyAllowance());
}
