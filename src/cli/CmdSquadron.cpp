/*
 * Gathers pilots' logbooks, sums them over a period and writes one summary workbook, then prints
 * the same figures as JSON or as text rows. The columns come from squadronColumns(), which both
 * printing helpers walk, so the two forms show the same figures in the same order of evaluation.
 * Unusable logbooks and duplicates travel inside the summary and are reported beside the pilots.
 * Output is printed even when saving failed, and the exit code is settled last.
 */
#include "cli/CliCommands.h"
#include "cli/CliPeriod.h"

#include "summaries/SquadronSummary.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace skyledger::cli {

namespace {

// Durations become text through squadronDurationText and other figures stay JSON numbers, so a
// reader must expect both types. Each column's key becomes a field name beside "pilot" and must
// stay distinct from it, since insert() replaces an existing key.
QJsonObject pilotJson(const PilotTotals& pilot) {
    QJsonObject object{{u"pilot"_s, pilot.pilot}};
    for (const SquadronColumn& column : squadronColumns()) {
        const double value = column.value(pilot);
        object.insert(column.key,
                      column.duration ? QJsonValue(squadronDurationText(value)) : QJsonValue(value));
    }
    return object;
}

// The name is a separate parameter so that the totals row can be printed under totalsLabel by the
// same code as a pilot's row. A plain figure of 12.0 is shown as 12, because QString::number drops
// trailing zeros.
QString figuresLine(const QString& name, const PilotTotals& pilot) {
    QStringList cells{name};
    for (const SquadronColumn& column : squadronColumns()) {
        const double value = column.value(pilot);
        cells << (column.duration ? squadronDurationText(value) : QString::number(value));
    }
    return cells.join(u" | "_s);
}

// The period's totals of every pilot's logbook in one workbook; a logbook that cannot be used is
// listed with its reason and the others are still summed (exit 1 then).
int runSquadron(CliContext& ctx, const CommandLine& line) {
    PeriodChoice choice;
    if (const QString why = readPeriodChoice(line, choice); !why.isEmpty())
        return line.refuseArguments(ctx, why);
    const QString outPath = line.value(u"out"_s);
    const QStringList inputs = line.arguments();
    if (outPath.isEmpty()) return line.refuseArguments(ctx, u"Укажите файл сводки: --out СВОДКА.xls"_s);
    // Tested here instead of through minArguments, which squadronCommand does not set, so the
    // message can say that either files or a folder will do.
    if (inputs.isEmpty())
        return line.refuseArguments(ctx, u"Укажите аэротетради лётчиков: файлы .xls или папку с ними"_s);

    const auto logbooks = squadronLogbooks(inputs, outPath);
    if (!logbooks) {
        ctx.err << logbooks.error().text() << Qt::endl;
        return ExitBadArguments;
    }
    // Has to precede the save: the output path may name one of the logbooks just collected, and
    // writing the summary there would replace a pilot's own data.
    if (const auto logbook = logbookAtSummaryPath(logbooks.value(), outPath))
        return line.refuseArguments(ctx, u"Сводка не может быть записана поверх аэротетради "_s +
                                             QDir::toNativeSeparators(*logbook));

    const auto summary = summariseSquadron(logbooks.value(), choice, ctx.today);
    if (!summary) {
        ctx.err << summary.error().text() << Qt::endl;
        return ExitBadArguments;
    }

    // Nothing read, nothing to sum: no summary file rather than an empty one.
    Status saved = summary->pilots.empty()
                       ? Status(Error{u"Ни одна аэротетрадь не прочитана; сводка не записана."_s, {}})
                       : saveSquadronWorkbook(summary.value(), outPath);

    // Neither branch depends on the save having worked. The JSON object has no field for it, so a
    // JSON caller learns of a failed save from the error stream and the exit code.
    if (ctx.json) {
        QJsonArray pilots, failed, duplicates;
        for (const PilotTotals& pilot : summary->pilots)
            pilots.append(pilotJson(pilot));
        for (const SquadronFailure& f : summary->failed)
            failed.append(
                QJsonObject{{u"file"_s, QDir::toNativeSeparators(f.file)}, {u"message"_s, f.message}});
        for (const SquadronDuplicate& d : summary->duplicates)
            duplicates.append(QJsonObject{{u"file"_s, QDir::toNativeSeparators(d.file)},
                                          {u"same_as"_s, QDir::toNativeSeparators(d.sameAs)}});
        ctx.out << QString::fromUtf8(
            QJsonDocument(
                QJsonObject{{u"pilots"_s, pilots}, {u"failed"_s, failed}, {u"duplicates"_s, duplicates}})
                .toJson(QJsonDocument::Indented));
    } else {
        QStringList header{squadronPilotCaption()};
        for (const SquadronColumn& column : squadronColumns())
            header << column.caption;
        ctx.out << header.join(u" | "_s) << Qt::endl;
        for (const PilotTotals& pilot : summary->pilots)
            ctx.out << figuresLine(pilot.pilot, pilot) << Qt::endl;
        // With no pilots there is no totals row, only the header printed above.
        if (!summary->pilots.empty())
            ctx.out << figuresLine(summary->totalsLabel, squadronTotals(summary->pilots)) << Qt::endl;
        for (const SquadronDuplicate& d : summary->duplicates)
            ctx.out << QDir::toNativeSeparators(d.file) << u" — тот же файл, что и "_s
                    << QDir::toNativeSeparators(d.sameAs) << u": учтён один раз."_s << Qt::endl;
        if (saved) ctx.out << u"Сводка записана в "_s << QDir::toNativeSeparators(outPath) << Qt::endl;
    }
    // Printed in both modes, so with JSON each failure appears in "failed" and here as well.
    for (const SquadronFailure& f : summary->failed)
        ctx.err << QDir::toNativeSeparators(f.file) << u": "_s << f.message << Qt::endl;
    if (!saved) ctx.err << saved.error().text() << Qt::endl;
    // Success needs a saved summary and no failed logbook. With three logbooks of which one is
    // unreadable, the summary of the other two is saved and the result is still ExitRefused.
    // Duplicates do not affect the code.
    return saved && summary->failed.empty() ? ExitOk : ExitRefused;
}

} // namespace

Command squadronCommand() {
    QList<QCommandLineOption> options = periodOptions();
    options << QCommandLineOption(u"out"_s, u"файл сводки, который записать"_s, u"СВОДКА.xls"_s);
    return {.name = u"squadron"_s,
            .synopsis =
                u"--period ПЕРИОД [--from ДАТА --to ДАТА] --out СВОДКА.xls АЭРОТЕТРАДЬ.xls|ПАПКА ..."_s,
            .summary = u"сводка налёта лётчиков эскадрильи за период"_s,
            .options = options,
            .arguments = {{u"АЭРОТЕТРАДЬ.xls|ПАПКА"_s,
                           u"аэротетрадь лётчика или папка, все .xls в которой — аэротетради"_s}},
            .maxArguments = kAnyNumber,
            .run = runSquadron};
}

} // namespace skyledger::cli
