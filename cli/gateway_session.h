#pragma once

#include "channels/sensor_list.h"
#include "cli/cli_arguments.h"
#include "gateway/gwy_komunikator.h"

#include <QTextStream>

#include <memory>

// The console's gateway communicator on the system's serial port, set up from the
// link options; --timeout is its reply time. Nothing when the speed is not one the
// gateway offers (the reason goes to err).
std::unique_ptr<TGWYKomunikator> MakeGatewaySession(const LinkOptions& link, QTextStream& err);

// A session whose communicator reads into 40 Rx and 40 Tx records of its own.
// Without a communicator when the speed is not one the gateway offers.
struct RecordedSession {
    std::unique_ptr<TSensorList> Rx;
    std::unique_ptr<TSensorList> Tx;
    std::unique_ptr<TGWYKomunikator> Gateway;  // last: it goes before the records it reads into
};
RecordedSession MakeRecordedSession(const LinkOptions& link, QTextStream& err);

// Opens the link and starts the read cycle; false (with the reason on err) when
// the port cannot be opened.
bool ConnectGateway(TGWYKomunikator& gateway, QTextStream& err);

// The link status and counters, for a run that failed.
void PrintLinkFailure(const TKomunikator& link, QTextStream& err);
void PrintLinkCounts(const TPocitadloCounts& counts, QTextStream& err);
