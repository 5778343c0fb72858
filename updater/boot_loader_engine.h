#pragma once

#include "link/modbus_komunikator.h"
#include "updater/aborted_update.h"
#include "updater/boot_loader_frames.h"

#include <QByteArray>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The firmware updater's engine: a timer-driven client of a Modbus master on a
// serial port of its own that keeps the link to the boot loader alive and shows the
// firmware version, and on request erases the program memory, sends the image in
// numbered blocks (again and again until the gateway takes each), restarts the
// gateway and reports what the boot loader answered. It holds what the window
// shows; a result is announced only once that state is settled, so a message box
// shown then may let ticks run without harm. It is built on the master, which it
// keeps to itself: the port's settings are the engine's, applied at each Connect.
class TBootLoaderEngine : private TModbusKomunikator {
public:
    enum class Step { Read, Erase, EraseWait, StartTransfer, SendBlock, Reset };
    enum class Status { None, Valid, Timeout, Busy, Disconnected, ClosedAfterErrors };

    // What the window shows.
    struct Display {
        Status LinkStatus = Status::None;
        bool Connected = false;
        QString VersionLine;   // "Gateway FW version: V2.15"
        QString ProgressText;  // "Clearing memory...", "Loading program ..."
        QString SizeText;      // "(432 of 300 Bytes)"
        int ProgressValue = 0;
        int ProgressMaximum = 1;
        bool ProgressVisible = false;
        bool Programming = false;
        bool OpenFileEnabled = true;
        bool CancelEnabled = false;
        // Whole replies with a good CRC, exceptions among them: the gateway is there.
        quint64 RepliesHeard = 0;
    };

    // The boot loader's answer after the restart, as the result box shows it.
    struct Result {
        bool Completed;
        QString Text;  // headline, result line and versions, joined by CR LF
    };

    using Clock = std::function<qint64()>;  // milliseconds, steady

    static constexpr int MaxFailures = 6;
    static constexpr auto ProgrammingInterval = std::chrono::milliseconds(35);
    static constexpr auto BusyInterval = std::chrono::milliseconds(50);
    static constexpr auto EraseWaitInterval = std::chrono::milliseconds(1000);

    explicit TBootLoaderEngine(std::unique_ptr<SerialPort> port, Clock clock = {});
    ~TBootLoaderEngine() override;
    TBootLoaderEngine(const TBootLoaderEngine&) = delete;
    TBootLoaderEngine& operator=(const TBootLoaderEngine&) = delete;

    // The port's settings; they take effect at the next Connect.
    void SetPortName(const QString& name) { portName = name; }
    void SetBaudRate(quint32 bitsPerSecond);
    void SetParity(TParity value) { parity = value; }
    void SetStopBits(TStopBits value) { stopBits = value; }
    using TModbusKomunikator::SetSlaveAddress;
    quint32 BaudRate() const { return baudRate; }
    TParity Parity() const { return parity; }
    TStopBits StopBits() const { return stopBits; }
    using TModbusKomunikator::SlaveAddress;
    const QString& PortName() const { return portName; }

    // The image to program and the name its file is shown by.
    void SetImage(const QByteArray& bytes, const QString& fileName);
    const QByteArray& Image() const { return image; }

    // "Connected" checked: opens the port (raises ESerialPortError) and starts afresh.
    void Connect();
    // "Connected" cleared: closes the port; programming under way is aborted.
    void Disconnect();
    void StartProgramming();
    void ResetProgramming();

    // The timer: started by the owner, then it runs for good at the interval the
    // loop chooses. Tests call Tick themselves.
    void StartTimer();
    void StopTimer();
    void Tick();

    const Display& Shown() const { return shown; }
    std::chrono::milliseconds Interval() const { return interval; }
    std::chrono::milliseconds IdleInterval() const { return idleInterval; }
    // How long a read, or a data block, waits for its reply: 2000 ms for a read,
    // 200 ms for a write, each plus the time request and reply take on the line and
    // the port's allowance for a network.
    std::chrono::milliseconds Patience(bool read) const;
    Step CurrentStep() const { return step; }
    int BlockNumber() const { return blockNumber; }
    // How far the programming under way has come.
    UpdateStage Stage() const { return stage; }
    int Failures() const { return failures; }
    const QString& VersionText() const { return versionText; }

    std::function<void()> OnChanged;
    std::function<void(const Result&)> OnResult;
    // Programming ended by a lost or cleared connection, at that stage.
    std::function<void(UpdateStage)> OnAborted;
    std::function<void()> OnLineLost;  // the port's device went away

    static QString StatusText(Status status);
    // 0xRRGGBB, or nothing for the window text colour.
    static std::optional<quint32> StatusColor(Status status);

protected:
    // The reply judged, kept for the next tick.
    Verdict CheckAnswer(const TCommFrame& answer) override;
    void CheckOverlongAnswer() override;
    // A device that goes away is a port error: closed, as after six failures.
    void LineLost(const QString& reason) override;

private:
    enum class LinkState { None, Failed, Valid, Waiting };

    void Receive(std::optional<Result>& result);
    void Evaluate(const ModbusReply& reply, std::optional<Result>& result);
    void RunStep();
    void SendBlock();
    void Send(const ModbusRtu::Request& request);
    void SetInterval(std::chrono::milliseconds value);
    void Changed();
    QString Elapsed() const;

    Clock now;
    QTimer timer;
    QString portName;
    quint32 baudRate = 115200;
    TParity parity = TParity::None;
    TStopBits stopBits = TStopBits::One;
    std::chrono::milliseconds idleInterval{500};
    std::chrono::milliseconds interval{500};

    QByteArray image;
    QString fileName;

    Step step = Step::Read;
    std::optional<Step> pendingStep;
    LinkState link = LinkState::None;
    std::optional<ModbusReply> heard;  // since the last tick
    bool blockAwaited = false;         // the request in flight is a data block
    bool busyReply = false;            // this tick's reply said the gateway is busy
    int failures = 0;
    bool readFlag = false;
    bool awaitingResult = false;
    UpdateStage stage = UpdateStage::NotErased;
    int position = 0;
    int blockNumber = 0;
    int blocksSent = 0;
    qint64 startTime = 0;
    QString versionText;
    QString versionBefore;
    Display shown;
};
