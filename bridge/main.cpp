// veltrosa-bridge: gateways into MQTT and Home Assistant.

#include "bridge/bridge.h"
#include "veltrosa_version.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>

#include <csignal>

namespace {

constexpr int ExitOk = 0;
constexpr int ExitUsage = 64;
constexpr int ExitInterrupted = 130;

volatile std::sig_atomic_t stopSignal = 0;

void RequestStop(int signal) { stopSignal = signal; }

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Kelvora"));
    QCoreApplication::setApplicationName(QStringLiteral("Veltrosa"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.contains("--version")) {
        out << "veltrosa-bridge " << VELTROSA_VERSION << Qt::endl;
        return ExitOk;
    }
    const auto parsed = ParseBridgeOptions(arguments, QProcessEnvironment::systemEnvironment());
    if (const auto* problem = std::get_if<QString>(&parsed)) {
        err << "veltrosa-bridge: " << *problem << "\n\n" << BridgeUsage();
        return ExitUsage;
    }
    const BridgeOptions& options = std::get<BridgeOptions>(parsed);
    if (options.Help) {
        out << BridgeUsage();
        return ExitOk;
    }
    Bridge bridge(options);
    QString problem;
    if (!bridge.Start(problem)) {
        err << "veltrosa-bridge: " << problem << Qt::endl;
        return ExitUsage;
    }
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [] {
        if (stopSignal) QCoreApplication::quit();
    });
    watch.start(100);
    QCoreApplication::exec();
    bridge.Stop();
    return stopSignal == SIGINT ? ExitInterrupted : ExitOk;
}
