#include "updater/boot_loader_engine.h"

#include "channels/strings_formatting.h"
#include "gateway/register_map.h"
#include "link/modbus_rtu.h"

#include <QElapsedTimer>

#include <algorithm>

using namespace std::chrono_literals;
using namespace BootLoaderFrames;

namespace {

constexpr auto ReadPatience = 2000ms;
constexpr auto WritePatience = 200ms;
constexpr int ReceiveBufferBytes = 251;
// Registers of the read reply, counted from the first register read.
constexpr int VersionWord = GatewayMap::Service::SoftwareVersion - GatewayMap::Updater::ReadStart;
constexpr int BootResultWord = GatewayMap::Service::CommandStatus - GatewayMap::Updater::ReadStart;

TBootLoaderEngine::Clock SteadyClock() {
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    return [clock] { return clock->elapsed(); };
}

quint16 Register(const QByteArray& reply, int index) {
    return ModbusRtu::ReplyWord(std::span(reinterpret_cast<const quint8*>(reply.constData()),
                                          static_cast<size_t>(reply.size())),
                                index);
}

}  // namespace

TBootLoaderEngine::TBootLoaderEngine(std::unique_ptr<SerialPort> serialPort, Clock clock)
    : port(std::move(serialPort)), now(clock ? std::move(clock) : SteadyClock()) {
    // A device that goes away is a port error: closed, as after six failures.
    port->SetLineLostHandler([this](const QString&) {
        failures = MaxFailures;
        if (OnLineLost) OnLineLost();
        Disconnect();
    });
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [this] { Tick(); });
    SetBaudRate(baudRate);
}

TBootLoaderEngine::~TBootLoaderEngine() {
    timer.stop();
    if (port->IsOpen()) port->Close();
}

QString TBootLoaderEngine::StatusText(Status status) {
    switch (status) {
        case Status::Valid: return QStringLiteral("Communication OK");
        case Status::Timeout: return QStringLiteral("Timeout");
        case Status::Busy: return QStringLiteral("Slave busy");
        case Status::Disconnected: return QStringLiteral("Disconnected");
        case Status::ClosedAfterErrors: return QStringLiteral("Communication error - disconnected");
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
    const auto slow =
        std::chrono::milliseconds(bitsPerSecond > 0 ? 2'880'000 / bitsPerSecond : 500);
    idleInterval = std::max(slow, std::chrono::milliseconds(500));
    SetInterval(idleInterval);
}

std::chrono::milliseconds TBootLoaderEngine::Patience(bool read) const {
    const auto wire = read ? WireTime(8, ReadReplyLength, baudRate, parity, stopBits)
                           : WireTime(231, WriteReplyLength, baudRate, parity, stopBits);
    return (read ? ReadPatience : WritePatience) + wire;
}

void TBootLoaderEngine::SetImage(const QByteArray& bytes, const QString& name) {
    image = bytes;
    fileName = name;
}

void TBootLoaderEngine::SetInterval(std::chrono::milliseconds value) {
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
    if (port->IsOpen()) port->Close();  // reopened with the settings of now
    port->SetPortName(portName);
    port->SetBaudRateCode(TBaudRateCode::brUser);
    port->SetUserBaudRate(baudRate);
    port->SetParity(parity);
    port->SetDataBits(TDataBits::Eight);
    port->SetStopBits(stopBits);
    port->SetFlowControl(TFlowControl::None);
    try {
        port->Open();
    } catch (...) {
        awaited = 0;
        shown.Connected = false;
        Changed();
        throw;
    }
    failures = 0;
    link = LinkState::None;
    step = Step::Read;
    awaited = 0;
    shown.Connected = true;
    shown.LinkStatus = Status::None;
    shown.VersionLine.clear();
    Changed();
}

void TBootLoaderEngine::Disconnect() {
    if (port->IsOpen()) port->Close();
    awaited = 0;
    shown.Connected = false;
    const bool aborted = shown.Programming;
    if (aborted) ResetProgramming();
    Changed();
    if (aborted && OnAborted) OnAborted();
}

void TBootLoaderEngine::StartProgramming() {
    pendingStep.reset();
    step = Step::Erase;
    blocksSent = 0;
    startTime = now();
    versionBefore = versionText;
    shown.Programming = true;
    shown.ProgressValue = 0;
    shown.ProgressMaximum = BlockCount(image.size());
    shown.ProgressVisible = true;
    shown.ProgressText = QStringLiteral("Clearing memory...");
    shown.SizeText.clear();
    shown.OpenFileEnabled = false;
    shown.CancelEnabled = true;
    SetInterval(ProgrammingInterval);
    Changed();
}

void TBootLoaderEngine::ResetProgramming() {
    step = Step::Read;
    pendingStep.reset();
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
    return QString::asprintf("%.f s", (now() - startTime) / 1000.0);
}

void TBootLoaderEngine::Tick() {
    if (!port->IsOpen()) {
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
    busyReply = false;
    const int waiting = port->BytesWaiting();
    Receive(waiting, result);

    if (link == LinkState::Valid) shown.LinkStatus = Status::Valid;
    if (link == LinkState::Failed) {
        if (!shown.Programming) {
            // A busy gateway did answer: "Slave busy" says more than "Timeout".
            if (step == Step::Read && !busyReply) shown.LinkStatus = Status::Timeout;
            failures = std::min(failures + 1, MaxFailures);
            if (failures == MaxFailures) port->Close();
        } else {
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
        SetInterval(shown.Programming ? ProgrammingInterval : idleInterval);
    }
    if (link != LinkState::Failed && pendingStep) {
        step = *pendingStep;
        pendingStep.reset();
    }
    if (!(link == LinkState::Waiting && awaited > 0)) RunStep();
    Changed();
    if (result && OnResult) OnResult(*result);  // the state is settled: a box may open now
}

// The bytes received against the reply awaited. They are gathered across ticks, so
// a reply caught in part is judged whole once the rest is in. A corrupt reply keeps
// the request open until its deadline; more bytes than awaited fail it at once.
void TBootLoaderEngine::Receive(int waiting, std::optional<Result>& result) {
    if (waiting > 0) {
        QByteArray bytes(waiting, Qt::Uninitialized);
        const int got = port->Read(reinterpret_cast<quint8*>(bytes.data()), waiting);
        received += bytes.left(std::max(got, 0));
    }
    if (awaited == 0) {
        received.clear();  // nothing asked for: stray bytes go
        return;
    }
    const bool exceptionReply = ModbusRtu::IsException(received);
    if (received.size() > awaited) {
        port->DiscardInput();
        received.clear();
        awaited = 0;
        link = LinkState::Failed;
        return;
    }
    if (received.size() < awaited && !exceptionReply) {
        link = now() > deadline ? LinkState::Failed : LinkState::Waiting;
        return;
    }
    const QByteArray reply = received.left(ReceiveBufferBytes);
    received.clear();
    if (!ModbusRtu::CrcMatches(reply)) {
        // Still awaited: it fails at its deadline unless an answer is judged before.
        link = now() > deadline ? LinkState::Failed : LinkState::Waiting;
        return;
    }
    awaited = 0;
    link = LinkState::Valid;
    ++shown.RepliesHeard;
    if (exceptionReply || (quint8(reply[1]) & ModbusRtu::ExceptionFlag) != 0) {
        link = LinkState::Failed;
        if (quint8(reply[2]) == ModbusRtu::BusyException) {
            busyReply = true;
            shown.LinkStatus = Status::Busy;
            SetInterval(BusyInterval);
        }
        return;
    }
    Evaluate(reply, result);
}

void TBootLoaderEngine::Evaluate(const QByteArray& reply, std::optional<Result>& result) {
    if (quint8(reply[1]) != ModbusRtu::ReadHoldingRegisters) return;
    if (readFlag && step == Step::Read) {
        readFlag = false;
        versionText = StringsFormatting::VersionText(Register(reply, VersionWord));
        shown.VersionLine = QStringLiteral("Gateway FW version: %1").arg(versionText);
    }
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
                if (!port->IsOpen()) return;
                Send(ReadRequest(slave), ReadReplyLength, true);
                readFlag = true;
                break;
            case Step::Erase:
                Send(EraseRequest(slave), WriteReplyLength, false);
                pendingStep = Step::EraseWait;
                break;
            case Step::EraseWait:
                SetInterval(EraseWaitInterval);
                step = Step::StartTransfer;
                awaited = 0;
                break;
            case Step::StartTransfer:
                shown.ProgressText = QStringLiteral("Loading program \"%1\"...").arg(fileName);
                position = 0;
                blockNumber = 0;
                step = Step::SendBlock;
                awaited = 0;
                break;
            case Step::SendBlock: SendBlock(); break;
            case Step::Reset:
                Send(ResetRequest(slave), WriteReplyLength, false);
                shown.ProgressText = QStringLiteral("Rebooting...");
                awaitingResult = true;
                pendingStep = Step::Read;
                break;
        }
    } catch (const std::exception&) {
        failures = MaxFailures;
        Disconnect();
    }
}

void TBootLoaderEngine::SendBlock() {
    Send(BlockRequest(slave, blockNumber, image), WriteReplyLength, false);
    blockAwaited = true;
    position += BlockImageBytes;
    ++blockNumber;
    shown.ProgressValue = blocksSent;
    ++blocksSent;
    const auto length = static_cast<int>(image.size());
    shown.SizeText = QStringLiteral("(%1 of %2 Bytes)").arg(position).arg(length);
    if (position <= length) return;
    // The last block is out; its reply is not required, as the erase's is not.
    shown.ProgressValue = shown.ProgressMaximum;
    shown.CancelEnabled = false;
    shown.ProgressText = QStringLiteral("Memory programming done. (") + Elapsed() + u')';
    shown.SizeText = QStringLiteral("(%1 of %1 Bytes)").arg(length);
    pendingStep = Step::Reset;
    shown.OpenFileEnabled = true;
}

void TBootLoaderEngine::Send(const QByteArray& frame, int replyLength, bool read) {
    port->DiscardInput();
    port->Write(reinterpret_cast<const quint8*>(frame.constData()), static_cast<int>(frame.size()));
    link = LinkState::Failed;  // no reply yet
    awaited = replyLength;
    received.clear();
    blockAwaited = false;
    const auto wire =
        WireTime(static_cast<int>(frame.size()), replyLength, baudRate, parity, stopBits);
    deadline = now() + ((read ? ReadPatience : WritePatience) + wire).count();
}
