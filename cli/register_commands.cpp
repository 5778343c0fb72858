#include "cli/register_commands.h"

#include "cli/exit_codes.h"
#include "cli/gateway_session.h"
#include "cli/register_session.h"
#include "link/link_texts.h"
#include "link/system_serial_port.h"

namespace {

void PrintFailure(const RegisterSession& session, const QString& reason, QTextStream& err) {
    if (!reason.isEmpty()) {
        err << reason << '\n';
    }
    PrintLinkFailure(session, err);
}

std::function<void()> Request(RegisterSession& session, const CliArguments& arguments) {
    if (arguments.Command == CliCommand::Read) {
        return [&] { session.ReadRegisters(arguments.Start, arguments.Count); };
    }
    if (arguments.Values.size() == 1) {
        return [&] { session.WriteRegister(arguments.Start, arguments.Values.front()); };
    }
    return [&] { session.WriteRegisters(arguments.Start, arguments.Values); };
}

// A read's words, or the acknowledgement as the gateway echoed it.
void PrintAnswer(const CliArguments& arguments, const RegisterAnswer& answer, QTextStream& out) {
    if (arguments.Command == CliCommand::Read) {
        for (size_t i = 0; i < answer.Words.size(); ++i) {
            out << answer.Address + i << ' ' << answer.Words[i] << '\n';
        }
    } else if (arguments.Values.size() == 1) {
        out << "Register " << answer.Address << " written: " << answer.Words.front() << '\n';
    } else {
        out << arguments.Values.size() << " registers written from " << answer.Address << '\n';
    }
}

}  // namespace

int RunRegisterCommand(const CliArguments& arguments, QTextStream& out, QTextStream& err) {
    RegisterSession session(std::make_unique<SystemSerialPort>(), arguments.Link);
    try {
        session.Open();
    } catch (const ESerialPortError& e) {
        err << LinkTexts::ConnectionFailed << '\n' << e.what() << '\n';
        return ExitCode::PortUnavailable;
    }
    try {
        const auto answer = session.Exchange(Request(session, arguments));
        if (!answer) {
            PrintFailure(session, QString(), err);
            return ExitCode::LinkFailure;
        }
        PrintAnswer(arguments, *answer, out);
    } catch (const std::exception& e) {
        PrintFailure(session, QString::fromUtf8(e.what()), err);
        return ExitCode::LinkFailure;
    }
    return ExitCode::Ok;
}
