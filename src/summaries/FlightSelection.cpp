/*
 * Picks the flights of a period out of the logbook sheet and lays them out for totalling.
 * selectPeriodFlights walks the entries two rows at a time and returns the first row of each
 * match, copySelectedFlights packs those pairs onto the selection sheet, and checkAircraftType
 * then reads that sheet to record the first type and whether types are mixed in the shared state.
 * Month and year choices compare with state.PeriodKey, which must be set beforehand; a free period
 * comes from readFreePeriod instead.
 */
#include "summaries/FlightSelection.h"

#include "base/DateText.h"
#include "base/Progress.h"
#include "base/SharedState.h"
#include "base/VbValue.h"
#include "logbook/LogbookFlight.h"
#include "workbook/edit/SheetClipboard.h"
#include "workbook/format/NumberFormatter.h"
#include "workbook/model/CellAddress.h"
#include "workbook/model/Worksheet.h"

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {

constexpr int colA = 0, colB = 1, colE = 4;
// The columns the totals add up: F-J, O, Q-S; Q-S are taken as whole numbers.
constexpr int kSummedColumns[] = {5, 6, 7, 8, 9, 14, 16, 17, 18};
constexpr int colQ = 16;

Error cellError(const xls::Worksheet& sheet, int row, int col, const QString& what) {
    return Error{
        u"В ячейке %1 листа «%2» %3. Исправьте запись в аэротетради; итоги не подбиты, файл не изменён."_s
            .arg(xls::cellAddress(row, col), sheet.name, what),
        {}};
}

// A summed cell must be empty or a number; Q-S must also fit the whole numbers the totals use.
std::optional<Error> checkSummedCells(const xls::Worksheet& sheet, int row) {
    for (int col : kSummedColumns) {
        const xls::CellValue v = sheet.value(row, col);
        if (isBlankCell(v)) continue;
        if (!v.isNumber())
            return cellError(
                sheet, row, col,
                u"стоит «%1» вместо числа"_s.arg(v.isText() ? v.text : xls::formatValue(v, u"General")));
        // The value is rounded before the range test, so 32767.4 passes as 32767 and 32768 is
        // refused. Column O is left out, as it is summed unrounded.
        if (col >= colQ && !Int16::tryFrom(static_cast<long long>(roundHalfEven(v.number))))
            return cellError(sheet, row, col, u"стоит слишком большое число %1"_s.arg(v.number));
    }
    return std::nullopt;
}

QString periodDateHint() {
    return u"Даты вводите по образцу 24.09.04 (день.месяц.год)."_s;
}

} // namespace

// Month captions count as well, since they fill column E and take a pair of rows like a flight:
// one caption and two flights give 3.
int countLogbookEntries(const xls::Worksheet& flights) {
    int n = 0;
    for (int row = kFirstEntryRow; !isBlankCell(flights.value(row, colE)); row += 2)
        ++n;
    return n;
}

QString entryDateText(const xls::Worksheet& sheet, int row) {
    const xls::CellValue v = sheet.value(row, colA);
    // The workbook's date system has to go along: the same serial number means days 1462 apart in
    // the 1900 and 1904 systems.
    if (v.isNumber()) return dateToText(serialToDate(v.number, sheet.date1904()));
    if (v.isText()) return v.text.trimmed();
    return {};
}

QString cellText(const xls::Worksheet& sheet, int row, int col) {
    const xls::CellValue v = sheet.value(row, col);
    if (v.isText()) return v.text;
    if (v.isEmpty()) return {};
    return xls::formatValue(v, u"General");
}

// Text counts as 0 here just as a blank does; selectPeriodFlights refuses such text in the summed
// columns of the flights it selects.
double summedNumber(const xls::Worksheet& sheet, int row, int col) {
    const xls::CellValue v = sheet.value(row, col);
    return v.isNumber() ? v.number : 0.0;
}

Result<FreePeriod> readFreePeriod(const QString& startText, const QString& endText) {
    const auto start = parseDateText(startText);
    if (!start)
        return Error{startText.trimmed().isEmpty()
                         ? u"Не введена начальная дата периода. "_s + periodDateHint()
                         : u"Начальная дата периода «%1» не читается как дата. "_s.arg(startText) +
                               periodDateHint(),
                     {}};
    const auto end = parseDateText(endText);
    if (!end)
        return Error{endText.trimmed().isEmpty()
                         ? u"Не введена конечная дата периода. "_s + periodDateHint()
                         : u"Конечная дата периода «%1» не читается как дата. "_s.arg(endText) +
                               periodDateHint(),
                     {}};
    // The order of the dates is not checked here; a start after the end gives a period that
    // contains no date.
    return FreePeriod{*start, *end};
}

Result<FreePeriod> choicePeriod(const PeriodChoice& choice) {
    // The default period is only a filler: selectPeriodFlights looks at the period for the free
    // choice alone.
    if (choice.option != PeriodOption::FreePeriod) return FreePeriod{};
    return readFreePeriod(choice.startText, choice.endText);
}

Result<std::vector<int>> selectPeriodFlights(const xls::Worksheet& flights, PeriodOption option,
                                             const SharedState& state, const FreePeriod& period,
                                             Progress& progress, const QString& status) {
    const bool monthOption = option == PeriodOption::CurrentMonth || option == PeriodOption::LastMonth;
    const bool yearOption = option == PeriodOption::CurrentYear || option == PeriodOption::LastYear;
    progress.setStatus(status);
    std::vector<int> selected;
    QString captionYear; // the year of the caption just passed, for the flight right after it
    bool afterCaption = false;
    for (int row = kFirstEntryRow; !isBlankCell(flights.value(row, colE)); row += 2) {
        progress.setValue(row - kFirstEntryRow);
        // A filled column E with an empty column A marks a caption, not a flight.
        if (isBlankCell(flights.value(row, colA))) {
            // A month caption "Сентябрь  2004 г.": its two-digit year stands before " г.".
            captionYear = cellText(flights, row, colE).right(5).left(2);
            afterCaption = true;
            continue;
        }
        const QString dateText = entryDateText(flights, row);
        bool take = false;
        if (monthOption) {
            // For the date text 24.09.04 this builds "09.04", the form PeriodKey must have for a
            // month; for a year it is just "04".
            take = dateText.mid(3, 2) + u'.' + dateText.right(2) == state.PeriodKey;
        } else if (yearOption) {
            // The first flight under a caption goes by the caption's year, and the later ones by
            // their own date.
            take = (afterCaption ? captionYear : dateText.right(2)) == state.PeriodKey;
        } else {
            const auto date = parseDateText(dateText);
            // One unreadable date stops a free-period selection, even if the flight might lie
            // outside it. Month and year choices compare text and do not parse it.
            if (!date) return cellError(flights, row, colA, u"стоит «%1» вместо даты полёта"_s.arg(dateText));
            take = period.start <= *date && *date <= period.end;
        }
        // Cleared before the skip below, so that an unselected flight also ends the caption's hold
        // on the year.
        afterCaption = false;
        if (!take) continue;
        // Only flights that are taken get checked, so a bad number outside the period does not
        // block the totals.
        if (auto error = checkSummedCells(flights, row)) return *error;
        selected.push_back(row);
    }
    return selected;
}

// Pairs are packed without gaps, as selectedRowCount stops at the first empty cell in column A:
// flights 2 and 8 rows below the first entry row land at 0 and 2. Rows further down are not
// cleared here.
void copySelectedFlights(const xls::Worksheet& flights, xls::Worksheet& selection,
                         const std::vector<int>& rows) {
    int cursor = 0;
    for (int row : rows) {
        const xls::CopiedBlock block = xls::copyBlock(flights, xls::CellRange::wholeRows(row, row + 1));
        xls::pasteBlock(selection, block, xls::CellRef{kFirstEntryRow + cursor, 0});
        cursor += 2;
    }
}

void checkAircraftType(const xls::Worksheet& selection, SharedState& state, Progress& progress) {
    progress.setStatus(u"Проверка типа самолёта...."_s);
    int k = 0;
    while (!isBlankCell(selection.value(kFirstEntryRow + 2 * k, colB)))
        ++k;
    // The extra step keeps the range from being empty when there are no flights.
    progress.setRange(0, 2 * (k + 1));
    // breakDownByCategory takes its type from here, so this check has to run after the copying and
    // before the breakdown.
    state.FirstAircraftType = cellText(selection, kFirstEntryRow, colB);
    state.MixedAircraftTypes = false;
    for (int i = 0; i < k; ++i) {
        const QString type = cellText(selection, kFirstEntryRow + 2 * i, colB);
        if (type != state.FirstAircraftType && !state.FirstAircraftType.isEmpty())
            state.MixedAircraftTypes = true;
        progress.setValue(2 * (i + 1));
    }
}

} // namespace skyledger
