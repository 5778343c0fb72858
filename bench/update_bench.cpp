// The firmware updater's speed:
//  - programming an image (256 KiB unless given) through the simulated gateway on a
//    line paced at 115200 Bd, against the pacing bound blocks x 35 ms + 1000 ms
//    (at most 1.03 times), and at 9600 Bd against the wire-time bound blocks x
//    (request + reply time on the line) (at most 1.15 times);
//  - the same at 115200 Bd through ser2net with RFC 2217 on loopback, against the same
//    pacing bound (at most 1.05 times);
//  - the hex view of a 10 MB image: the time until it is shown, and the longest stall.
//   update_bench [KIB] [--skip-9600]

#include "app/dialog_prompts.h"
#include "app/updater/programmer_window.h"
#include "link/named_port.h"
#include "link/system_serial_port.h"
#include "updater/boot_loader_engine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace {

void Verdict(const char* what, double seconds, double bound, double factor) {
    const double ratio = seconds / bound;
    std::printf("%-40s %8.2f s, bound %8.2f s, %.3f times  (target at most %.2f)  %s\n", what,
                seconds, bound, ratio, factor, ratio <= factor ? "met" : "MISSED");
}

quint16 FreeLoopbackPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// ser2net serving the simulator's line with RFC 2217; answers the port's name.
QString ServeWithSer2Net(const QTemporaryDir& work, QProcess& server) {
    const quint16 port = FreeLoopbackPort();
    QFile config(work.filePath("ser2net.yaml"));
    config.open(QIODevice::WriteOnly);
    config.write(QStringLiteral("connection: &gw\n"
                                "  accepter: telnet(rfc2217),tcp,127.0.0.1,%1\n"
                                "  connector: serialdev,%2,115200n81,local\n")
                     .arg(port)
                     .arg(work.filePath("gw"))
                     .toUtf8());
    config.close();
    server.setStandardOutputFile(QProcess::nullDevice());
    server.setStandardErrorFile(QProcess::nullDevice());
    server.start(QStringLiteral("ser2net"),
                 {"-c", config.fileName(), "-n", "-d", "-P", work.filePath("ser2net.pid")});
    server.waitForStarted();
    QThread::msleep(500);
    return QStringLiteral("rfc2217://127.0.0.1:%1").arg(port);
}

// Seconds from the start of programming until the last block is out.
double Programme(const QTemporaryDir& work, const QByteArray& image, quint32 baud,
                 bool throughSer2Net = false) {
    QProcess sim;
    sim.start(QStringLiteral(VELTROSA_GWSIM_PATH),
              {"--empty", "--link", work.filePath("gw"), "--line-speed", QString::number(baud),
               "--reboot-ms", "300"});
    sim.waitForReadyRead(5000);
    QProcess server;
    const QString port = throughSer2Net ? ServeWithSer2Net(work, server) : work.filePath("gw");
    TBootLoaderEngine engine(std::make_unique<NamedPort>());
    engine.SetPortName(port);
    engine.SetBaudRate(baud);
    engine.SetImage(image, QStringLiteral("bench.bin"));
    engine.Connect();
    QElapsedTimer clock;
    double seconds = -1;
    engine.OnChanged = [&] {
        const auto& shown = engine.Shown();
        if (!shown.Programming && !clock.isValid() && !shown.VersionLine.isEmpty()) {
            clock.start();
            engine.StartProgramming();
        } else if (seconds < 0 &&
                   shown.ProgressText.startsWith(QLatin1String("Memory programming done"))) {
            seconds = clock.nsecsElapsed() / 1e9;
            QCoreApplication::quit();
        }
    };
    engine.StartTimer();
    QCoreApplication::exec();
    engine.StopTimer();
    engine.Disconnect();
    server.terminate();
    server.waitForFinished();
    sim.terminate();
    sim.waitForFinished();
    return seconds;
}

void HexView(const QTemporaryDir& work) {
    QByteArray bytes(10'000'000, 0);
    QRandomGenerator generator(1);
    for (char& byte : bytes)
        byte = static_cast<char>(generator.bounded(256));
    QFile file(work.filePath("large.bin"));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    file.close();
    DialogPrompts prompts;
    TForm_Programmer window(std::make_unique<SystemSerialPort>(), prompts);
    window.show();
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    qint64 longest = 0;
    qint64 last = 0;
    QTimer beat;  // a gap between beats is a stall of the event loop
    QObject::connect(&beat, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    clock.start();
    beat.start(5);
    QTimer::singleShot(0, [&] { window.LoadImageFile(file.fileName()); });
    QTimer::singleShot(1500, [] { QCoreApplication::quit(); });
    qint64 shown = -1;
    QObject::connect(window.HexModel(), &QAbstractItemModel::modelReset, [&] {
        QTimer::singleShot(0, [&] {
            window.findChild<QListView*>(QStringLiteral("Memo_FromFile"))->repaint();
            shown = clock.elapsed();
        });
    });
    QCoreApplication::exec();
    std::printf("%-40s %8lld ms  (target at most 1000 ms)  %s\n", "10 MB hex view shown",
                static_cast<long long>(shown), shown >= 0 && shown <= 1000 ? "met" : "MISSED");
    std::printf("%-40s %8lld ms  (target at most 100 ms)  %s\n", "longest stall while it loads",
                static_cast<long long>(longest), longest <= 100 ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int kib = argc > 1 && argv[1][0] != '-' ? std::atoi(argv[1]) : 256;
    const bool skipSlow = QCoreApplication::arguments().contains(QStringLiteral("--skip-9600"));
    QTemporaryDir work;
    QByteArray image(kib * 1024, 0);
    QRandomGenerator generator(2);
    for (char& byte : image)
        byte = static_cast<char>(generator.bounded(256));
    const int blocks = BootLoaderFrames::BlockCount(image.size());

    const double fast = Programme(work, image, 115200);
    Verdict("image programmed at 115200 Bd", fast, blocks * 0.035 + 1.0, 1.03);
    const double network = Programme(work, image, 115200, true);
    Verdict("the same through ser2net (rfc2217)", network, blocks * 0.035 + 1.0, 1.05);
    if (!skipSlow) {
        const double wire =
            BootLoaderFrames::WireTime(231, 8, 9600, TParity::None, TStopBits::One).count() /
            1000.0;
        const double slow = Programme(work, image, 9600);
        Verdict("image programmed at 9600 Bd", slow, blocks * wire, 1.15);
    }
    HexView(work);
    return 0;
}
