// veltrosa-bridge: gateways into MQTT and Home Assistant.

#include "bridge/bridge.h"
#include "bridge/stop_signals.h"
#include "veltrosa_version.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

// Returned from main: the usage fault when options fail to parse, the superseded one when another
// bridge takes the prefix.
constexpr int ExitOk = 0;
constexpr int ExitUsage = 64;
constexpr int ExitSuperseded = 78;  // another bridge holds the prefix: a configuration fault

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Kelvora"));
    QCoreApplication::setApplicationName(QStringLiteral("Veltrosa"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Drops the program's own name.
    QStringList arguments = QCoreApplication::arguments().mid(1);
    // Checked before parsing, so it answers even when other options are invalid.
    if (arguments.contains("--version")) {
        out << "veltrosa-bridge " << VELTROSA_VERSION << Qt::endl;
        return ExitOk;
    }
    const auto parsed = ParseBridgeOptions(arguments, QProcessEnvironment::systemEnvironment());
    // Parsing yields either a problem text or the options.
    if (const auto* problem = std::get_if<QString>(&parsed)) {
        err << "veltrosa-bridge: " << *problem << "\n\n" << BridgeUsage();
        return ExitUsage;
    }
    const BridgeOptions& options = std::get<BridgeOptions>(parsed);
    if (options.Help) {
        out << BridgeUsage();
        return ExitOk;
    }
    StopSignals stopSignals;
    Bridge bridge(options);
    int exitCode = ExitOk;
    // The exit code comes from the signal, and the bridge is stopped before the event loop ends.
    QObject::connect(&stopSignals, &StopSignals::Received, [&](int signal) {
        exitCode = StopSignals::ExitCode(signal);
        bridge.Stop();
        QCoreApplication::quit();
    });
    // Unlike a stop signal, this path does not call bridge.Stop before quitting.
    QObject::connect(&bridge, &Bridge::Superseded, [&] {
        err << "veltrosa-bridge: another bridge connected to the broker for the prefix \""
            << options.Prefix << "\" and took its place; this one stops. Give each bridge a "
            << "prefix of its own (--prefix)." << Qt::endl;
        exitCode = ExitSuperseded;
        QCoreApplication::quit();
    });
    bridge.Start();
    QCoreApplication::exec();
    // Stays 0 unless a signal or a superseding bridge set it.
    return exitCode;
}
