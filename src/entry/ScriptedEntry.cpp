/*
 * Fills an entry form from name and value pairs and runs the calculation on it, handing refusals
 * back as text or an Error. fillEntryForm comes first; runCalculation then works on the same form
 * and state.
 */
#include "entry/ScriptedEntry.h"

#include "base/DateText.h"
#include "entry/FlightEntry.h"

using namespace Qt::StringLiterals;

namespace skyledger {

bool isEntryField(const QString& name) {
    return EntryForm().field(name).control != nullptr;
}

QString fillEntryForm(const QDate& today, const FormInput& input, EntryForm& form, SharedState& state) {
    // Only the form starts afresh; `state` keeps what it held.
    form = EntryForm();
    form.txtDate = dateToText(today);
    // `values` must be at least as long as `names`, whose size alone bounds the loop.
    for (qsizetype i = 0; i < input.names.size(); ++i) {
        if (const QString why = enterField(form, state, input.names.at(i), input.values.at(i));
            !why.isEmpty())
            return why;
    }
    return {};
}

Result<CalculationRun> runCalculation(EntryForm& form, SharedState& state, ScriptedDialogs& dialogs,
                                      ReferenceTables& tables, const QDate& today) {
    if (!form.cmdOKEnabled)
        return Error{
            u"Кнопка «Считать» недоступна: нужны тип самолёта (cboTyp), часы (txtTpolChas) и минуты "_s
            u"(txtTpolMin) налёта."_s,
            {}};
    CalculationRun run = calculateFlight(form, state, dialogs, tables, today);
    // Completed does not mean recordable: checkEntryComplete may still have set run.writeRefusal.
    if (run.outcome == CalculationOutcome::Completed) return run;
    QString refusal = u"Расчёт прерван"_s;
    if (run.stopReason) refusal += u": "_s + run.stopReason->title + u" — "_s + run.stopReason->text;
    return Error{refusal, {}};
}

} // namespace skyledger
