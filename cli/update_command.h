#pragma once

#include "cli/cli_arguments.h"

#include <QTextStream>

// update: programs a firmware image through the gateway's boot loader with the
// updater's own engine, printing its progress and the result box's lines.
int RunUpdate(const CliArguments& arguments, QTextStream& out, QTextStream& err);
