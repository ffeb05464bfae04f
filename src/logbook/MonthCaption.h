#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace skyledger {

struct SharedState;

// Whose caption monthCaption makes: a flight being recorded, or the period option chosen on the
// summaries window.
enum class CaptionContext {
    Flight,       // recording a flight: month of CaptionMonth, year of FlightDate
    CurrentMonth, // "текущий месяц": month of CaptionMonth, year of PeriodKey (mm.yy)
    LastMonth,    // "истекший месяц": as CurrentMonth
    CurrentYear,  // "текущий год": YearCaption
    LastYear,     // "истекший год": YearCaption
    Period,       // "период с": as Flight
};

// The Russian name of a month "01".."12" ("Сентябрь" for "09"); empty for any other text.
QString monthName(const QString& twoDigitMonth);

// The first day of the month a flight-sheet caption names ("Сентябрь  2004 г." gives 01.09.2004;
// blanks between the parts may vary, as a hand edit leaves them); nullopt for any other text.
std::optional<QDate> monthOfCaption(const QString& caption);

// The month caption of the flight sheet and the summaries: the month name of CaptionMonth, two
// blanks, the full year and " г." ("Сентябрь  2004 г.", "Май  1998 г."), the two-digit year read
// from the last two characters of FlightDate (flight, free period) or of PeriodKey (month options);
// for the year options YearCaption as it is.
QString monthCaption(CaptionContext context, const SharedState& state);

// The caption of the month a flight dated dd.mm.yy opens on the flight sheet ("Сентябрь  2004 г.").
QString flightMonthCaption(const QString& flightDateText);

} // namespace skyledger
