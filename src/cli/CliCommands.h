/*
 * Declares the commands' common shape: each takes the shared context and its own words and returns
 * an exit status. The context is passed by reference because some commands turn on ctx.json when
 * they meet --json among their words, and the results are written through its streams.
 */
#pragma once

#include "cli/Cli.h"

namespace skyledger::cli {

// One function per command; args are the words after the command name.
int cmdEnsure(CliContext& ctx, const QStringList& args);
int cmdCalc(CliContext& ctx, const QStringList& args);
int cmdRecord(CliContext& ctx, const QStringList& args);
int cmdImport(CliContext& ctx, const QStringList& args);
int cmdTotals(CliContext& ctx, const QStringList& args);
int cmdDump(CliContext& ctx, const QStringList& args);
int cmdResave(CliContext& ctx, const QStringList& args);
int cmdTables(CliContext& ctx, const QStringList& args);
int cmdCheck(CliContext& ctx, const QStringList& args);
int cmdCurrency(CliContext& ctx, const QStringList& args);
int cmdBackups(CliContext& ctx, const QStringList& args);
int cmdUndo(CliContext& ctx, const QStringList& args);
int cmdChart(CliContext& ctx, const QStringList& args);
int cmdSquadron(CliContext& ctx, const QStringList& args);

} // namespace skyledger::cli
