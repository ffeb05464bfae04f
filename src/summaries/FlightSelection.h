#pragma once

#include "base/Result.h"
#include "logbook/LogbookGrid.h"
#include "summaries/PeriodStep.h"

#include <QDate>
#include <QString>

#include <vector>

namespace skyledger {

class Progress;
struct SharedState;
namespace xls {
class Worksheet;
class Workbook;
} // namespace xls

// The number of entries (flights and month captions) on the flight sheet: the pairs from row 7 on
// up to the first whose E is empty.
int countLogbookEntries(const xls::Worksheet& flights);

// The text the summaries read a flight's date by: dd.mm.yy of a date value, a text as it stands.
QString entryDateText(const xls::Worksheet& sheet, int row);

// The free period's ends as dates, read from the texts typed; an empty or unreadable text is an
// error whose message tells the pilot how to type it.
struct FreePeriod {
    QDate start;
    QDate end;
};
Result<FreePeriod> readFreePeriod(const QString& startText, const QString& endText);
// The free period of a choice (read from its texts); other options need none and get an empty one.
Result<FreePeriod> choicePeriod(const PeriodChoice& choice);

// Finds the flights of the period on the flight sheet (first rows of the selected pairs, in sheet
// order). Every entry to the end of the data is examined; caption blocks (A empty) are skipped
// wherever they stand, and the flight after a caption is judged by the caption's year for the
// year options. A selected flight with a summed cell that is not a number, or a date that cannot
// be read for a free period, is an error naming the cell; nothing has been changed then.
Result<std::vector<int>> selectPeriodFlights(const xls::Worksheet& flights, PeriodOption option,
                                             const SharedState& state, const FreePeriod& period,
                                             Progress& progress, const QString& status);

// Copies the selected flights' rows to the selection sheet from row 7 on, one pair after the other.
void copySelectedFlights(const xls::Worksheet& flights, xls::Worksheet& selection,
                         const std::vector<int>& rows);

// Sets FirstAircraftType (B7 of the selection sheet) and MixedAircraftTypes (another non-empty type
// among the selected flights).
void checkAircraftType(const xls::Worksheet& selection, SharedState& state, Progress& progress);

// The number in a summed cell (F-J, O, Q-S): empty is 0. Used for the cells the totals add.
double summedNumber(const xls::Worksheet& sheet, int row, int col);

// The text of a cell as the category tests compare it (a number as its general text).
QString cellText(const xls::Worksheet& sheet, int row, int col);

} // namespace skyledger
