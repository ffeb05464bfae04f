#include "cli/CliCommands.h"
#include "cli/EntryFormReport.h"
#include "cli/RecordReport.h"

#include "logbook/RecordFlight.h"
#include "reference/SqliteReferenceTables.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace skyledger::cli {

// record NAME=VALUE...: as calc, then "Записать" when the calculation enabled it; prints where the
// flight went. Exit 1 when the flight was not recorded (the calculation ended early, "Записать"
// stayed disabled, or the recording was refused), with the reason.
int cmdRecord(CliContext& ctx, const QStringList& args) {
    EntryForm form;
    SharedState state;
    if (const QString why = fillEntryForm(ctx, args, form, state); !why.isEmpty()) {
        ctx.err << why << Qt::endl;
        return ExitBadArguments;
    }

    ScriptedDialogs dialogs;
    SqliteReferenceTables tables(ctx.programDir);
    QString refusal = runCalculation(form, state, dialogs, tables);
    std::optional<RecordedFlight> recorded;
    if (refusal.isEmpty() && !form.cmdWriteEnabled)
        refusal = u"Кнопка «Записать» недоступна после расчёта: полёт не записан."_s;
    if (refusal.isEmpty()) {
        const auto before = dialogs.messages().size();
        recorded = ensureLogbookForCli(ctx, state, dialogs)
                       ? cmdWrite_Click(ctx.programDir, form, state, tables, dialogs)
                       : std::nullopt;
        const auto shown = dialogs.messages();
        if (!recorded) refusal = shown.size() > before ? shown.last().text : u"Полёт не записан."_s;
    }

    const auto messages = dialogs.messages();
    if (ctx.json) {
        QJsonObject report = entryReportJson(form, state, messages);
        report.insert(u"recorded"_s, recorded ? recordedFlightJson(*recorded) : QJsonValue());
        ctx.out << QString::fromUtf8(QJsonDocument(report).toJson(QJsonDocument::Indented));
    } else {
        printEntryReport(ctx.out, form, state, messages);
        if (recorded) ctx.out << recordedFlightText(*recorded) << Qt::endl;
    }
    if (refusal.isEmpty()) return ExitOk;
    ctx.err << refusal << Qt::endl;
    return ExitRefused;
}

} // namespace skyledger::cli
