/*
 * Drives the summaries run without a window: the yes/no answer is scripted in advance, and
 * callbacks in TotalsRunEnvironment supply the logbook, the PDF and the copied cells. The
 * callbacks fill rows and lines while runTotals works, and the reporting code reads them
 * afterwards together with the dialog and progress records. The outcome decides the exit code and,
 * in text mode, which stream gets the messages.
 */
#include "cli/CliCommands.h"
#include "cli/CliPainting.h"
#include "cli/CliPeriod.h"

#include "base/MainWindowControl.h"
#include "base/Progress.h"
#include "base/SharedState.h"
#include "base/UserDialogs.h"
#include "logbook/EnsureLogbook.h"
#include "summaries/FlightSelection.h"
#include "summaries/TotalsBlock.h"
#include "summaries/TotalsRun.h"
#include "workbook/edit/CellEditing.h"
#include "workbook/model/CellAddress.h"
#include "workbook/model/Workbook.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace skyledger::cli {

namespace {

// These words are the "outcome" values of the JSON output, so changing one changes what callers
// read. Shown is reported as "saved". The switch has no default, which lets a compiler warn when
// an enumerator is added; a value outside the list gives an empty string.
QString outcomeName(TotalsOutcome outcome) {
    switch (outcome) {
    case TotalsOutcome::Shown:
        return u"saved"_s;
    case TotalsOutcome::Printed:
        return u"printed"_s;
    case TotalsOutcome::NoEntries:
        return u"no-entries"_s;
    case TotalsOutcome::NoFlights:
        return u"no-flights"_s;
    case TotalsOutcome::Refused:
        return u"refused"_s;
    case TotalsOutcome::NotSaved:
        return u"not-saved"_s;
    }
    return {};
}

// The summaries run; the print question is answered No (save only) or, with --print, Yes, the
// totals going to a PDF file. Prints the messages, the statuses and rows 7-17 of Лист4.
int runTotalsCommand(CliContext& ctx, const CommandLine& line) {
    PeriodChoice choice;
    if (const QString why = readPeriodChoice(line, choice); !why.isEmpty())
        return line.refuseArguments(ctx, why);
    const QString pdfPath = line.value(u"print"_s);

    SharedState state;
    ScriptedDialogs dialogs;
    // One prepared answer: true when --print has a path, false when the path is empty. It must be
    // set before runTotals, which may ask the question.
    dialogs.yesNoAnswers = {!pdfPath.isEmpty()};
    RecordingProgress progress;
    RecordingMainWindow mainWindow;
    QJsonArray rows;
    QStringList lines;
    // The members are filled by position, so the two empty braces hold places and cannot be
    // dropped. The callbacks capture locals by reference, which means env must not outlive this
    // function.
    TotalsRunEnvironment env{
        ctx.programDir,
        ctx.today,
        state,
        dialogs,
        progress,
        mainWindow,
        [&] { return bool(ensureLogbook(ctx.programDir, state, dialogs, progress, mainWindow)); },
        {},
        {},
        [&](const xls::Workbook& book, int sheetIndex) {
            // The message about the saved PDF is added only after a successful write, and the
            // status is returned so that the run learns of a failure.
            Status written = cliPainting().writeRangeToPdf(book.sheet(sheetIndex), totalsPrintRange(),
                                                           pdfPath, totalsDocumentTitle());
            if (written)
                dialogs.tell(totalsPrintTitle(), totalsPdfSavedText(pdfPath), MessageIcon::Information);
            return written;
        },
        // The totals block as the sheet shows it, taken from the workbook as it was saved.
        [&](const xls::Workbook& book) {
            const xls::Worksheet* totals = book.sheet(kTotalsSheet);
            // Indexes start at zero: rows 6 to 16 are sheet rows 7 to 17, and columns 0 to 20 are
            // A to U. If the sheet is absent the pointer is null, the loop does not start and the
            // output has no rows.
            for (int row = 6; totals && row <= 16; ++row) {
                QJsonObject cells;
                QStringList texts;
                for (int col = 0; col <= 20; ++col) {
                    // An empty cell is left out of the JSON object but keeps its place in the text
                    // line, so the number of separators stays the same in each row. The first row
                    // gives "row": 7 in JSON and starts with " 7: " in text, padded to two
                    // characters.
                    const QString text = xls::displayText(*totals, row, col);
                    texts << text;
                    if (!text.isEmpty()) cells.insert(xls::columnLetters(col), text);
                }
                rows.append(QJsonObject{{u"row"_s, row + 1}, {u"cells"_s, cells}});
                lines << u"%1: "_s.arg(row + 1, 2) + texts.join(u" | "_s);
            }
        }};
    const TotalsOutcome outcome = runTotals(choice, env);
    const bool done = outcome == TotalsOutcome::Shown || outcome == TotalsOutcome::Printed;

    if (ctx.json) {
        QJsonArray messages;
        // Reads records and not messages() because the answer given to each question is reported
        // as well.
        for (const DialogRecord& m : dialogs.records)
            messages.append(QJsonObject{{u"title"_s, m.title},
                                        {u"text"_s, m.text},
                                        {u"icon"_s, iconName(m.icon)},
                                        {u"answer"_s, m.answer}});
        const QJsonObject object{{u"outcome"_s, outcomeName(outcome)},
                                 {u"messages"_s, messages},
                                 {u"statuses"_s, QJsonArray::fromStringList(progress.statuses)},
                                 {u"totals"_s, rows}};
        ctx.out << QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
    } else {
        // A run that did not total tells why on standard error, like every refusal.
        QTextStream& shown = done ? ctx.out : ctx.err;
        for (const DialogRecord& m : dialogs.records)
            shown << u"["_s << m.title << u"] "_s << m.text
                  << (m.answer.isEmpty() ? QString() : u" → "_s + m.answer) << Qt::endl;
        for (const QString& s : std::as_const(progress.statuses))
            shown << u"  "_s << s << Qt::endl;
        for (const QString& l : std::as_const(lines))
            ctx.out << l << Qt::endl;
        // With no dialog recorded nothing above explains the failure, so a general line is printed
        // to keep a refused run from ending without a reason.
        if (!done && dialogs.records.isEmpty()) ctx.err << u"Итоги не подбиты."_s << Qt::endl;
    }
    if (done) return ExitOk;
    // The text branch has already written its reasons to the error stream. With JSON they went to
    // ctx.out, so the last message, or the general line if there is none, is repeated here.
    if (ctx.json) {
        const auto messages = dialogs.messages();
        ctx.err << (messages.isEmpty() ? u"Итоги не подбиты."_s : messages.last().text) << Qt::endl;
    }
    return ExitRefused;
}

} // namespace

Command totalsCommand() {
    QList<QCommandLineOption> options = periodOptions();
    options << QCommandLineOption(u"print"_s, u"напечатать итоги в PDF-файл"_s, u"ФАЙЛ.pdf"_s);
    // paints follows the presence of --print, so a run that only saves the totals does not declare
    // that it paints.
    return {.name = u"totals"_s,
            .synopsis = u"--period ПЕРИОД [--from ДАТА --to ДАТА] [--print ФАЙЛ.pdf]"_s,
            .summary = u"подбить итоги за период"_s,
            .options = options,
            .paints = [](const CommandLine& line) { return line.isSet(u"print"_s); },
            .run = runTotalsCommand};
}

} // namespace skyledger::cli
