#pragma once

#include "base/Result.h"
#include "summaries/PeriodStep.h"

#include <QDate>
#include <QString>

#include <vector>

namespace skyledger {

namespace xls {
class Workbook;
class Worksheet;
} // namespace xls

// What of the flight sheet goes to paper.
enum class LogbookPrintScope {
    Whole,  // every entry, each month's totals under its flights, the whole period's at the end
    Period, // the flights a totals run selects for `period`, each month's totals, the period's at the end
    Rows,   // the entries of the rows `firstRow`-`lastRow` as they stand, without totals
};

struct LogbookPrintRequest {
    LogbookPrintScope scope = LogbookPrintScope::Whole;
    // Period: the choice of a totals run and the day it is made on (month and year options count
    // from it). A month option prints that month with its totals and the signature line.
    PeriodChoice period;
    QDate today;
    // Rows: 0-based rows of the flight sheet; every entry they touch is printed whole.
    int firstRow = 0;
    int lastRow = 0;
};

// A strip of a printed page: rows `firstRow`-`lastRow` (0-based, columns A-U) of a sheet, painted as
// they stand. A band marked keepWithNext goes onto the page of the band after it.
struct LogbookPrintBand {
    const xls::Worksheet* sheet = nullptr;
    int firstRow = 0;
    int lastRow = 0;
    bool keepWithNext = false;
    int ruledRows = 0; // the rows from firstRow on that are ruled like the book's lines
};

// The pages' content in order: the headings (rows 1-6 of the flight sheet) go on top of every page,
// then the bands: the entries (a month caption kept with its first flight), and after each
// month's flights its totals block (rows 7-17 of a totals run for the month) with the signature
// line, and the period's totals at the end.
struct LogbookPrintPlan {
    const xls::Worksheet* flights = nullptr;
    std::vector<LogbookPrintBand> bands;
    int flightCount = 0;
};

// The name of the sheet the plan adds to the workbook for the totals it prints.
inline const QString kPrintTotalsSheet = QStringLiteral("Итоги печати");

// Lays out the printed logbook. `work` is a working copy of the logbook that is never saved: the
// totals are made on sheets added to it (the totals run's own procedure, so the figures are a
// totals run's); the plan points into it. Nothing to print is refused with the message a totals
// run gives (no entries, no flights in the period), a bad cell with the message naming it.
Result<LogbookPrintPlan> planLogbookPrint(xls::Workbook& work, const LogbookPrintRequest& request);

// The months that hold flights (the first day of each), the latest first.
std::vector<QDate> monthsWithFlights(const xls::Worksheet& flights);

// The line under a month's totals where the commander signs and dates the check.
inline QString signatureLine() {
    return QStringLiteral("Проверил: ____________  «__» ________ 20__ г.");
}

// The page header: the line the pilot set once (PrintHeader.txt in the program folder), else the
// logbook file's name.
QString printPageHeader(const QString& programDir, const QString& logbookPath);
// Keeps the pilot's page header for every later print (an empty text goes back to the file's name).
Status savePrintPageHeader(const QString& programDir, const QString& header);

} // namespace skyledger
