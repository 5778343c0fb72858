#pragma once

#include "cli/cli_arguments.h"

#include <QTextStream>

// config show: a configuration file's load report, as the options dialog shows it.
int RunConfigShow(const CliArguments& arguments, QTextStream& out, QTextStream& err);

// config pull: reads the whole gateway, as the read cycle's first full read does,
// and saves the file as a whole-file save with those kinds ticked. The descriptions
// the file already has are kept, since the gateway does not hold them.
int RunConfigPull(const CliArguments& arguments, QTextStream& out, QTextStream& err);

// config push: loads the file as a whole-file load does and rewrites the gateway's
// channels of those kinds, as a connected load does, printing each progress text.
int RunConfigPush(const CliArguments& arguments, QTextStream& out, QTextStream& err);
