#pragma once

#include "base/SharedState.h"
#include "base/UserDialogs.h"
#include "cli/Cli.h"
#include "entry/EntryForm.h"
#include "entry/SmuCalculation.h"

#include <QJsonObject>
#include <QStringList>

namespace skyledger {
class ReferenceTables;
}

namespace skyledger::cli {

// Fills a freshly loaded entry form from NAME=VALUE words as the pilot would type them (the
// date field holds today's date unless txtDate is given). Returns an empty text, or what is
// wrong with the arguments.
QString fillEntryForm(const CliContext& ctx, const QStringList& assignments, EntryForm& form,
                      SharedState& state);

// The same from control names and their values side by side (a line of an import).
QString fillEntryForm(const CliContext& ctx, const QStringList& names, const QStringList& values,
                      EntryForm& form, SharedState& state);

// Presses "Считать" on the filled form when it can be pressed. Returns the run when the
// calculation ran to its end, else why it did not (the button unavailable, or the message that
// ended the calculation early).
Result<CalculationRun> runCalculation(EntryForm& form, SharedState& state, ScriptedDialogs& dialogs,
                                      ReferenceTables& tables);

// The entry form after a run as one JSON object: "fields" (text and visibility of every text
// field and drop-down), "enabled" (cmdOK, cmdWrite), "messages" (title, text, icon in the order
// shown) and "state" (the shared values the calculation sets).
QJsonObject entryReportJson(const EntryForm& form, const SharedState& state,
                            const QList<DialogRecord>& messages);

// The same report as readable text.
void printEntryReport(QTextStream& out, const EntryForm& form, const SharedState& state,
                      const QList<DialogRecord>& messages);

} // namespace skyledger::cli
