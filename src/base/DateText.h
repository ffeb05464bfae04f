#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace skyledger {

// A date as text is dd.mm.yy: characters 4-5 are the month, the last five (mm.yy) name the month.
QString dateToText(const QDate& date);

// The full year of a two-digit year: 00-29 are 2000-2029, 30-99 are 1930-1999.
int fullYearOfTwoDigits(int yy);

// Reads d.m.yy, dd.mm.yy, d.m.yyyy or dd.mm.yyyy (blanks around allowed); nullopt otherwise.
std::optional<QDate> parseDateText(const QString& text);

// Spreadsheet serial day numbers of the 1900 date system (1 = 1900-01-01, with the phantom
// 29 February 1900, so serials from 61 on agree with every spreadsheet) and of the 1904 system.
double dateToSerial(const QDate& date, bool date1904 = false);
// A serial beyond any calendar date (or NaN) gives the invalid date.
QDate serialToDate(double serial, bool date1904 = false);

} // namespace skyledger
