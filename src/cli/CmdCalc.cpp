#include "cli/CliCommands.h"
#include "cli/EntryFormReport.h"

#include "reference/SqliteReferenceTables.h"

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
    SqliteReferenceTables tables(ctx.programDir);
    const auto run = runCalculation(form, state, dialogs, tables);

    const auto messages = dialogs.messages();
    if (ctx.json)
        ctx.out << QString::fromUtf8(
            QJsonDocument(entryReportJson(form, state, messages)).toJson(QJsonDocument::Indented));
    else
        printEntryReport(ctx.out, form, state, messages);
    if (run) return ExitOk;
    ctx.err << run.error().text() << Qt::endl;
    return ExitRefused;
}

} // namespace skyledger::cli
