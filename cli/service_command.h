#pragma once

#include "cli/cli_arguments.h"

#include <QTextStream>

// service: reads the gateway's service registers and prints the settings view's
// three listings, line for line; answers the exit status.
int RunService(const CliArguments& arguments, QTextStream& out, QTextStream& err);
