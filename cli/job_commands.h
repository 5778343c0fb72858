#pragma once

#include "cli/cli_arguments.h"

#include <QTextStream>

// Queues one of the console's write jobs (rx assign, rx remove, tx send, set) and
// waits for the gateway's acknowledgement; answers the exit status.
int RunJob(const CliArguments& arguments, QTextStream& out, QTextStream& err);
