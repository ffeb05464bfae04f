#pragma once

#include "base/Result.h"

#include <QString>

#include <array>
#include <optional>

namespace skyledger {

namespace xls {
class Worksheet;
}

// The years a chart of the hours can be drawn for: the logbook's dates carry two-digit years, which
// name 1930-2029.
inline constexpr int kFirstHoursYear = 1930;
inline constexpr int kLastHoursYear = 2029;

// One month's hours as the totals count them; durations in days, as the cells hold them.
struct MonthHours {
    int flights = 0;      // flights marked "Д" or "Н"
    double dayDays = 0;   // total time (G) of the day flights
    double nightDays = 0; // total time of the night flights
    double smuDays = 0;   // time in complex weather (I) of those flights
};

struct YearHours {
    int year = 0;
    std::array<MonthHours, 12> months{}; // January first
    // Flights of the year with neither "Д" nor "Н" in C: the totals leave them out, and so does the
    // chart; said aloud so that nobody wonders where their time went.
    int unmarkedFlights = 0;

    int flights() const;
};

// The year's flights month by month, selected and summed by the summaries' own rules: the flights
// of the free period 01.01-31.12 (an unreadable date or a summed cell that is not a number is an
// error naming the cell), day and night as the breakdown's "Итого" rows take them, for every
// aircraft type. `year` must lie within kFirstHoursYear..kLastHoursYear.
Result<YearHours> yearHours(const xls::Worksheet& flights, int year);

// The same from the logbook file, read without changing it.
Result<YearHours> yearHoursOfLogbook(const QString& logbookPath, int year);

// The latest year within kFirstHoursYear..kLastHoursYear in which a flight of the sheet was flown;
// nullopt when no flight has a readable date in those years.
std::optional<int> latestFlightYear(const xls::Worksheet& flights);
// The same from the logbook file; nullopt also when it is missing or cannot be read (reading a
// year's hours then says why).
std::optional<int> latestFlightYearOfLogbook(const QString& logbookPath);

// A duration in days as the logbook shows it: "[h]:mm", hours beyond 24 as they are ("125:30").
QString durationText(double days);

// Whether a file name names a format the chart of the hours is written in (PNG or PDF).
bool isHoursChartFileName(const QString& path);

} // namespace skyledger
