#include "cli/config_commands.h"

#include "channels/sensor_list.h"
#include "channels/tx_sensor.h"
#include "cli/exit_codes.h"
#include "cli/gateway_session.h"
#include "cli/pushed_blocks.h"
#include "files/configuration_file.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

#include <chrono>

#include <tuple>

#include <unistd.h>

using namespace ConfigurationFile;
using namespace std::chrono_literals;

namespace {

// Runs the event loop until done() holds, the port goes away, or the gateway has
// accepted no reply for the given time; answers whether done() holds.
bool RunWhileAnswered(const TGWYKomunikator& gateway, const std::function<bool()>& done,
                      std::chrono::milliseconds patience) {
    QElapsedTimer quiet;
    quiet.start();
    quint32 replies = gateway.Counts().Rx;
    auto over = [&] {
        if (gateway.Counts().Rx != replies) {
            replies = gateway.Counts().Rx;
            quiet.restart();
        }
        return done() || !gateway.Active() || quiet.elapsed() > patience.count();
    };
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (over()) QCoreApplication::quit();
    });
    check.start(20);
    if (!over()) QCoreApplication::exec();
    return done();
}

// How long a run waits for the gateway's next accepted reply: every try of a request
// may take its reply time and the line's rest after it, and a block written in a
// rewrite is read back only after the gateway's time for storing it.
std::chrono::milliseconds Patience(const LinkOptions& link) {
    return (link.Retries + 1) * 2 * link.Timeout + 2500ms;
}

// The job list is through, confirmed or not.
bool JobsThrough(const TGWYKomunikator& gateway) {
    return gateway.State() != TGWYKomunikator::WriteJobs;
}

// An existing file that a save would refuse: another kind of file, or unreadable;
// the reason goes to `fault`.
bool RefusedForSaving(const QString& path, QString& fault) {
    return QFileInfo::exists(path) && !DocumentForSave(path, QDateTime::currentDateTime(), &fault);
}

QString ProgressBar(int percent) {
    constexpr int Width = 20;
    const int filled = percent * Width / 100;
    return u'[' + QString(filled, u'#') + QString(Width - filled, u'-') + u']';
}

}  // namespace

int RunConfigShow(const CliArguments& arguments, QTextStream& out, QTextStream& err) {
    QString fault;
    const auto loaded = LoadWholeFile(arguments.File, &fault);
    if (!loaded) {
        err << ReadErrorText(arguments.File, fault) << '\n';
        return ExitCode::BadFile;
    }
    for (const QString& line : loaded->Report)
        out << line << '\n';
    return ExitCode::Ok;
}

int RunConfigPull(const CliArguments& arguments, QTextStream&, QTextStream& err) {
    QString fault;
    if (RefusedForSaving(arguments.File, fault)) {
        err << WriteErrorText(arguments.File, fault) << '\n';
        return ExitCode::BadFile;
    }
    const auto session = MakeGatewaySession(arguments.Link, err);
    if (!session) return ExitCode::Usage;
    TGWYKomunikator* gateway = &session->Link();
    if (!ConnectGateway(*gateway, err)) return ExitCode::PortUnavailable;

    // The first full read, then every ID and Tx block again until two reads agree.
    QString unconfirmed;
    QObject::connect(session.get(), &GatewaySession::JobsUnconfirmed,
                     [&](const QString& message) { unconfirmed = message; });
    const auto patience = Patience(arguments.Link);
    const bool read =
        RunWhileAnswered(
            *gateway, [&] { return gateway->State() != TGWYKomunikator::InitialRead; }, patience) &&
        gateway->Active();
    if (read) gateway->ConfirmConfiguration(arguments.Rx, arguments.Tx);
    if (!read ||
        !RunWhileAnswered(
            *gateway, [&] { return JobsThrough(*gateway); }, patience) ||
        !gateway->Active() || !unconfirmed.isEmpty()) {
        gateway->SettleUnansweredRequest();
        if (!unconfirmed.isEmpty()) err << unconfirmed << '\n';
        PrintLinkFailure(*gateway, err);
        return ExitCode::LinkFailure;
    }
    gateway->Disconnect();

    QDomDocument existing;
    if (ReadDocument(arguments.File, existing)) {
        ReadDescriptions(existing, Kind::Rx, session->RxChannels());
        ReadDescriptions(existing, Kind::Tx, session->TxChannels());
    }
    if (!SaveWholeFile(arguments.File, arguments.Rx ? &session->RxChannels() : nullptr,
                       arguments.Tx ? &session->TxChannels() : nullptr,
                       QDateTime::currentDateTime(), &fault)) {
        err << WriteErrorText(arguments.File, fault) << '\n';
        return ExitCode::BadFile;
    }
    return ExitCode::Ok;
}

int RunConfigPush(const CliArguments& arguments, QTextStream& out, QTextStream& err) {
    QString fault;
    auto loaded = LoadWholeFile(arguments.File, &fault);
    if (!loaded) {
        err << ReadErrorText(arguments.File, fault) << '\n';
        return ExitCode::BadFile;
    }
    // Unless a kind is asked for, only the kinds the file holds are written: a file
    // of Tx channels must not clear every Rx channel. A kind asked for that the file
    // lacks is cleared, and said so first.
    const bool rx = arguments.KindsNamed ? arguments.Rx : HoldsKind(loaded->Document, Kind::Rx);
    const bool tx = arguments.KindsNamed ? arguments.Tx : HoldsKind(loaded->Document, Kind::Tx);
    if (!rx && !tx) {
        err << QStringLiteral("The file holds no channels: \"%1\"").arg(arguments.File) << '\n';
        return ExitCode::BadFile;
    }
    for (const auto& [asked, kind, name] :
         {std::tuple{rx, Kind::Rx, "Rx"}, std::tuple{tx, Kind::Tx, "Tx"}}) {
        if (asked && !HoldsKind(loaded->Document, kind))
            out << QStringLiteral(
                       "The file holds no %1 channels: all 40 %1 channels will be cleared.")
                       .arg(QLatin1String(name))
                << Qt::endl;
    }
    const auto session = MakeGatewaySession(arguments.Link, err);
    if (!session) return ExitCode::Usage;
    TGWYKomunikator* gateway = &session->Link();
    if (!ConnectGateway(*gateway, err)) return ExitCode::PortUnavailable;

    const bool terminal = isatty(STDOUT_FILENO) != 0;
    PushedBlocks pushed(rx, tx);
    QObject::connect(
        session.get(), &GatewaySession::JobAcknowledged, [&](const TMessage& job, int percent) {
            pushed.Confirmed(job.Address);
            if (terminal) out << ProgressBar(percent) << ' ';
            out << QStringLiteral("%1%").arg(percent, 3) << ' ' << job.Text << Qt::endl;
        });
    QString unconfirmed;
    QObject::connect(session.get(), &GatewaySession::JobsUnconfirmed,
                     [&](const QString& message) { unconfirmed = message; });
    if (rx) gateway->RewriteRxChannels(*loaded->Rx);
    if (tx) gateway->RewriteTxChannels(*loaded->Tx);

    // Each block is written, read back, and written again while it differs.
    const bool through = RunWhileAnswered(
        *gateway, [&] { return JobsThrough(*gateway); }, Patience(arguments.Link));
    if (!through || !gateway->Active() || !unconfirmed.isEmpty()) {
        gateway->SettleUnansweredRequest();
        if (!unconfirmed.isEmpty()) err << unconfirmed << '\n';
        PrintLinkFailure(*gateway, err);
        // Cut off before its end, the push leaves some blocks new and some old.
        if (!through || !gateway->Active()) err << pushed.CutOffReport().join(u'\n') << '\n';
        return ExitCode::LinkFailure;
    }
    gateway->Disconnect();
    return ExitCode::Ok;
}
