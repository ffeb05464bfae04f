#include "cli/CliCommands.h"
#include "cli/EntryFormReport.h"

#include "entry/SmuCalculation.h"
#include "host/SqliteReferenceTables.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace skyledger::cli {

// calc NAME=VALUE...: the entry form filled by its control names, then "Считать" with the
// reference database of the program folder; prints the form, the messages and the shared values.
// Exit 1 when "Считать" cannot be pressed or the calculation ends early (date, altitude, errors).
int cmdCalc(CliContext& ctx, const QStringList& args) {
    EntryForm form;
    SharedState state;
    if (const QString why = fillEntryForm(ctx, args, form, state); !why.isEmpty()) {
        ctx.err << why << Qt::endl;
        return ExitBadArguments;
    }

    ScriptedDialogs dialogs;
    QString refusal;
    if (form.cmdOKEnabled) {
        SqliteReferenceTables tables(ctx.programDir);
        const CalculationRun run = cmdOK_Click(form, state, dialogs, tables);
        if (run.outcome != CalculationOutcome::Completed) {
            const auto shown = dialogs.messages();
            refusal = u"Расчёт прерван"_s;
            if (!shown.isEmpty()) refusal += u": "_s + shown.first().title + u" — "_s + shown.first().text;
        }
    } else {
        refusal = u"Кнопка «Считать» недоступна: нужны тип самолёта (cboTyp), часы (txtTpolChas) и минуты "_s
                  u"(txtTpolMin) налёта."_s;
    }

    const auto messages = dialogs.messages();
    if (ctx.json)
        ctx.out << QString::fromUtf8(
            QJsonDocument(entryReportJson(form, state, messages)).toJson(QJsonDocument::Indented));
    else
        printEntryReport(ctx.out, form, state, messages);
    if (refusal.isEmpty()) return ExitOk;
    ctx.err << refusal << Qt::endl;
    return ExitRefused;
}

} // namespace skyledger::cli
