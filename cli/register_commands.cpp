/*
 * Runs one register read or write against the gateway. It opens a session from the link options,
 * builds a Modbus request from the command and its values, and exchanges it with retries. It then
 * prints the words read or the write's acknowledgement. A failure prints its reason, if there is
 * one, and then the master's link report, and the command answers LinkFailure.
 */
#include "cli/register_commands.h"

#include "cli/exit_codes.h"
#include "cli/gateway_session.h"
#include "cli/register_session.h"

namespace {

void PrintFailure(const RegisterSession& session, const QString& reason, QTextStream& err) {
    if (!reason.isEmpty()) {
        err << reason << '\n';
    }
    PrintLinkFailure(session.Master(), err);
}

ModbusRtu::Request Request(const CliArguments& arguments) {
    // Any command other than Read is taken as a write: one value uses the write-one request, and
    // more values use write-many.
    if (arguments.Command == CliCommand::Read) {
        return ModbusRtu::Request::Read(arguments.Start, arguments.Count);
    }
    if (arguments.Values.size() == 1) {
        return ModbusRtu::Request::WriteOne(arguments.Start, arguments.Values.front());
    }
    return ModbusRtu::Request::WriteMany(arguments.Start,
                                         {arguments.Values.begin(), arguments.Values.end()});
}

// A read's words, or the acknowledgement as the gateway echoed it.
void PrintAnswer(const CliArguments& arguments, const RegisterAnswer& answer, QTextStream& out) {
    if (arguments.Command == CliCommand::Read) {
        for (size_t i = 0; i < answer.Words.size(); ++i) {
            // Each word is printed with its register number, so a read from 100 that answers three
            // words prints 100, 101 and 102.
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
    const auto opened = OpenRegisterSession(arguments.Link, err);
    if (!opened) return ExitCode::PortUnavailable;
    RegisterSession& session = *opened;
    try {
        const auto answer = session.Exchange(Request(arguments));
        if (!answer) {
            // No reason is passed here, because the exchange simply ended without an accepted
            // reply; the master's own report says why.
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
