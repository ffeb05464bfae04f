/*
 * Makes sure the logbook exists, hands the CSV path to importFlights and reports each recorded
 * flight with its CSV line number. Every failure passes through one local function, so the output
 * has the same shape wherever the run stops. SharedState links the steps: ensureLogbookForCli
 * receives it before its LogbookFileName is used to build the logbook's path.
 */
#include "cli/CliCommands.h"
#include "cli/RecordReport.h"

#include "base/SharedState.h"
#include "base/UserDialogs.h"
#include "entry/FlightImport.h"
#include "logbook/LogbookFile.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace skyledger::cli {

namespace {

// The flights of a CSV file recorded in file order by importFlights; prints where each went.
int runImport(CliContext& ctx, const CommandLine& line) {
    // Returns the exit code so that a caller can write "return refuse(...)". With JSON the object
    // holds imported 0 and the reason, and the plain reason still goes to the error stream.
    const auto refuse = [&](const QString& why) {
        if (ctx.json)
            ctx.out << QString::fromUtf8(QJsonDocument(QJsonObject{{u"imported"_s, 0}, {u"error"_s, why}})
                                             .toJson(QJsonDocument::Indented));
        ctx.err << why << Qt::endl;
        return ExitRefused;
    };
    SharedState state;
    ScriptedDialogs noDialogs;
    if (Status present = ensureLogbookForCli(ctx, state, noDialogs); !present)
        return refuse(present.error().text());
    // first() needs at least one word; minArguments = 1 below makes CommandLine::parse refuse an
    // empty list.
    const auto imported = importFlights({line.arguments().first(), ctx.programDir,
                                         logbookFilePath(ctx.programDir, state.LogbookFileName), ctx.today});
    if (!imported) return refuse(imported.error().text());
    if (ctx.json) {
        QJsonArray flights;
        for (const ImportedFlight& f : imported.value()) {
            QJsonObject flight = recordedFlightJson(f.recorded);
            flight.insert(u"line"_s, f.line);
            flights.append(flight);
        }
        ctx.out << QString::fromUtf8(
            QJsonDocument(QJsonObject{{u"imported"_s, flights.size()}, {u"flights"_s, flights}})
                .toJson(QJsonDocument::Indented));
    } else {
        // One flush at the end, not a write for each of thousands of lines.
        for (const ImportedFlight& f : imported.value())
            ctx.out << u"Строка "_s << f.line << u": "_s << recordedFlightText(f.recorded) << u'\n';
        ctx.out << u"Записано полётов: "_s << imported->size() << Qt::endl;
    }
    return ExitOk;
}

} // namespace

Command importCommand() {
    return {.name = u"import"_s,
            .synopsis = u"ФАЙЛ.csv"_s,
            .summary = u"записать полёты из CSV-файла (все или ни одного)"_s,
            .arguments =
                {{u"ФАЙЛ.csv"_s,
                  u"первая строка — имена полей формы (cboTyp, txtTpolChas, ...), далее полёт в строке"_s}},
            .minArguments = 1,
            .maxArguments = 1,
            .run = runImport};
}

} // namespace skyledger::cli
