#include "cli/config_commands.h"

#include "channels/sensor_list.h"
#include "channels/tx_sensor.h"
#include "cli/exit_codes.h"
#include "cli/gateway_session.h"
#include "files/configuration_file.h"
#include "gateway/read_table.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QTimer>

#include <chrono>

#include <tuple>

#include <unistd.h>

using namespace ConfigurationFile;
using namespace std::chrono_literals;

namespace {

// Runs the event loop until done() holds or the time is up; answers whether it holds.
bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done()) QCoreApplication::quit();
    });
    check.start(20);
    QTimer::singleShot(limit, [] { QCoreApplication::quit(); });
    if (!done()) QCoreApplication::exec();
    return done();
}

// An existing file that a save would refuse: another kind of file, or unreadable.
bool RefusedForSaving(const QString& path) {
    return QFileInfo::exists(path) && !DocumentForSave(path, QDateTime::currentDateTime());
}

QString ProgressBar(int percent) {
    constexpr int Width = 20;
    const int filled = percent * Width / 100;
    return u'[' + QString(filled, u'#') + QString(Width - filled, u'-') + u']';
}

}  // namespace

int RunConfigShow(const CliArguments& arguments, QTextStream& out, QTextStream& err) {
    const auto loaded = LoadWholeFile(arguments.File);
    if (!loaded) {
        err << ReadErrorText(arguments.File) << '\n';
        return ExitCode::BadFile;
    }
    for (const QString& line : loaded->Report)
        out << line << '\n';
    return ExitCode::Ok;
}

int RunConfigPull(const CliArguments& arguments, QTextStream&, QTextStream& err) {
    if (RefusedForSaving(arguments.File)) {
        err << WriteErrorText(arguments.File) << '\n';
        return ExitCode::BadFile;
    }
    RecordedSession session = MakeRecordedSession(arguments.Link, err);
    if (!session.Gateway) return ExitCode::Usage;
    TGWYKomunikator* gateway = session.Gateway.get();
    if (!ConnectGateway(*gateway, err)) return ExitCode::PortUnavailable;

    // Every read of the first full cycle may take a reply's time and one slow tick.
    const auto limit =
        static_cast<int>(ReadTable::InitialRead.size()) * (arguments.Link.Timeout + 600ms) + 2s;
    // A port that goes away ends the run at once, not at the limit.
    RunUntil([&] { return !gateway->Active() || gateway->State() != TGWYKomunikator::InitialRead; },
             limit);
    const bool read = gateway->Active() && gateway->State() != TGWYKomunikator::InitialRead;
    if (!read) {
        gateway->SettleUnansweredRequest();
        PrintLinkFailure(*gateway, err);
        return ExitCode::LinkFailure;
    }
    gateway->Disconnect();

    QDomDocument existing;
    if (ReadDocument(arguments.File, existing)) {
        ReadDescriptions(existing, Kind::Rx, *session.Rx);
        ReadDescriptions(existing, Kind::Tx, *session.Tx);
    }
    if (!SaveWholeFile(arguments.File, arguments.Rx ? session.Rx.get() : nullptr,
                       arguments.Tx ? session.Tx.get() : nullptr, QDateTime::currentDateTime())) {
        err << WriteErrorText(arguments.File) << '\n';
        return ExitCode::BadFile;
    }
    return ExitCode::Ok;
}

int RunConfigPush(const CliArguments& arguments, QTextStream& out, QTextStream& err) {
    auto loaded = LoadWholeFile(arguments.File);
    if (!loaded) {
        err << ReadErrorText(arguments.File) << '\n';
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
    RecordedSession session = MakeRecordedSession(arguments.Link, err);
    if (!session.Gateway) return ExitCode::Usage;
    TGWYKomunikator* gateway = session.Gateway.get();
    if (!ConnectGateway(*gateway, err)) return ExitCode::PortUnavailable;

    const bool terminal = isatty(STDOUT_FILENO) != 0;
    bool done = false;
    gateway->AddProgressHandler(
        [&](const TMessage& job, int percent) {
            if (terminal) out << ProgressBar(percent) << ' ';
            out << QStringLiteral("%1%").arg(percent, 3) << ' ' << job.Text << Qt::endl;
            done = percent == 100;
        },
        &out);
    if (rx) gateway->RewriteRxChannels(*loaded->Rx);
    if (tx) gateway->RewriteTxChannels(*loaded->Tx);

    // Each write waits for its reply and is followed by its long interval.
    const auto jobs = static_cast<int>(gateway->Jobs().size());
    const auto limit = jobs * (arguments.Link.Timeout * (arguments.Link.Retries + 1) + 2500ms) + 2s;
    RunUntil([&] { return done || !gateway->Active(); }, limit);
    if (!done) {
        gateway->SettleUnansweredRequest();
        PrintLinkFailure(*gateway, err);
        return ExitCode::LinkFailure;
    }
    gateway->Disconnect();
    return ExitCode::Ok;
}
