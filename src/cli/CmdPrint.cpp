/*
 * Turns the command line into a LogbookPrintRequest, loads the logbook, plans its pages and paints
 * them to a PDF. Checks run from cheap to costly: options first, then whether painting is
 * available, and only then the workbook. Wrong options end in refuseArguments with the usage line,
 * while failures of the work itself give ExitRefused.
 */
#include "cli/CliCommands.h"
#include "cli/CliPainting.h"
#include "cli/CliPeriod.h"

#include "base/AppInfo.h"
#include "summaries/LogbookPrint.h"
#include "workbook/biff/XlsReader.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace skyledger::cli {

namespace {

// The logbook's pages for a period (the month of today when none is named) or the whole logbook,
// painted into a PDF file. The logbook is only read.
int runPrintCommand(CliContext& ctx, const CommandLine& line) {
    LogbookPrintRequest request;
    request.scope = LogbookPrintScope::Period;
    request.today = ctx.today;
    // Three cases: "all" selects the whole logbook, any other period or date option goes through
    // readPeriodChoice, and no option at all leaves request.period as constructed. "all" has to be
    // caught first, because the branch below tests the word with periodOptionOf and offers "all"
    // only in its message.
    if (line.value(u"period"_s) == u"all") {
        if (line.isSet(u"from"_s) || line.isSet(u"to"_s))
            return line.refuseArguments(ctx, u"Даты --from и --to задаются только с --period range"_s);
        request.scope = LogbookPrintScope::Whole;
    } else if (line.isSet(u"period"_s) || line.isSet(u"from"_s) || line.isSet(u"to"_s)) {
        // A date given without --period skips this word check and goes straight to
        // readPeriodChoice, which decides whether the combination is acceptable.
        if (line.isSet(u"period"_s) && !periodOptionOf(line.value(u"period"_s)))
            return line.refuseArguments(ctx, u"Неизвестный период «"_s + line.value(u"period"_s) +
                                                 u"»; нужен один из "_s + QString::fromUtf16(kPeriodWords) +
                                                 u"|all"_s);
        if (const QString why = readPeriodChoice(line, request.period); !why.isEmpty())
            return line.refuseArguments(ctx, why);
    }
    const QString pdfPath = line.value(u"out"_s);
    // value() is empty both when --out is absent and when it is given an empty string, so one test
    // covers both.
    if (pdfPath.isEmpty()) return line.refuseArguments(ctx, u"Укажите файл --out ФАЙЛ.pdf."_s);
    if (!pdfPath.endsWith(u".pdf"_s, Qt::CaseInsensitive))
        return line.refuseArguments(ctx, u"Файл «%1» должен оканчиваться на .pdf."_s.arg(pdfPath));
    if (!cliPainting().available()) {
        ctx.err << u"Печать в PDF недоступна: нет графической подсистемы."_s << Qt::endl;
        return ExitRefused;
    }

    const QString logbook = QDir(ctx.programDir).filePath(logbookFileName());
    // A working copy: the print adds its totals to it, and it is never saved.
    auto book = xls::loadWorkbook(logbook);
    if (!book) {
        ctx.err << book.error().text() << Qt::endl;
        return ExitRefused;
    }
    const auto plan = planLogbookPrint(book.value(), request);
    if (!plan) {
        ctx.err << plan.error().text() << Qt::endl;
        return ExitRefused;
    }
    const auto pages =
        cliPainting().writeLogbookPdf(plan.value(), printPageHeader(ctx.programDir, logbook), pdfPath);
    if (!pages) {
        ctx.err << pages.error().text() << Qt::endl;
        return ExitRefused;
    }
    // A relative --out is resolved against the current directory, not programDir, and the full
    // path is what gets reported.
    const QString shownPath = QDir::toNativeSeparators(QFileInfo(pdfPath).absoluteFilePath());
    if (ctx.json) {
        // Compact JSON ends without a newline, hence the Qt::endl after it; the indented form used
        // by other commands brings its own.
        ctx.out << QString::fromUtf8(QJsonDocument(QJsonObject{{u"file"_s, shownPath},
                                                               {u"pages"_s, pages.value()},
                                                               {u"flights"_s, plan->flightCount}})
                                         .toJson(QJsonDocument::Compact))
                << Qt::endl;
        return ExitOk;
    }
    ctx.out << u"Аэротетрадь сохранена в файл %1: страниц %2, полётов %3."_s.arg(shownPath)
                   .arg(pages.value())
                   .arg(plan->flightCount)
            << Qt::endl;
    return ExitOk;
}

} // namespace

Command printCommand() {
    QList<QCommandLineOption> options = periodOptions();
    // Replaces the shared period option with one whose help also names "all". This counts on
    // periodOptions() putting the period option first; if the order changes there, this line would
    // overwrite a different option.
    options[0] = QCommandLineOption(u"period"_s,
                                    u"период: "_s + QString::fromUtf16(kPeriodWords) +
                                        u"|all (вся аэротетрадь); по умолчанию current-month"_s,
                                    u"ПЕРИОД"_s);
    options << QCommandLineOption(u"out"_s, u"файл PDF: страницы аэротетради на листах A4"_s, u"ФАЙЛ.pdf"_s);
    // paints answers true for every command line, since a successful run of this command always
    // writes a PDF.
    return {.name = u"print"_s,
            .synopsis = u"[--period ПЕРИОД|all] [--from ДАТА --to ДАТА] --out ФАЙЛ.pdf"_s,
            .summary = u"страницы аэротетради за период в PDF-файл, с итогами месяцев"_s,
            .options = options,
            .paints = [](const CommandLine&) { return true; },
            .run = runPrintCommand};
}

} // namespace skyledger::cli
