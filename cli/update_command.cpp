/*
 * Loads a firmware file and drives the boot loader engine inside the Qt event loop, turning its
 * callbacks into console output and an exit code. OnChanged starts programming when the version
 * line first appears, then prints each new progress text or redraws a terminal progress bar.
 * OnResult, OnAborted and a 100 ms watch timer, which handles signals and two patience limits,
 * each set exitCode and quit the loop. After the loop, the reason and what the gateway is left
 * with go to err.
 */
#include "cli/update_command.h"

#include "cli/exit_codes.h"
#include "link/link_counters.h"
#include "link/link_texts.h"
#include "link/named_port.h"
#include "updater/boot_loader_engine.h"
#include "updater/firmware_image.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <csignal>
#include <optional>

#include <unistd.h>

namespace {

// The signal handler only sets this flag; the watch timer acts on it from inside the event loop.
volatile std::sig_atomic_t interrupted = 0;
void Interrupt(int) { interrupted = 1; }

// This is counted from the moment "Rebooting..." is printed; if no result has ended the run by
// then, it ends as a link failure.
constexpr qint64 RestartPatienceMs = 60'000;
// While programming, the engine sends a block again for as long as it goes
// unanswered; the command gives up when the gateway has been silent this long.
constexpr qint64 SilencePatienceMs = 30'000;

QString ProgressBar(int value, int maximum) {
    constexpr int Width = 30;
    // For example, 8424 of 30009 bytes fills 8424*30/30009 = 8 of the 30 cells, and a zero maximum
    // gives an empty bar instead of dividing by zero.
    const int filled = maximum > 0 ? value * Width / maximum : 0;
    return u'[' + QString(filled, u'#') + QString(Width - filled, u'-') + QStringLiteral("] ");
}

}  // namespace

int RunUpdate(const CliArguments& arguments, QTextStream& out, QTextStream& err) {
    FirmwareImage image;
    const FirmwareImage::Load loaded = image.LoadFile(arguments.File);
    if (loaded != FirmwareImage::Load::Loaded) {
        err << FirmwareImage::Message(loaded, arguments.File) << Qt::endl;
        return ExitCode::BadFile;
    }
    TBootLoaderEngine engine(std::make_unique<NamedPort>());
    engine.SetPortName(arguments.Link.Port);
    engine.SetBaudRate(arguments.Link.BaudRate);
    engine.SetParity(arguments.Link.Parity);
    engine.SetStopBits(arguments.Link.Stopbits);
    engine.SetSlaveAddress(arguments.Link.Address);
    engine.SetImage(image.Bytes(), arguments.File.section(u'/', -1));
    try {
        engine.Connect();
    } catch (const ESerialPortError& e) {
        err << LinkTexts::ConnectionFailed << '\n';
        if (!e.Hint().isEmpty()) err << e.Hint() << '\n';
        err << e.what() << Qt::endl;
        return ExitCode::PortUnavailable;
    }
    bool lineLost = false;
    engine.OnLineLost = [&] { lineLost = true; };

    // The bar, redrawn with a carriage return, is shown only on a terminal; redirected output gets
    // just the progress texts.
    const bool terminal = isatty(STDOUT_FILENO) != 0;
    // A value of -1 means the run has not ended yet, and several callbacks act only while it is
    // still negative.
    int exitCode = -1;
    QString printed;
    bool barShown = false;
    QElapsedTimer rebooting;
    QElapsedTimer sinceReply;
    sinceReply.start();
    quint64 repliesHeard = 0;
    QString failure;                       // told at the end in place of the link's status
    std::optional<UpdateStage> abortedAt;  // programming was under way when the run ended
    const QString retry =
        QStringLiteral("Once the gateway answers on %1 again, run the same update again.")
            .arg(arguments.Link.Port);
    engine.OnChanged = [&] {
        const auto& shown = engine.Shown();
        // Any new reply the engine counts restarts the silence clock that the watch timer checks.
        if (shown.RepliesHeard != repliesHeard) {
            repliesHeard = shown.RepliesHeard;
            sinceReply.restart();
        }
        if (!shown.Programming && !shown.VersionLine.isEmpty() && shown.ProgressText.isEmpty() &&
            !shown.ProgressVisible && exitCode < 0 && printed.isEmpty()) {
            out << shown.VersionLine << Qt::endl;  // the gateway answered: program it
            printed = shown.VersionLine;
            engine.StartProgramming();
            return;
        }
        if (shown.ProgressText != printed && !shown.ProgressText.isEmpty()) {
            printed = shown.ProgressText;
            if (printed == QLatin1String("Rebooting...")) rebooting.start();
            if (barShown) out << '\n';  // the bar keeps its line
            barShown = false;
            out << printed << Qt::endl;
        } else if (terminal && shown.Programming && shown.ProgressVisible) {
            out << '\r' << ProgressBar(shown.ProgressValue, shown.ProgressMaximum) << shown.SizeText
                << Qt::flush;
            barShown = true;
        }
        if (!engine.Shown().Connected && !shown.Programming && exitCode < 0) {
            exitCode = ExitCode::LinkFailure;  // six failures: the gateway does not answer
            QCoreApplication::quit();
        }
    };
    engine.OnResult = [&](const TBootLoaderEngine::Result& result) {
        // The result text's CRLF line breaks become plain newlines for the console.
        out << result.Text.split(QStringLiteral("\r\n")).join(u'\n') << Qt::endl;
        exitCode = result.Completed ? ExitCode::Ok : ExitCode::UpdateFailed;
        QCoreApplication::quit();
    };
    engine.OnAborted = [&](UpdateStage stage) {
        abortedAt = stage;
        if (exitCode < 0) exitCode = ExitCode::LinkFailure;
        QCoreApplication::quit();
    };

    std::signal(SIGINT, Interrupt);
    std::signal(SIGTERM, Interrupt);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (interrupted) {
            const UpdateStage stage = engine.Stage();
            const bool programming = engine.Shown().Programming;
            engine.ResetProgramming();
            out << (programming ? AbortedUpdateText(stage, retry)
                                : QStringLiteral("Programming aborted."))
                << Qt::endl;
            exitCode = ExitCode::Interrupted;
            QCoreApplication::quit();
        } else if (rebooting.isValid() && rebooting.elapsed() > RestartPatienceMs) {
            err << "The gateway did not answer after its restart." << Qt::endl;
            abortedAt = engine.Stage();
            exitCode = ExitCode::LinkFailure;
            QCoreApplication::quit();
        } else if (!rebooting.isValid() && engine.Shown().Programming &&
                   sinceReply.elapsed() > SilencePatienceMs) {
            const QString reached = engine.Shown().SizeText;  // "(8424 of 30009 Bytes)"
            failure =
                QStringLiteral("The gateway did not answer for 30 s: programming stopped at %1.")
                    .arg(reached.mid(1, reached.size() - 2));
            abortedAt = engine.Stage();
            exitCode = ExitCode::LinkFailure;
            QCoreApplication::quit();
        }
    });
    watch.start(100);
    engine.StartTimer();
    QCoreApplication::exec();
    // After the loop, the silence message comes first, then a lost line, then the engine's link
    // status, which is skipped if the restart timed out because that case already printed its own
    // message.
    engine.StopTimer();
    // A port that went away is told as every other command tells it.
    if (!failure.isEmpty())
        err << failure << Qt::endl;
    else if (exitCode == ExitCode::LinkFailure && lineLost)
        err << StatusText(StatusCommunicationError) << Qt::endl;
    else if (exitCode == ExitCode::LinkFailure && !rebooting.isValid())
        err << TBootLoaderEngine::StatusText(engine.Shown().LinkStatus) << Qt::endl;
    // What the gateway is left with, after what ended the run.
    if (abortedAt) err << AbortedUpdateText(*abortedAt, retry) << Qt::endl;
    // If the loop ends without any path setting exitCode, the run is still reported as a link
    // failure.
    return exitCode < 0 ? ExitCode::LinkFailure : exitCode;
}
