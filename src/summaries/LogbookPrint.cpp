#include "summaries/LogbookPrint.h"

#include "base/DateText.h"
#include "base/FileReplace.h"
#include "base/Progress.h"
#include "base/SharedState.h"
#include "base/VbValue.h"
#include "logbook/LogbookFlight.h"
#include "logbook/LogbookGrid.h"
#include "summaries/FlightSelection.h"
#include "summaries/TotalsRun.h"
#include "workbook/edit/SheetClipboard.h"
#include "workbook/edit/SheetFormatting.h"
#include "workbook/model/CellAddress.h"
#include "workbook/model/Workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {

const QString kPrintSelectionSheet = u"Выборка печати"_s;
const QString kPrintWorkTotalsSheet = u"Итоги печати, черновик"_s;
const QString kPrintHeaderFile = u"PrintHeader.txt"_s;

// The totals block of a run: rows 7-17 of the totals sheet.
constexpr int kTotalsFirstRow = kFirstEntryRow;
constexpr int kTotalsLastRow = kFirstEntryRow + 10;
// A block on the print's totals sheet: the eleven rows, a free row, the signature, a free row.
constexpr int kStackedBlockRows = 14;

struct Entry {
    int row = 0;
    bool caption = false;
    std::optional<QDate> date; // flights only, when A reads as a date
};

std::vector<Entry> logbookEntries(const xls::Worksheet& flights) {
    std::vector<Entry> entries;
    for (int row = kFirstEntryRow; !isBlankCell(flights.value(row, kColExercise)); row += kBlockRows) {
        Entry e{row, isBlankCell(flights.value(row, kColDay)), std::nullopt};
        if (!e.caption) e.date = parseDateText(entryDateText(flights, row));
        entries.push_back(e);
    }
    return entries;
}

QDate firstOfMonth(const QDate& d) {
    return QDate(d.year(), d.month(), 1);
}

QDate lastOfMonth(const QDate& d) {
    return QDate(d.year(), d.month(), d.daysInMonth());
}

// The sheet of the print: Лист1's columns, so that the totals stand under the flights' columns, zero
// totals left blank as the totals sheet's conditional formats leave them.
xls::Worksheet& addStackSheet(xls::Workbook& work, const xls::Worksheet& flights) {
    xls::Worksheet& stack = work.addSheet(kPrintTotalsSheet);
    stack.defaultColumnWidth = flights.defaultColumnWidth;
    stack.standardWidthUnits = flights.standardWidthUnits;
    for (int col = 0; col <= kLastLogbookColumn + 1; ++col)
        stack.setColumnInfo(col, flights.columnInfo(col));
    stack.view.showZeros = false;
    return stack;
}

// Makes the totals of one period with the totals run's procedure and puts them, with the
// signature line, at `top` of the print's sheet. False when nothing was selected.
class TotalsMaker {
public:
    TotalsMaker(xls::Workbook& work, const xls::Worksheet& flights)
        : flights_(flights), selection_(work.addSheet(kPrintSelectionSheet)),
          totals_(work.addSheet(kPrintWorkTotalsSheet)), stack_(addStackSheet(work, flights)) {}

    Result<std::optional<LogbookPrintBand>> make(const PeriodChoice& choice, const QDate& today) {
        const auto read = choicePeriod(choice);
        if (!read) return read.error();
        const FreePeriod period = read.value();
        SharedState state;
        SilentProgress progress;
        const auto built =
            buildPeriodTotals(flights_, selection_, totals_, choice, period, today, state, progress);
        if (!built) return built.error();
        if (built.value() == PeriodTotals::NoEntries || built.value() == PeriodTotals::NoFlights)
            return std::optional<LogbookPrintBand>{};
        const int top = next_;
        next_ += kStackedBlockRows;
        const bool made = built.value() == PeriodTotals::Built;
        if (made) {
            const xls::CopiedBlock block = xls::copyBlock(
                totals_, xls::CellRange(kTotalsFirstRow, 0, kTotalsLastRow, kLastLogbookColumn));
            xls::pasteBlock(stack_, block, xls::CellRef{top, 0});
            // A figure too wide for its column (a year of 250 h) is shrunk, never shown as ###.
            xls::setShrinkToFit(stack_, xls::CellRange(top, 0, top + 10, kLastLogbookColumn), true);
        } else {
            // Flights of more than one type: the run makes no totals, and the page says so.
            writeNote(top + 10, u"Итоги не подбиты: в периоде полёты разных типов самолётов."_s);
        }
        writeNote(top + 12, signatureLine());
        return std::optional<LogbookPrintBand>(
            LogbookPrintBand{&stack_, top, top + 12, false, made ? 11 : 0});
    }

private:
    void writeNote(int row, const QString& text) {
        stack_.setText(row, kColExercise, text);
        xls::setFont(stack_, xls::CellRange(row, kColExercise),
                     xls::FontChange{.name = u"Arial Cyr"_s, .points = 8});
        xls::setHorizontalAlignment(stack_, xls::CellRange(row, kColExercise), xls::HAlign::Left);
    }

    const xls::Worksheet& flights_;
    xls::Worksheet& selection_;
    xls::Worksheet& totals_;
    xls::Worksheet& stack_;
    int next_ = 0;
};

// A month's totals as a totals run gives them: the month option on a day of that month, or, for a
// month the period cuts, the free period of its part.
PeriodChoice monthChoice(const QDate& month, const std::optional<FreePeriod>& cut, QDate& today) {
    const QDate first = firstOfMonth(month), last = lastOfMonth(month);
    if (cut && (cut->start > first || cut->end < last)) {
        return PeriodChoice{PeriodOption::FreePeriod, dateToText(std::max(first, cut->start)),
                            dateToText(std::min(last, cut->end))};
    }
    today = first;
    return PeriodChoice{PeriodOption::CurrentMonth, {}, {}};
}

Error nothingToPrint(PeriodTotals why) {
    if (why == PeriodTotals::NoEntries) return Error{u"Аэротетрадь не заполнена. Подбивать нечего."_s, {}};
    return Error{u"Записи за указанный период отсутствуют. Проверьте заполнение подённого налёта."_s, {}};
}

} // namespace

std::vector<QDate> monthsWithFlights(const xls::Worksheet& flights) {
    std::vector<QDate> months;
    for (const Entry& e : logbookEntries(flights))
        if (e.date) months.push_back(firstOfMonth(*e.date));
    std::sort(months.begin(), months.end(), std::greater<>());
    months.erase(std::unique(months.begin(), months.end()), months.end());
    return months;
}

Result<LogbookPrintPlan> planLogbookPrint(xls::Workbook& work, const LogbookPrintRequest& request) {
    const xls::Worksheet* flights = std::as_const(work).sheet(kFlightSheet);
    if (!flights) return Error{u"В аэротетради нет листа «Лист1»."_s, {}};
    LogbookPrintPlan plan;
    plan.flights = flights;
    const std::vector<Entry> entries = logbookEntries(*flights);
    if (entries.empty()) return nothingToPrint(PeriodTotals::NoEntries);

    // Which entries go to paper, and the totals run that stands for the whole print.
    std::vector<bool> printed(entries.size(), false);
    std::optional<PeriodChoice> periodChoice;
    QDate periodToday = request.today;
    std::optional<FreePeriod> cut; // a free period's ends, which may cut its first and last months
    switch (request.scope) {
    case LogbookPrintScope::Rows:
        for (size_t i = 0; i < entries.size(); ++i)
            printed[i] = entries[i].row + 1 >= request.firstRow && entries[i].row <= request.lastRow;
        break;
    case LogbookPrintScope::Whole: {
        std::optional<QDate> first, last;
        for (const Entry& e : entries) {
            if (!e.date) continue;
            first = first ? std::min(*first, *e.date) : *e.date;
            last = last ? std::max(*last, *e.date) : *e.date;
        }
        if (!first) return nothingToPrint(PeriodTotals::NoFlights);
        periodChoice = PeriodChoice{PeriodOption::FreePeriod, dateToText(*first), dateToText(*last)};
        break;
    }
    case LogbookPrintScope::Period:
        periodChoice = request.period;
        if (request.period.option == PeriodOption::FreePeriod) {
            const auto read = choicePeriod(request.period);
            if (!read) return read.error();
            cut = read.value();
        }
        break;
    }
    if (periodChoice) {
        // The flights printed are the ones the totals run selects for the period.
        const auto read = choicePeriod(*periodChoice);
        if (!read) return read.error();
        const FreePeriod period = read.value();
        SharedState state;
        applyPeriodStep(*periodChoice, periodToday, state);
        SilentProgress progress;
        const auto selected =
            selectPeriodFlights(*flights, periodChoice->option, state, period, progress, {});
        if (!selected) return selected.error();
        if (selected->empty()) return nothingToPrint(PeriodTotals::NoFlights);
        size_t i = 0;
        for (int row : selected.value()) {
            while (entries[i].row != row)
                ++i;
            printed[i] = true;
        }
    }
    // A month caption goes with the flight after it.
    for (size_t i = entries.size(); i-- > 1;)
        if (printed[i] && entries[i - 1].caption) printed[i - 1] = true;

    // Each month's totals come after the last of its flights printed.
    std::map<QDate, size_t> lastOfMonthAt;
    if (periodChoice)
        for (size_t i = 0; i < entries.size(); ++i)
            if (printed[i] && entries[i].date) lastOfMonthAt[firstOfMonth(*entries[i].date)] = i;
    std::map<size_t, QDate> monthEndsAt;
    for (const auto& [month, at] : lastOfMonthAt)
        monthEndsAt[at] = month;
    const bool oneMonth = periodChoice && (periodChoice->option == PeriodOption::CurrentMonth ||
                                           periodChoice->option == PeriodOption::LastMonth);

    std::optional<TotalsMaker> totals;
    if (periodChoice) totals.emplace(work, *flights);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!printed[i]) continue;
        const Entry& e = entries[i];
        plan.bands.push_back(LogbookPrintBand{flights, e.row, e.row + 1, e.caption, kBlockRows});
        if (!e.caption) ++plan.flightCount;
        const auto monthEnd = monthEndsAt.find(i);
        if (monthEnd == monthEndsAt.end() || oneMonth) continue;
        QDate monthToday;
        const PeriodChoice choice = monthChoice(monthEnd->second, cut, monthToday);
        const auto band = totals->make(choice, monthToday);
        if (!band) return band.error();
        if (band.value()) plan.bands.push_back(*band.value());
    }
    if (plan.bands.empty()) return Error{u"В выделенных строках нет записей аэротетради."_s, {}};
    if (periodChoice) {
        const auto band = totals->make(*periodChoice, periodToday);
        if (!band) return band.error();
        if (band.value()) plan.bands.push_back(*band.value());
    }
    return plan;
}

QString printPageHeader(const QString& programDir, const QString& logbookPath) {
    QFile file(QDir(programDir).filePath(kPrintHeaderFile));
    if (file.open(QIODevice::ReadOnly)) {
        const QString line = QString::fromUtf8(file.read(4096)).section(u'\n', 0, 0).trimmed();
        if (!line.isEmpty()) return line;
    }
    return QFileInfo(logbookPath).fileName();
}

Status savePrintPageHeader(const QString& programDir, const QString& header) {
    const QString path = QDir(programDir).filePath(kPrintHeaderFile);
    const QString line = header.section(u'\n', 0, 0).trimmed();
    if (line.isEmpty()) {
        if (QFile::exists(path) && !QFile::remove(path))
            return Error{u"Не удалось удалить файл %1."_s.arg(QDir::toNativeSeparators(path)), {}};
        return Status::success();
    }
    return replaceFile(path, line.toUtf8() + '\n');
}

} // namespace skyledger
