#pragma once

#include "cli/Command.h"

namespace skyledger::cli {

// Every command, in the order the help lists them.
const QList<Command>& commands();

// The declaration of each command (its words, help and what it runs), one a file.
Command ensureCommand();
Command calcCommand();
Command recordCommand();
Command importCommand();
Command totalsCommand();
Command printCommand();
Command dumpCommand();
Command resaveCommand();
Command tablesCommand();
Command checkCommand();
Command currencyCommand();
Command backupsCommand();
Command undoCommand();
Command chartCommand();
Command squadronCommand();

} // namespace skyledger::cli
