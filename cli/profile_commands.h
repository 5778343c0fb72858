#pragma once

#include "cli/cli_arguments.h"

#include <QTextStream>

// What a channel's value registers mean, without a gateway: answers the exit status.
int RunDecode(const CliArguments& arguments, QTextStream& out, QTextStream& err);
// The profile catalogue, one TYPE entry a line.
int RunProfiles(const CliArguments& arguments, QTextStream& out);
