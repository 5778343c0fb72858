#pragma once

#include "cli/cli_arguments.h"

#include <QTextStream>

// Queues the console's write jobs for a command (rx assign, rx remove, tx send,
// tx remove, tx lrn, tx option, set, settings set) and waits for the gateway's
// acknowledgement of the last; answers the exit status.
int RunJob(const CliArguments& arguments, QTextStream& out, QTextStream& err);
