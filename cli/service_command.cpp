/*
 * Reads the gateway's service register block with one request. It prints three listings built from
 * the same words, first the settings, then the counters, then the new element. A failed exchange
 * prints the master's link report and answers LinkFailure.
 */
#include "cli/service_command.h"

#include "cli/exit_codes.h"
#include "cli/gateway_session.h"
#include "cli/register_session.h"
#include "gateway/register_map.h"
#include "gateway/service_listings.h"

int RunService(const CliArguments& arguments, QTextStream& out, QTextStream& err) {
    auto session = OpenRegisterSession(arguments.Link, err);
    if (!session) return ExitCode::PortUnavailable;
    const GatewayMap::Request read = GatewayMap::ServiceRead();
    const auto answer = session->Exchange(ModbusRtu::Request::Read(read.Start, read.Count));
    if (!answer) {
        PrintLinkFailure(session->Master(), err);
        return ExitCode::LinkFailure;
    }
    for (const QStringList& listing :
         {ServiceListings::Settings(answer->Words), ServiceListings::Counters(answer->Words),
          ServiceListings::NewElement(answer->Words)}) {
        for (const QString& line : listing)
            out << line << '\n';
    }
    return ExitCode::Ok;
}
