#pragma once

#include <QProcess>
#include <QTemporaryDir>

// veltrosa-gwsim (VELTROSA_GWSIM_PATH) running for one test, with its link and
// trace in a folder of its own; stopped with SIGTERM at the end.
class SimProcess {
public:
    explicit SimProcess(const QStringList& arguments = {});
    ~SimProcess();

    QString Link() const { return dir.filePath("gw"); }
    QString TracePath() const { return dir.filePath("trace"); }
    QString FirstLine() const { return firstLine; }
    // modbus+tcp://127.0.0.1:PORT when started with --tcp.
    QString TcpPort() const { return tcpPort; }
    // Sends an operator command and answers the simulator's reply line(s).
    QString Command(const QString& text);

private:
    QString ReadLine();

    QTemporaryDir dir;
    QProcess process;
    QString firstLine;
    QString tcpPort;
};
