#include "cli/CliCommands.h"
#include "cli/EntryFormReport.h"

#include "reference/SqliteReferenceTables.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace skyledger::cli {

namespace {

// The entry form filled by its control names, then "Считать" with the reference database of the
// program folder; prints the form, the messages and the shared values. Exit 1 when a value is
// refused, "Считать" cannot be pressed or the calculation ends early (date, altitude, errors).
int runCalc(CliContext& ctx, const CommandLine& line) {
    const auto input = formInputOfWords(line.arguments());
    if (!input) return line.refuseArguments(ctx, input.error().text());
    EntryForm form;
    SharedState state;
    if (const QString why = fillEntryForm(ctx.today, input.value(), form, state); !why.isEmpty()) {
        ctx.err << why << Qt::endl;
        return ExitRefused;
    }

    ScriptedDialogs dialogs;
    SqliteReferenceTables tables(ctx.programDir);
    const auto run = runCalculation(form, state, dialogs, tables, ctx.today);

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

} // namespace

Command calcCommand() {
    return {.name = u"calc"_s,
            .synopsis = u"ИМЯ=ЗНАЧЕНИЕ ..."_s,
            .summary = u"расчёт СМУ по полям формы"_s,
            .arguments = {formFieldsArgument()},
            .maxArguments = kAnyNumber,
            .run = runCalc};
}

} // namespace skyledger::cli
