#pragma once

#include "base/Result.h"
#include "base/SharedState.h"
#include "base/UserDialogs.h"
#include "entry/EntryForm.h"
#include "entry/SmuCalculation.h"

#include <QDate>
#include <QStringList>

namespace skyledger {

class ReferenceTables;

// The entry form filled by a script (a command line, a line of an import): the fields by their
// control names and the values to enter, side by side, in the order they are entered.
struct FormInput {
    QStringList names;
    QStringList values;
};

// Whether the entry form has a field or option of that control name.
bool isEntryField(const QString& name);

// Fills a fresh entry form as the pilot would type it (the date field holds `today` unless txtDate
// is given), each field with its change handling. Returns an empty text, or why the form's rules
// refuse a value (an option other than 0 or 1, an entry not in a drop-down, a text too long).
QString fillEntryForm(const QDate& today, const FormInput& input, EntryForm& form, SharedState& state);

// Presses "Считать" on the filled form when it can be pressed. Returns the run when the
// calculation ran to its end, else why it did not (the button unavailable, or the message that
// ended the calculation early). A flight dated after `today` is refused.
Result<CalculationRun> runCalculation(EntryForm& form, SharedState& state, ScriptedDialogs& dialogs,
                                      ReferenceTables& tables, const QDate& today);

} // namespace skyledger
