/*
 * Runs the totals of one period, from the typed dates to the saved logbook. runTotals is the
 * interactive run: it checks the input, loads the workbook, has buildPeriodTotals change it in
 * memory, offers to print, then saves once at the end. The workbook overload finds the three
 * sheets and passes them to the sheet overload, which selects the flights, checks their aircraft
 * type, breaks them down and builds the block. These steps hand results on through SharedState, so
 * their order matters. Failures come back as errors, while an empty or unsuitable period is an
 * ordinary PeriodTotals value.
 */
#include "summaries/TotalsRun.h"
#include "workbook/formula/PrintArea.h"

#include "base/MainWindowControl.h"
#include "base/Progress.h"
#include "base/SharedState.h"
#include "base/UserDialogs.h"
#include "logbook/LogbookFile.h"
#include "logbook/LogbookWrite.h"
#include "summaries/Breakdown.h"
#include "summaries/FlightSelection.h"
#include "summaries/TotalsBlock.h"
#include "workbook/edit/SheetClipboard.h"
#include "workbook/model/CellAddress.h"
#include "workbook/model/Workbook.h"

#include <QDir>

#include <utility>

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {

const QString kSummaryTitle = u"Итоги"_s;

// Ends a run that changed nothing: the summaries window goes, the main window comes back.
TotalsOutcome endUnchanged(TotalsRunEnvironment& env, TotalsOutcome outcome) {
    // An unset hook has to be skipped here, because calling an empty std::function throws.
    if (env.hideSummaries) env.hideSummaries();
    env.mainWindow.showMainWindow();
    // Handing the outcome back lets a caller restore the windows and leave in a single return
    // statement.
    return outcome;
}

// What the copy kept before the totals are written says: the period's first and last day.
WriteReason totalsReason(PeriodOption option, const FreePeriod& free, const QDate& today) {
    // Both month cases count from the first of the current month. For 15 March 2024 the current
    // month runs from 1 March to 1 April less a day, 31 March; the last month runs from 1 February
    // to 29 February. In January, addMonths(-1) moves into December of the year before.
    const QDate month(today.year(), today.month(), 1);
    switch (option) {
    case PeriodOption::CurrentMonth:
        return WriteReason::totals(month, month.addMonths(1).addDays(-1));
    case PeriodOption::LastMonth:
        return WriteReason::totals(month.addMonths(-1), month.addDays(-1));
    case PeriodOption::CurrentYear:
        return WriteReason::totals(QDate(today.year(), 1, 1), QDate(today.year(), 12, 31));
    case PeriodOption::LastYear:
        return WriteReason::totals(QDate(today.year() - 1, 1, 1), QDate(today.year() - 1, 12, 31));
    case PeriodOption::FreePeriod:
        break;
    }
    // Reached through the FreePeriod break, the one case that reads `free`; the others take their
    // days from `today` alone.
    return WriteReason::totals(free.start, free.end);
}

void activate(xls::Workbook& book, int index) {
    // The active index and the tab flags describe the same thing, so they change together: exactly
    // one sheet ends up selected when the index is valid.
    book.activeSheet = index;
    for (int i = 0; i < book.sheetCount(); ++i)
        book.sheet(i).view.tabSelected = i == index;
}

} // namespace

Result<PeriodTotals> buildPeriodTotals(const xls::Worksheet& flights, xls::Worksheet& selection,
                                       xls::Worksheet& totals, const PeriodChoice& choice,
                                       const FreePeriod& period, const QDate& today, SharedState& state,
                                       Progress& progress) {
    // The period step has to come first, since the captions and the flight selection below are
    // both worked out from the state it is given.
    applyPeriodStep(choice, today, state);
    const PeriodCaptions captions = periodCaptions(choice.option, state);

    // Cleared before any early return, so a period with no flights or with mixed types leaves no
    // figures of an earlier run in rows 7 to 17.
    xls::clearContents(totals, xls::a1(u"A7:U17"));
    // Rows an earlier run left on Лист2 (a skipped breakdown) must not count again.
    emptySelectionSheet(selection);

    const int entries = countLogbookEntries(flights);
    progress.setRange(0, 2 * (entries + 1));
    if (entries == 0) return PeriodTotals::NoEntries;

    const auto selected =
        selectPeriodFlights(flights, choice.option, state, period, progress, captions.selectionStatus);
    // By now both output sheets are already emptied in memory. A caller that gets an error or
    // NoFlights should drop the workbook, as runTotals does, if the stored totals are to survive.
    if (!selected) return selected.error();
    if (selected->empty()) return PeriodTotals::NoFlights;
    copySelectedFlights(flights, selection, selected.value());
    // Two rows are counted per flight, so 16383 flights give 32766, which fits Int16, while 16384
    // would give 32768 and the cursor becomes 0. The multiplication is done in long long to keep
    // it from overflowing first.
    state.SelectionCursor = Int16::tryFrom(2LL * static_cast<long long>(selected->size())).value_or(Int16(0));

    checkAircraftType(selection, state, progress);
    // This is a normal result and not an error: the copied flights stay on the selection sheet for
    // the user to look at.
    if (state.FirstAircraftType.isEmpty() || state.MixedAircraftTypes) return PeriodTotals::MixedTypes;
    // The ten calls below take no index of their own; the state carries it, so it must start from
    // 0 whatever an earlier run left there.
    state.CategoryIndex = Int16(0);
    for (int k = 0; k < 10; ++k)
        breakDownByCategory(selection, state, progress);
    // Taken from the selection itself and not from SelectionCursor, which falls back to 0 for a
    // very large selection.
    const int rows = 2 * static_cast<int>(selected->size());
    progress.setRange(0, 9);
    buildTotalsBlock(selection, totals, rows, captions.totalsLabel, progress);
    return PeriodTotals::Built;
}

Result<PeriodTotals> buildPeriodTotals(xls::Workbook& book, const PeriodChoice& choice,
                                       const FreePeriod& period, const QDate& today, SharedState& state,
                                       Progress& progress) {
    // as_const picks the read-only access to the flight sheet; the other two sheets are written.
    const xls::Worksheet* flights = std::as_const(book).sheet(kFlightSheet);
    xls::Worksheet* selection = book.sheet(kSelectionSheet);
    xls::Worksheet* totals = book.sheet(kTotalsSheet);
    if (!flights || !selection || !totals)
        return Error{u"В аэротетради нет листов «Лист1», «Лист2» и «Лист4»."_s, {}};
    const auto built =
        buildPeriodTotals(*flights, *selection, *totals, choice, period, today, state, progress);
    // The active sheet carries the result onward: runTotals prints it and opens the viewer at it.
    // The remaining outcomes leave it untouched.
    if (built && built.value() == PeriodTotals::MixedTypes) activate(book, book.sheetIndex(kSelectionSheet));
    if (built && built.value() == PeriodTotals::Built) activate(book, book.sheetIndex(kTotalsSheet));
    return built;
}

TotalsOutcome runTotals(const PeriodChoice& choice, TotalsRunEnvironment& env) {
    SharedState& state = env.state;
    Progress& progress = env.progress;

    // Typed dates are read before anything else happens, so a typing slip costs nothing.
    FreePeriod period;
    if (choice.option == PeriodOption::FreePeriod) {
        const auto read = readFreePeriod(choice.startText, choice.endText);
        if (!read) {
            env.dialogs.tell(kSummaryTitle, read.error().message, MessageIcon::Exclamation);
            return TotalsOutcome::Refused;
        }
        period = read.value();
    }

    // An unset hook counts as success. The plain return is enough here and above, because the main
    // window is not hidden yet; after the next step an early stop has to go through endUnchanged.
    if (env.ensureLogbook && !env.ensureLogbook()) return TotalsOutcome::Refused;

    env.mainWindow.hideMainWindow();
    progress.setStatus(u"Начнём'с..."_s);
    progress.setVisible(true);
    state.SelectionCursor = Int16(0);

    const QString path = logbookFilePath(env.programDir, state.LogbookFileName);
    // The run holds the logbook from reading it to saving the totals into it. On a read-only folder
    // or medium the totals are made and shown all the same; they are only not saved.
    auto write = LogbookWrite::begin(path, LogbookWrite::Unwritable::ReadOnly);
    if (!write) {
        env.dialogs.tell(kSummaryTitle, write.error().text(), MessageIcon::Critical);
        return endUnchanged(env, TotalsOutcome::Refused);
    }
    auto loaded = write->load();
    if (!loaded) {
        env.dialogs.tell(kSummaryTitle, loaded.error().text(), MessageIcon::Critical);
        return endUnchanged(env, TotalsOutcome::Refused);
    }
    // A reference into `loaded`, which must therefore live until the save and the last hook are
    // done.
    xls::Workbook& book = loaded.value();
    // buildPeriodTotals makes the same check, but only here is the path known, so the message can
    // name the file.
    if (!book.sheet(kFlightSheet) || !book.sheet(kSelectionSheet) || !book.sheet(kTotalsSheet)) {
        env.dialogs.tell(
            kSummaryTitle,
            u"В файле %1 нет листов «Лист1», «Лист2» и «Лист4» аэротетради. Итоги не подбиты."_s.arg(
                QDir::toNativeSeparators(path)),
            MessageIcon::Critical);
        return endUnchanged(env, TotalsOutcome::Refused);
    }

    // env.today also goes to totalsReason below, so both work from the same day even if midnight
    // passes during the run.
    const auto built = buildPeriodTotals(book, choice, period, env.today, state, progress);
    // The workbook may be half changed at this point; returning without a save discards it and
    // leaves the file alone.
    if (!built) {
        env.dialogs.tell(u"Проверка заполнения аэротетради"_s, built.error().message,
                         MessageIcon::Exclamation);
        return endUnchanged(env, TotalsOutcome::Refused);
    }
    if (built.value() == PeriodTotals::NoEntries) {
        env.dialogs.tell(u"Проверка заполнения аэротетради"_s,
                         u"Аэротетрадь не заполнена. Подбивать нечего."_s, MessageIcon::Information);
        return endUnchanged(env, TotalsOutcome::NoEntries);
    }
    if (built.value() == PeriodTotals::NoFlights) {
        progress.setStatus(u"Облом..."_s);
        env.dialogs.tell(u"Отсутствие подённого налёта"_s,
                         u"Записи за указанный период отсутствуют. Проверьте заполнение подённого налёта."_s,
                         MessageIcon::Information);
        return endUnchanged(env, TotalsOutcome::NoFlights);
    }
    progress.setStatus(u"Задание выполнено, сэр!"_s);

    // Built and MixedTypes both arrive here, so the question and the save below apply to either,
    // on whichever sheet is active.
    const bool print = env.dialogs.askYesNo(u"Печать"_s, u"Отпечатать итог ?"_s, MessageIcon::Question);
    if (print) {
        if (env.hideSummaries) env.hideSummaries();
        env.dialogs.tell(u"Распечатка"_s, u"Включите принтер."_s, MessageIcon::Information);
        // Set before printing because the hook prints the sheet's print area, here A1:U17. It
        // stays in the workbook, so the save below includes it.
        xls::setPrintArea(book, book.activeSheet, totalsPrintRange());
        if (env.print) {
            const Status printed = env.print(book, book.activeSheet);
            // A printing error is reported and the run goes on: the totals are still saved and the
            // outcome is still Printed.
            if (!printed) env.dialogs.tell(u"Распечатка"_s, printed.error().text(), MessageIcon::Exclamation);
        }
    }
    // A run that leaves the file as it was read (the totals of a period run again) writes nothing.
    const auto saved = write->save(book, totalsReason(choice.option, period, env.today));
    if (!saved) {
        env.dialogs.tell(kSummaryTitle, saved.error().text() + u"\nИтоги не записаны в аэротетрадь."_s,
                         MessageIcon::Critical);
        // The figures made are still shown where the caller shows them.
        if (env.saved) env.saved(book);
        return endUnchanged(env, TotalsOutcome::NotSaved);
    }
    if (env.saved) env.saved(book);
    // The summaries window was already hidden before printing, so only the main window has to
    // return.
    if (print) {
        env.mainWindow.showMainWindow();
        return TotalsOutcome::Printed;
    }
    if (env.hideSummaries) env.hideSummaries();
    // The sheet the run left active: Лист4 with the totals, or Лист2 when mixed types skipped them.
    if (env.showLogbook) env.showLogbook(book.sheet(book.activeSheet).name);
    return TotalsOutcome::Shown;
}

} // namespace skyledger
