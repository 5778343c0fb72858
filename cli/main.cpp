/*
 * Entry point of the console tool: parses the arguments, hands each command to its runner and
 * returns that runner's exit status. Help and version are answered here without opening any port.
 * A parse error prints the reason, then the usage text, on stderr and exits with the usage status.
 */
#include "cli/cli_arguments.h"
#include "cli/config_commands.h"
#include "cli/exit_codes.h"
#include "cli/job_commands.h"
#include "cli/monitor_command.h"
#include "cli/profile_commands.h"
#include "cli/register_commands.h"
#include "cli/service_command.h"
#include "cli/tx_assign_command.h"
#include "cli/update_command.h"
#include "veltrosa_version.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char* argv[]) {
    // The application object has to exist before app.arguments() is read and before any runner
    // starts the event loop.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("veltrosa-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELTROSA_VERSION));

    QTextStream out(stdout);
    QTextStream err(stderr);

    // The first argument is the program itself, so parsing starts with the second.
    const auto parsed = ParseArguments(app.arguments().mid(1));
    if (const auto* problem = std::get_if<QString>(&parsed)) {
        err << "veltrosa-cli: " << *problem << "\n\n" << UsageText();
        return ExitCode::Usage;
    }
    const auto& arguments = std::get<CliArguments>(parsed);
    switch (arguments.Command) {
        case CliCommand::Help: out << UsageText(); return ExitCode::Ok;
        case CliCommand::Version:
            out << "veltrosa-cli " << VELTROSA_VERSION << '\n';
            return ExitCode::Ok;
        case CliCommand::Read:
        case CliCommand::Write: return RunRegisterCommand(arguments, out, err);
        case CliCommand::Decode: return RunDecode(arguments, out, err);
        case CliCommand::Profiles: return RunProfiles(arguments, out);
        case CliCommand::Monitor: return RunMonitor(arguments, out, err);
        case CliCommand::Service: return RunService(arguments, out, err);
        case CliCommand::ConfigShow: return RunConfigShow(arguments, out, err);
        case CliCommand::ConfigPull: return RunConfigPull(arguments, out, err);
        case CliCommand::ConfigPush: return RunConfigPush(arguments, out, err);
        case CliCommand::Update: return RunUpdate(arguments, out, err);
        case CliCommand::TxAssign: return RunTxAssign(arguments, out, err);
        case CliCommand::RxAssign:
        case CliCommand::RxRemove:
        case CliCommand::TxSend:
        case CliCommand::TxRemove:
        case CliCommand::TxLrn:
        case CliCommand::TxOption:
        case CliCommand::Set:
        case CliCommand::SettingsSet: return RunJob(arguments, out, err);
    }
    // Reached only when the command holds a value that the switch does not name.
    return ExitCode::Usage;
}
