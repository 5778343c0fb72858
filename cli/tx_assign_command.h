#pragma once

#include "cli/cli_arguments.h"

#include <QTextStream>

// tx assign: checks the channel as the Tx view's Save does, reads the learn flag
// and send option the channel has in the gateway, and writes its twenty words
// with one request; answers the exit status.
int RunTxAssign(const CliArguments& arguments, QTextStream& out, QTextStream& err);
