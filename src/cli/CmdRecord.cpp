/*
 * Fills an entry form from NAME=VALUE words, runs the calculation on it and records the flight if
 * the calculation allows. The form, SharedState and dialogs are passed from step to step, so each
 * one sees what the earlier ones left there. The report is printed after the attempt, whether or
 * not the flight was recorded.
 */
#include "cli/CliCommands.h"
#include "cli/EntryFormReport.h"
#include "cli/RecordReport.h"

#include "entry/FlightRecording.h"
#include "reference/SqliteReferenceTables.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace skyledger::cli {

namespace {

// As calc, then "Записать" when the calculation enabled it; prints where the flight went. Exit 1
// when the flight was not recorded (a value refused, the calculation ended early, "Записать"
// stayed disabled, or the recording was refused), with the reason.
int runRecord(CliContext& ctx, const CommandLine& line) {
    const auto input = formInputOfWords(line.arguments());
    if (!input) return line.refuseArguments(ctx, input.error().text());
    EntryForm form;
    SharedState state;
    // A value the form refuses ends the run before any report, so with --json nothing is written
    // to ctx.out and only the error stream has the reason.
    if (const QString why = fillEntryForm(ctx.today, input.value(), form, state); !why.isEmpty()) {
        ctx.err << why << Qt::endl;
        return ExitRefused;
    }

    ScriptedDialogs dialogs;
    SqliteReferenceTables tables(ctx.programDir);
    std::optional<RecordedFlight> recorded;
    QString refusal;
    // Each condition is evaluated only if the ones before it succeeded, and the first failure
    // leaves its text in refusal. The order matters: ensureLogbookForCli is not reached until the
    // calculation has enabled recording, so a flight that cannot be recorded does not call for a
    // logbook.
    if (const auto run = runCalculation(form, state, dialogs, tables, ctx.today); !run)
        refusal = run.error().text();
    else if (!form.cmdWriteEnabled)
        refusal = u"Кнопка «Записать» недоступна после расчёта: полёт не записан."_s;
    else if (Status present = ensureLogbookForCli(ctx, state, dialogs); !present)
        refusal = present.error().text();
    else if (auto written = recordEnteredFlight(ctx.programDir, form, state, tables, dialogs); !written)
        refusal = written.error().text();
    else
        recorded = written.value();

    const auto messages = dialogs.messages();
    if (ctx.json) {
        QJsonObject report = entryReportJson(form, state, messages);
        report.insert(u"recorded"_s, recorded ? recordedFlightJson(*recorded) : QJsonValue());
        ctx.out << QString::fromUtf8(QJsonDocument(report).toJson(QJsonDocument::Indented));
    } else {
        printEntryReport(ctx.out, form, state, messages);
        if (recorded) ctx.out << recordedFlightText(*recorded) << Qt::endl;
    }
    // The exit code depends on refusal alone, so a new failing branch must put a non-empty text
    // there.
    if (refusal.isEmpty()) return ExitOk;
    ctx.err << refusal << Qt::endl;
    return ExitRefused;
}

} // namespace

Command recordCommand() {
    return {.name = u"record"_s,
            .synopsis = u"ИМЯ=ЗНАЧЕНИЕ ..."_s,
            .summary = u"расчёт и запись полёта в аэротетрадь"_s,
            .arguments = {formFieldsArgument()},
            .maxArguments = kAnyNumber,
            .run = runRecord};
}

} // namespace skyledger::cli
