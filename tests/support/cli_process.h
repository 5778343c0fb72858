/*
 * Runs the command-line program named by the build's VELTROSA_CLI_PATH once, waits for it, and
 * collects its exit code and both output streams as UTF-8 text.
 */
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// One run of veltrosa-cli (VELTROSA_CLI_PATH names it).
struct CliRun {
    // Stays -1 when the program did not exit normally, for example when it crashed.
    int exitCode = -1;
    QString out;
    QString err;
};

inline CliRun RunCli(const QStringList& arguments, const QStringList& environment = {},
                     const QString& workingFolder = {}, int waitMs = 30'000) {
    QProcess process;
    if (!workingFolder.isEmpty()) process.setWorkingDirectory(workingFolder);
    if (!environment.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& entry : environment)
            env.insert(entry.section('=', 0, 0), entry.section('=', 1));
        process.setProcessEnvironment(env);
    }
    process.start(QStringLiteral(VELTROSA_CLI_PATH), arguments);
    process.waitForFinished(waitMs);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}
