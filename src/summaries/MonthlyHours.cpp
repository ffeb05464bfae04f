/*
 * Sums one year's flights by month, day and night apart, and finds the latest year that has a
 * flight. Each job has two forms: the one taking a path checks that the file exists, loads it and
 * hands the flight sheet to the one taking a sheet, where the work is done. Flights are picked
 * with selectPeriodFlights, so an error it reports ends the whole sum instead of leaving a month
 * short.
 */
#include "summaries/MonthlyHours.h"

#include "base/DateText.h"
#include "base/Progress.h"
#include "base/SharedState.h"
#include "logbook/LogbookFlight.h"
#include "logbook/LogbookGrid.h"
#include "summaries/Breakdown.h"
#include "summaries/ExerciseCategories.h"
#include "summaries/FlightSelection.h"
#include "workbook/biff/XlsReader.h"
#include "workbook/format/NumberFormatter.h"
#include "workbook/model/Workbook.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace skyledger {

int YearHours::flights() const {
    int n = 0;
    for (const MonthHours& m : months)
        n += m.flights;
    return n;
}

Result<YearHours> yearHours(const xls::Worksheet& flights, int year) {
    // Refused before anything is selected: a two-digit 30 names 1930, so a request for 2030 could
    // find no flight and would look like an empty year.
    if (year < kFirstHoursYear || year > kLastHoursYear)
        return Error{u"Год %1 вне %2-%3: даты аэротетради хранят год двумя цифрами."_s.arg(year)
                         .arg(kFirstHoursYear)
                         .arg(kLastHoursYear),
                     {}};
    RecordingProgress progress;
    SharedState state;
    const FreePeriod period{QDate(year, 1, 1), QDate(year, 12, 31)};
    const auto rows =
        selectPeriodFlights(flights, PeriodOption::FreePeriod, state, period, progress, QString());
    if (!rows) return rows.error();

    YearHours result;
    result.year = year;
    for (int row : rows.value()) {
        // The selection has read this date and checked the summed cells.
        const QDate date = *parseDateText(entryDateText(flights, row));
        const FlightMarks marks{cellText(flights, row, kColType), cellText(flights, row, kColTimeOfDay),
                                cellText(flights, row, kColSeat), cellText(flights, row, kColExercise)};
        // Each flight is judged against its own type, so that every type counts.
        const bool day = flightInCategory(kDayTotalCategory, marks, marks.aircraftType);
        const bool night = flightInCategory(kNightTotalCategory, marks, marks.aircraftType);
        // Such a flight adds to no month, neither its time nor its count; only this counter shows
        // it.
        if (!day && !night) {
            ++result.unmarkedFlights;
            continue;
        }
        // Months run 1-12 and the array 0-11, so a March flight goes to index 2. The selection
        // spans a single year, so the month alone is enough.
        MonthHours& month = result.months[static_cast<size_t>(date.month() - 1)];
        const double total = summedNumber(flights, row, kColTotalTime);
        ++month.flights;
        (day ? month.dayDays : month.nightDays) += total;
        month.smuDays += summedNumber(flights, row, kColSmuTime);
    }
    return result;
}

Result<YearHours> yearHoursOfLogbook(const QString& logbookPath, int year) {
    if (!QFileInfo::exists(logbookPath))
        return Error{
            u"Аэротетради %1 ещё нет: ни один полёт не записан."_s.arg(QDir::toNativeSeparators(logbookPath)),
            {}};
    const auto book = xls::loadWorkbook(logbookPath);
    if (!book) return book.error();
    const xls::Worksheet* flights = book->sheet(kFlightSheet);
    if (!flights) return Error{u"В аэротетради нет листа «%1»."_s.arg(kFlightSheet), logbookPath};
    return yearHours(*flights, year);
}

std::optional<int> latestFlightYear(const xls::Worksheet& flights) {
    std::optional<int> latest;
    for (const LogbookFlight& f : readLogbookFlights(flights)) {
        if (!f.date) continue;
        const int year = f.date->year();
        // Years outside the range are passed over, so that yearHours accepts whatever is returned
        // here. The rows may stand in any order.
        if (year >= kFirstHoursYear && year <= kLastHoursYear && (!latest || year > *latest)) latest = year;
    }
    return latest;
}

std::optional<int> latestFlightYearOfLogbook(const QString& logbookPath) {
    if (!QFileInfo::exists(logbookPath)) return std::nullopt;
    const auto book = xls::loadWorkbook(logbookPath);
    // The reason for a failed load is dropped here; yearHoursOfLogbook reports it for the same
    // file.
    if (!book) return std::nullopt;
    const xls::Worksheet* flights = book->sheet(kFlightSheet);
    return flights ? latestFlightYear(*flights) : std::nullopt;
}

QString durationText(double days) {
    // The bracketed hours do not wrap at a day: 1.5 days give "36:00".
    return xls::formatValue(xls::CellValue::fromNumber(days), u"[h]:mm");
}

bool isHoursChartFileName(const QString& path) {
    // Only the part after the last dot counts, in either case: "hours.PDF" passes, "hours.pdf.txt"
    // does not.
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == u"png" || suffix == u"pdf";
}

} // namespace skyledger
