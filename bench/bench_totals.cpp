// A year's totals on a logbook of 10,000 flights, beside the load and the save the run includes.
#include "base/MainWindowControl.h"
#include "base/Progress.h"
#include "base/SharedState.h"
#include "base/UserDialogs.h"
#include "summaries/TotalsRun.h"
#include "support/GeneratedLogbook.h"
#include "workbook/biff/XlsReader.h"
#include "workbook/biff/XlsSave.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;
using namespace skyledger;

namespace {

// Times a load, a save and a complete totals run on the same generated logbook, so the run can be
// read against the two file operations it contains. The file is written on the first call of
// logbookDir, ahead of the timing loops. The save benchmark writes under another name, while the
// totals run is given the folder of the logbook itself.
constexpr int kFlights = 10000;
// Three flights a day: 10,000 flights span 1999 to 2008; 2003 is a full year.
const QDate kToday(2004, 3, 1);

QString makeLogbook(const QTemporaryDir& dir) {
    const xls::Workbook book = test::monthlyLogbook(kFlights);
    const QString path = dir.filePath(u"Skyledger.xls"_s);
    if (!xls::saveWorkbook(book, path)) qFatal("cannot write the benchmark logbook");
    return path;
}

const QTemporaryDir& logbookDir() {
    static QTemporaryDir dir;
    // Declared after dir because makeLogbook writes into that folder; being static, it is not
    // written again on later calls.
    static const QString path = makeLogbook(dir);
    return dir;
}

void BM_LoadLogbook(benchmark::State& st) {
    const QString path = logbookDir().filePath(u"Skyledger.xls"_s);
    for (auto _ : st) {
        auto book = xls::loadWorkbook(path);
        if (!book) st.SkipWithError("load failed");
        benchmark::DoNotOptimize(book.ok());
    }
}
BENCHMARK(BM_LoadLogbook)->Unit(benchmark::kMillisecond);

void BM_SaveLogbook(benchmark::State& st) {
    const QString path = logbookDir().filePath(u"Skyledger.xls"_s);
    // Loaded outside the loop, so that only the save is timed.
    auto book = xls::loadWorkbook(path);
    // A separate name leaves the source logbook as it was; from the second pass on, the save
    // replaces an existing copy.
    const QString copy = logbookDir().filePath(u"copy.xls"_s);
    for (auto _ : st) {
        if (!xls::saveWorkbook(book.value(), copy)) st.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveLogbook)->Unit(benchmark::kMillisecond);

// The whole run for "истекший год" (2003): load, select, break down, totals block, save.
void BM_YearTotalsRun(benchmark::State& st) {
    const QString dir = logbookDir().path();
    for (auto _ : st) {
        // New objects in each pass keep one run's state from reaching the next.
        SharedState state;
        ScriptedDialogs dialogs;
        RecordingProgress progress;
        RecordingMainWindow mainWindow;
        TotalsRunEnvironment env{dir, kToday, state, dialogs, progress, mainWindow, {}, {}, {}, {}, {}};
        if (runTotals(PeriodChoice{PeriodOption::LastYear, {}, {}}, env) != TotalsOutcome::Shown)
            st.SkipWithError("the run did not complete");
    }
}
BENCHMARK(BM_YearTotalsRun)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
