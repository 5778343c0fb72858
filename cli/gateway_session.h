#pragma once

#include "cli/cli_arguments.h"
#include "gateway/gateway_session.h"

#include <QTextStream>

#include <memory>

// The console's gateway session on the system's serial port, set up from the link
// options; --timeout is its reply time. Nothing when the speed is not one the
// gateway offers (the reason goes to err).
std::unique_ptr<GatewaySession> MakeGatewaySession(const LinkOptions& link, QTextStream& err);

// Opens the link and starts the read cycle; false (with the reason on err) when
// the port cannot be opened.
bool ConnectGateway(TGWYKomunikator& gateway, QTextStream& err);

// The link status and counters, for a run that failed.
void PrintLinkFailure(const TKomunikator& link, QTextStream& err);
void PrintLinkCounts(const TPocitadloCounts& counts, QTextStream& err);
