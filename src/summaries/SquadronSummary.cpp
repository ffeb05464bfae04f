/*
 * Totals one period over many pilots' logbooks and lays the result out as a one-sheet workbook.
 * The given files and folders are first expanded into a list of logbooks; each is then loaded,
 * totalled for day and night and filed as a pilot, a failure or a duplicate. The period step runs
 * once before the loop, and each logbook is totalled with the state it set. The sheet is built
 * from the finished summary alone, with one table of columns supplying its captions, formats and
 * figures.
 */
#include "summaries/SquadronSummary.h"

#include "base/FileReplace.h"
#include "base/Progress.h"
#include "base/SharedState.h"
#include "logbook/LogbookGrid.h"
#include "workbook/biff/XlsReader.h"
#include "workbook/biff/XlsSave.h"
#include "workbook/edit/CellEditing.h"
#include "workbook/edit/SheetFormatting.h"
#include "workbook/format/NumberFormatter.h"
#include "workbook/model/CellAddress.h"
#include "workbook/model/Workbook.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {

const QString kDurationFormat = u"[h]:mm"_s;
const QString kCountFormat = u"0"_s;

// Case is ignored, so "A.XLS" passes; the suffix must match whole, so "a.xlsx" does not.
bool isXlsFile(const QFileInfo& file) {
    return file.suffix().compare(u"xls"_s, Qt::CaseInsensitive) == 0;
}

} // namespace

// Worked out anew on each call from a copy of `day`, so the stored figures stay as they are and
// cannot disagree with the sum.
CategorySums PilotTotals::all() const {
    CategorySums sums = day;
    sums += night;
    return sums;
}

// The result's `pilot` stays empty, and an empty list gives a default PilotTotals.
PilotTotals squadronTotals(const std::vector<PilotTotals>& pilots) {
    PilotTotals totals;
    for (const PilotTotals& pilot : pilots) {
        totals.day += pilot.day;
        totals.night += pilot.night;
    }
    return totals;
}

// The order here is the order on the sheet: entry 0 goes to column B, after the pilot's name. The
// list is built on the first call and lives as long as the program, so references to it stay
// valid. The lambdas must capture nothing and return double to convert to the `value` pointer; an
// entry over an integer field would need a cast.
const std::vector<SquadronColumn>& squadronColumns() {
    // The logbook's own headings where a staff officer reads the same figure there.
    static const std::vector<SquadronColumn> columns = {
        {u"Количество полётов"_s, u"flights"_s, false, [](const PilotTotals& p) { return p.all().flights; }},
        {u"Налёт общий"_s, u"total"_s, true, [](const PilotTotals& p) { return p.all().total; }},
        {u"в закрытой кабине"_s, u"hood"_s, true, [](const PilotTotals& p) { return p.all().hood; }},
        {u"в СМУ"_s, u"smu"_s, true, [](const PilotTotals& p) { return p.all().smu; }},
        {u"в облаках"_s, u"clouds"_s, true, [](const PilotTotals& p) { return p.all().clouds; }},
        {u"Взлётов при взлётном минимуме"_s, u"takeoffs_minimum"_s, false,
         [](const PilotTotals& p) { return p.all().takeoffsMinimum; }},
        {u"Заходов"_s, u"approaches"_s, false, [](const PilotTotals& p) { return p.all().approaches; }},
        {u"Посадок"_s, u"landings"_s, false, [](const PilotTotals& p) { return p.all().landings; }},
        {u"Посадок при минимуме погоды"_s, u"landings_minimum"_s, false,
         [](const PilotTotals& p) { return p.all().landingsMinimum; }},
        {u"Полётов днём"_s, u"day_flights"_s, false, [](const PilotTotals& p) { return p.day.flights; }},
        {u"Налёт днём"_s, u"day_total"_s, true, [](const PilotTotals& p) { return p.day.total; }},
        {u"Полётов ночью"_s, u"night_flights"_s, false, [](const PilotTotals& p) { return p.night.flights; }},
        {u"Налёт ночью"_s, u"night_total"_s, true, [](const PilotTotals& p) { return p.night.total; }},
    };
    return columns;
}

QString squadronPilotCaption() {
    return u"Лётчик"_s;
}

QString squadronDurationText(double days) {
    return xls::formatValue(xls::CellValue::fromNumber(days), kDurationFormat);
}

QString pilotName(const QString& logbookPath) {
    const QFileInfo file(logbookPath);
    // The directory is made absolute first, so a bare "Skyledger.xls" still yields the name of the
    // folder it lies in.
    if (file.fileName().compare(u"Skyledger.xls"_s, Qt::CaseInsensitive) == 0)
        return file.absoluteDir().dirName();
    // Only the last suffix is cut: "A.2004.xls" gives "A.2004".
    return file.completeBaseName();
}

Result<QStringList> squadronLogbooks(const QStringList& paths, const QString& summaryPath) {
    const QString summary = QFileInfo(summaryPath).absoluteFilePath();
    QStringList logbooks;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.isDir()) {
            // Gathered per folder, so that a folder without logbooks is an error even when other
            // paths have supplied some. A folder whose only .xls file is the summary itself counts
            // as having none.
            QStringList found;
            const QFileInfoList entries =
                QDir(path).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
            for (const QFileInfo& entry : entries)
                if (isXlsFile(entry) && (summaryPath.isEmpty() || entry.absoluteFilePath() != summary))
                    found << entry.filePath();
            // A squadron may keep each pilot's program folder: its logbook is named after the folder.
            const QFileInfoList folders =
                QDir(path).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
            for (const QFileInfo& folder : folders) {
                const QFileInfo logbook(QDir(folder.filePath()).filePath(u"Skyledger.xls"_s));
                if (logbook.isFile()) found << logbook.filePath();
            }
            if (found.isEmpty())
                return Error{u"В папке %1 нет файлов .xls."_s.arg(QDir::toNativeSeparators(path)), {}};
            logbooks << found;
        } else if (info.exists()) {
            // A file named outright is taken whatever its suffix, and is not compared with the
            // summary path; logbookAtSummaryPath makes that comparison.
            logbooks << path;
        } else {
            return Error{u"Нет ни файла, ни папки %1."_s.arg(QDir::toNativeSeparators(path)), {}};
        }
    }
    return logbooks;
}

std::optional<QString> logbookAtSummaryPath(const QStringList& logbooks, const QString& summaryPath) {
    // A summary file that does not exist yet is no logbook; one that does is compared as the file it is.
    const QString summary = QFileInfo(summaryPath).canonicalFilePath();
    // The canonical path of a missing file is empty. Without this return, a logbook that is
    // missing too would compare equal to it.
    if (summary.isEmpty()) return std::nullopt;
    for (const QString& logbook : logbooks)
        if (QFileInfo(logbook).canonicalFilePath() == summary) return logbook;
    return std::nullopt;
}

Result<PilotTotals> logbookPeriodTotals(const xls::Workbook& book, const PeriodChoice& choice,
                                        const FreePeriod& period, const SharedState& state) {
    const xls::Worksheet* flights = book.sheet(kFlightSheet);
    if (!flights) return Error{u"В аэротетради нет листа «%1»."_s.arg(kFlightSheet), {}};
    SilentProgress progress;
    const auto selected = selectPeriodFlights(*flights, choice.option, state, period, progress, {});
    if (!selected) return selected.error();

    // Each flight is judged for its own type: each type totalled as a run over that type alone
    // would total it, and the types added up.
    const auto sums =
        sumCategories(*flights, selected.value(), {kDayTotalCategory, kNightTotalCategory}, std::nullopt);
    // The sums come in the order of the categories asked for: day first, night second. The pilot's
    // name is left for the caller to fill in.
    PilotTotals totals;
    totals.day = sums[0];
    totals.night = sums[1];
    return totals;
}

Result<SquadronSummary> summariseSquadron(const QStringList& logbooks, const PeriodChoice& choice,
                                          const QDate& today) {
    // Read once, before any file is opened: unreadable dates would spoil every logbook alike, so
    // they end the run.
    const auto read = choicePeriod(choice);
    if (!read) return read.error();
    const FreePeriod period = read.value();
    SharedState state;
    // Must come before periodCaptions and the loop, since both read the state it sets.
    applyPeriodStep(choice, today, state);

    SquadronSummary summary;
    summary.totalsLabel = periodCaptions(choice.option, state).totalsLabel;
    // One logbook after another: 50 logbooks of 2,000 flights take about a tenth of a second.
    QHash<QString, QString> given; // a logbook's file, its links followed -> the name it came by first
    for (const QString& logbook : logbooks) {
        const QString file = resolvedFilePath(logbook);
        if (const auto first = given.constFind(file); first != given.constEnd()) {
            summary.duplicates.push_back({logbook, first.value()});
            continue;
        }
        // Recorded before loading, so a second name for a file that fails is listed as a duplicate
        // and the file is not tried again.
        given.insert(file, logbook);
        const auto book = xls::loadWorkbook(logbook);
        // A load error is wrapped in the same Result type, so that one branch below handles both
        // kinds of failure. The workbook lives for one pass of the loop, which keeps a single
        // logbook in memory at a time.
        Result<PilotTotals> result = book ? logbookPeriodTotals(book.value(), choice, period, state)
                                          : Result<PilotTotals>(book.error());
        if (!result) {
            summary.failed.push_back({logbook, result.error().text()});
            continue;
        }
        result->pilot = pilotName(logbook);
        summary.pilots.push_back(std::move(result).value());
    }
    return summary;
}

namespace {

// Wraps a caption at word boundaries into lines of at most `width` characters (a longer word
// stands alone); the number of lines.
int wrappedLines(const QString& caption, int width) {
    // `used` is the length of the current line, and 0 means that no word has been placed yet. At
    // width 9, "Посадок при минимуме погоды" takes 4 lines: 7+1+3, 3+1+8 and 8+1+6 are all over 9.
    // An empty caption still counts as one line.
    int lines = 1, used = 0;
    for (const QString& word : caption.split(u' ', Qt::SkipEmptyParts)) {
        const int need = used == 0 ? static_cast<int>(word.size()) : used + 1 + static_cast<int>(word.size());
        if (used > 0 && need > width) {
            ++lines;
            used = static_cast<int>(word.size());
        } else {
            used = need;
        }
    }
    return lines;
}

int longestWord(const QString& caption) {
    int longest = 0;
    for (const QString& word : caption.split(u' ', Qt::SkipEmptyParts))
        longest = std::max(longest, static_cast<int>(word.size()));
    return longest;
}

} // namespace

xls::Workbook squadronWorkbook(const SquadronSummary& summary) {
    xls::Workbook book;
    xls::Worksheet& sheet = book.addSheet(u"Сводка"_s);
    const auto& columns = squadronColumns();
    const int lastCol = static_cast<int>(columns.size());
    const int firstPilotRow = 1;
    // Rows are 0-based with the captions in row 0: three pilots take rows 1-3 and the totals row
    // 4. Without pilots the totals row is 1.
    const int totalRow = firstPilotRow + static_cast<int>(summary.pilots.size());

    sheet.setText(0, 0, squadronPilotCaption());
    // Column 0 holds the names, so sheet column c shows entry c - 1. The format range includes the
    // totals row.
    for (int c = 1; c <= lastCol; ++c) {
        const SquadronColumn& column = columns[static_cast<std::size_t>(c - 1)];
        sheet.setText(0, c, column.caption);
        xls::setNumberFormat(sheet, xls::CellRange(firstPilotRow, c, totalRow, c),
                             column.duration ? kDurationFormat : kCountFormat);
    }
    for (std::size_t p = 0; p < summary.pilots.size(); ++p) {
        const PilotTotals& pilot = summary.pilots[p];
        const int row = firstPilotRow + static_cast<int>(p);
        sheet.setText(row, 0, pilot.pilot);
        for (int c = 1; c <= lastCol; ++c)
            sheet.setNumber(row, c, columns[static_cast<std::size_t>(c - 1)].value(pilot));
    }
    sheet.setText(totalRow, 0, summary.totalsLabel);
    for (int c = 1; c <= lastCol; ++c) {
        // With no pilot the sum is over nothing: a plain 0, as a spreadsheet would show it.
        if (summary.pilots.empty()) {
            // The formula would read =SUM(B2:B1) here, a range that takes in its own cell.
            sheet.setNumber(totalRow, c, 0);
            continue;
        }
        // Formula rows are 1-based, so the last pilot's row number equals the 0-based totalRow:
        // three pilots give =SUM(B2:B4), written in row 5.
        const QString column = xls::columnLetters(c);
        (void)xls::setFormulaText(sheet, totalRow, c,
                                  u"=SUM(%1%2:%1%3)"_s.arg(column).arg(firstPilotRow + 1).arg(totalRow));
    }

    const xls::CellRange header(0, 0, 0, lastCol);
    xls::setFont(sheet, header, xls::FontChange{.bold = true});
    xls::setHorizontalAlignment(sheet, header, xls::HAlign::Center);
    xls::setVerticalAlignment(sheet, header, xls::VAlign::Center);
    xls::setWrap(sheet, header, true);
    xls::setFont(sheet, xls::CellRange(totalRow, 0, totalRow, lastCol), xls::FontChange{.bold = true});

    // Widths in characters: the longest text shown below the caption, or the caption's longest
    // word (captions wrap); the header row is as high as its most wrapped caption.
    int headerLines = 1;
    // Runs after the texts, figures, formulas and formats are in place, because it measures the
    // cells as displayed.
    for (int c = 0; c <= lastCol; ++c) {
        const QString caption = xls::displayText(sheet, 0, c);
        int width = longestWord(caption);
        for (int row = firstPilotRow; row <= totalRow; ++row)
            width = std::max(width, static_cast<int>(xls::displayText(sheet, row, c).size()));
        width += 2;
        xls::setColumnWidth(sheet, c, c, width);
        // Wrapping is reckoned one character narrower than the column, so the row tends to come
        // out too high rather than cut a caption off.
        headerLines = std::max(headerLines, wrappedLines(caption, width - 1));
    }
    // Four lines give 12.75 * 4 + 2 = 53 points.
    xls::setRowHeight(sheet, 0, 0, 12.75 * headerLines + 2);
    // The cell is the first one that scrolls, so the pilots' names stay in view as well as the
    // captions.
    xls::freezePanes(sheet, xls::CellRef{1, 1});
    return book;
}

Status saveSquadronWorkbook(const SquadronSummary& summary, const QString& path) {
    return xls::saveWorkbook(squadronWorkbook(summary), path);
}

} // namespace skyledger
