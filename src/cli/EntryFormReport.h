#pragma once

#include "base/SharedState.h"
#include "base/UserDialogs.h"
#include "cli/Command.h"
#include "entry/EntryForm.h"
#include "entry/ScriptedEntry.h"
#include "entry/SmuCalculation.h"

#include <QJsonObject>
#include <QStringList>

namespace skyledger::cli {

// The entry form's fields and values of NAME=VALUE words; an error when a word is not of that
// form or names no field of the form (the words cannot be read, before any value is entered).
Result<FormInput> formInputOfWords(const QStringList& words);

// The NAME=VALUE words of calc and record, as their help lists them.
CommandArgument formFieldsArgument();

// The entry form after a run as one JSON object: "fields" (text and visibility of every text
// field and drop-down), "enabled" (cmdOK, cmdWrite), "messages" (title, text, icon in the order
// shown) and "state" (the shared values the calculation sets).
QJsonObject entryReportJson(const EntryForm& form, const SharedState& state,
                            const QList<DialogRecord>& messages);

// The same report as readable text.
void printEntryReport(QTextStream& out, const EntryForm& form, const SharedState& state,
                      const QList<DialogRecord>& messages);

} // namespace skyledger::cli
