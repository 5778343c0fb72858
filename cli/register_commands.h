#pragma once

#include "cli/cli_arguments.h"

#include <QTextStream>

// Runs a read or write command against the gateway; answers the exit status.
int RunRegisterCommand(const CliArguments& arguments, QTextStream& out, QTextStream& err);
