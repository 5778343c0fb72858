// The fault-matrix soak: the headless console (veltrosa-cli monitor --reconnect
// --traffic) against the simulator at 115200 Bd, one fault a minute in turn,
// each on for 45 s and then off for 15 s: drop, corrupt, truncate, extra, delay,
// busy, silent, unplug and plug, and a minute without a fault. Per minute it
// prints the frames counted, the longest gap between accepted replies and the
// time from the fault's end to the first accepted reply; then the monitor's
// resident memory at the start and the end, and "N faults, N recovered, memory
// +X MB". Exits 0 when every target is met.
//   soak MINUTES

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <vector>

namespace {

constexpr qint64 PhaseMs = 60'000;
constexpr qint64 FaultOnMs = 45'000;
// A reply time of 300 ms: a lost reply costs that, the line's rest after it as long,
// and one read interval.
constexpr const char* ReplyTimeMs = "300";
constexpr qint64 QuickRecoveryMs = 700;
constexpr qint64 RecoveryMs = 2000;
constexpr double MemoryGrowthMb = 2.0;

struct Fault {
    const char* name;
    const char* on;   // simulator command at the start, empty for none
    const char* off;  // at FaultOnMs
    bool quick;       // held to QuickRecoveryMs
};

const Fault Faults[] = {
    {"drop", "fault drop 0.5", "fault off", true},
    {"corrupt", "fault corrupt 0.5", "fault off", true},
    {"truncate", "fault truncate 0.5", "fault off", true},
    {"extra", "fault extra 0.5", "fault off", true},
    {"delay", "fault delay 300 0.5", "fault off", false},
    {"busy", "fault busy 0.5", "fault off", true},
    {"silent", "fault silent 45000", "", true},
    {"unplug", "unplug", "plug", false},
    {"none", "", "", false},
};

struct Phase {
    const Fault* fault;
    qint64 start = 0;
    qint64 end = 0;  // when the fault ended
    int requests = 0, accepted = 0, errors = 0;
    qint64 longestGap = 0;
    qint64 recovery = -1;  // fault end to the first accepted reply
};

double ResidentMb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024;
    return 0;
}

qint64 Now() { return QDateTime::currentMSecsSinceEpoch(); }

class Soak {
public:
    explicit Soak(int minutes) : minutes(minutes) {}

    int Run() {
        if (!StartSimulator() || !StartMonitor()) return 2;
        QTimer::singleShot(5000, [this] {
            memoryStart = ResidentMb(monitor.processId());
            NextPhase();
        });
        return QCoreApplication::exec();
    }

private:
    bool StartSimulator() {
        sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        sim.start(QStringLiteral(VELTROSA_GWSIM_PATH),
                  {"--link", work.filePath("gw"), "--line-speed", "115200", "--seed", "11"});
        return sim.waitForStarted() && sim.waitForReadyRead(5000);
    }

    bool StartMonitor() {
        QObject::connect(&monitor, &QProcess::readyReadStandardOutput, [this] { ReadFrames(); });
        QObject::connect(&monitor, &QProcess::finished, [this] {
            if (stopping) return;
            ++crashes;  // it ended by itself: start it again and count it
            std::printf("monitor ended by itself (exit %d)\n", monitor.exitCode());
            StartMonitor();
        });
        monitor.start(QStringLiteral(VELTROSA_CLI_PATH),
                      {"monitor", "--port", work.filePath("gw"), "--reconnect", "--traffic",
                       "--json", "--timeout", ReplyTimeMs});
        return monitor.waitForStarted();
    }

    void Command(const char* text) {
        if (*text) sim.write(QByteArray(text) + '\n');
    }

    void NextPhase() {
        if (static_cast<int>(phases.size()) == minutes) return Finish();
        const Fault& fault = Faults[phases.size() % std::size(Faults)];
        phases.push_back({&fault, Now(), Now() + FaultOnMs});
        Command(fault.on);
        QTimer::singleShot(FaultOnMs, [this, &fault] {
            phases.back().end = Now();
            Command(fault.off);
        });
        QTimer::singleShot(PhaseMs, [this] { NextPhase(); });
    }

    void ReadFrames() {
        while (monitor.canReadLine()) {
            const QJsonObject frame = QJsonDocument::fromJson(monitor.readLine()).object();
            if (frame[QLatin1String("event")] != QLatin1String("frame") || phases.empty()) continue;
            Phase& phase = phases.back();
            const qint64 at = Now();
            if (frame[QLatin1String("direction")] == QLatin1String("TX")) {
                ++phase.requests;
            } else if (frame[QLatin1String("error")].toBool()) {
                ++phase.errors;
            } else {
                ++phase.accepted;
                if (lastAccepted) phase.longestGap = std::max(phase.longestGap, at - lastAccepted);
                lastAccepted = at;
                if (phase.fault->on[0] && phase.recovery < 0 && at >= phase.end)
                    phase.recovery = at - phase.end;
            }
        }
    }

    void Finish() {
        const double memoryEnd = ResidentMb(monitor.processId());
        stopping = true;
        monitor.terminate();
        monitor.waitForFinished(5000);
        sim.write("quit\n");
        sim.waitForFinished(5000);

        int faults = 0, recovered = 0;
        for (const Phase& phase : phases) {
            const bool isFault = phase.fault->on[0] != 0;
            const qint64 limit = phase.fault->quick ? QuickRecoveryMs : RecoveryMs;
            const bool ok = !isFault || (phase.recovery >= 0 && phase.recovery <= limit);
            faults += isFault;
            recovered += isFault && ok;
            std::printf("%-9s Tx %5d  Rx %5d  Err %5d  longest gap %6.2f s", phase.fault->name,
                        phase.requests, phase.accepted, phase.errors, phase.longestGap / 1000.0);
            if (isFault)
                std::printf("  recovered in %s (target <= %lld ms)  %s",
                            phase.recovery < 0
                                ? "never"
                                : qPrintable(QStringLiteral("%1 ms").arg(phase.recovery)),
                            static_cast<long long>(limit), ok ? "ok" : "MISSED");
            std::printf("\n");
        }
        const double growth = memoryEnd - memoryStart;
        std::printf(
            "memory: %.1f MB at the start, %.1f MB at the end (target: growth <= %.0f MB)\n",
            memoryStart, memoryEnd, MemoryGrowthMb);
        std::printf("crashes: %d (target 0)\n", crashes);
        std::printf("%d faults, %d recovered, memory %+.1f MB\n", faults, recovered, growth);
        const bool met = recovered == faults && crashes == 0 && growth <= MemoryGrowthMb;
        QCoreApplication::exit(met ? 0 : 1);
    }

    int minutes;
    QTemporaryDir work;
    QProcess sim;
    QProcess monitor;
    std::vector<Phase> phases;
    qint64 lastAccepted = 0;
    double memoryStart = 0;
    int crashes = 0;
    bool stopping = false;
};

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int minutes = argc > 1 ? std::atoi(argv[1]) : 30;
    if (minutes < 1) {
        std::fprintf(stderr, "usage: soak MINUTES\n");
        return 64;
    }
    Soak soak(minutes);
    return soak.Run();
}
