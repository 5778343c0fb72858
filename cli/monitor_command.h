#pragma once

#include "cli/cli_arguments.h"

#include <QTextStream>

// Runs the console's read cycle against the gateway and prints what it reports;
// answers the exit status.
int RunMonitor(const CliArguments& arguments, QTextStream& out, QTextStream& err);
