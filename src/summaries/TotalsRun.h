#pragma once

#include "base/Result.h"
#include "summaries/FlightSelection.h"
#include "summaries/PeriodStep.h"

#include <QDate>
#include <QString>

#include <functional>

namespace skyledger {

class MainWindowControl;
class Progress;
class UserDialogs;
struct SharedState;
namespace xls {
class Workbook;
class Worksheet;
} // namespace xls

// What a summaries run needs from the program around it: the program folder, today, the shared
// state, the user, the progress bar of the summaries window, the main window, and the window-side
// steps (hiding the summaries window, showing the logbook, printing).
struct TotalsRunEnvironment {
    QString programDir;
    QDate today;
    SharedState& state;
    UserDialogs& dialogs;
    Progress& progress;
    MainWindowControl& mainWindow;
    // Makes sure the logbook exists (creating it when missing); false when it could not be made
    // (the user has been told why).
    std::function<bool()> ensureLogbook;
    // Hides the summaries window (it keeps its state).
    std::function<void()> hideSummaries;
    // Shows the saved logbook at a sheet in the viewer (the "No" answer to printing).
    std::function<void(const QString& sheetName)> showLogbook;
    // Prints the print area of a sheet of the workbook; an error is told to the user, the totals are
    // saved all the same.
    std::function<Status(const xls::Workbook& book, int sheetIndex)> print;
    // Handed the workbook as the logbook now holds it: saved, or there already when the run changed
    // nothing (the CLI prints the totals block from it instead of reading the file again); or, when
    // it could not be saved (a read-only folder), as the run made it.
    std::function<void(const xls::Workbook& book)> saved;
};

// How a run ended.
enum class TotalsOutcome {
    Shown,     // totals saved, the logbook shown at Лист4 (or Лист2 when the breakdown was skipped)
    Printed,   // totals saved and printed
    NoEntries, // the logbook has no entries: nothing changed
    NoFlights, // no flight in the period: nothing changed
    Refused,   // a bad date typed, a bad cell in the logbook, an unreadable file: nothing changed
    NotSaved,  // the totals were made but the file could not be written (told to the user)
};

// What building a period's totals in memory came to.
enum class PeriodTotals {
    Built,      // the breakdown and totals block are on Лист4, which is active
    MixedTypes, // the flights are on Лист2 (active); mixed or missing types leave Лист4 empty
    NoEntries,  // the flight sheet has no entries
    NoFlights,  // no flight in the period
};

// The heart of a summaries run, on a workbook in memory: the period step, the selection of the
// period's flights onto Лист2, the type check, the breakdown and the totals block on Лист4. A bad
// cell among the period's flights is an error naming it. Shared by the summaries window, the CLI
// and the logbook check (which recomputes the stored totals).
Result<PeriodTotals> buildPeriodTotals(xls::Workbook& book, const PeriodChoice& choice,
                                       const FreePeriod& period, const QDate& today, SharedState& state,
                                       Progress& progress);
// The same on the three sheets themselves (the flights are only read): the print totals each
// month on sheets of its own, leaving the logbook as it is.
Result<PeriodTotals> buildPeriodTotals(const xls::Worksheet& flights, xls::Worksheet& selection,
                                       xls::Worksheet& totals, const PeriodChoice& choice,
                                       const FreePeriod& period, const QDate& today, SharedState& state,
                                       Progress& progress);

// The summaries run behind "Считать": the period step, the selection of the period's flights onto
// Лист2, the type check, the day and night breakdown and the totals block on Лист4, then printing
// or showing. The logbook is read into memory, changed there and saved atomically at the end, so a
// run that stops early leaves the file as it was.
TotalsOutcome runTotals(const PeriodChoice& choice, TotalsRunEnvironment& env);

} // namespace skyledger
