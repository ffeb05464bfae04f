// The logbook check of 10,000 flights beside a load alone (the goal: within 1.5 times the load),
// and the qualifications of the same logbook. Лист4 holds a year's totals, so the check also
// recomputes them.
#include "base/MainWindowControl.h"
#include "base/Progress.h"
#include "base/SharedState.h"
#include "base/UserDialogs.h"
#include "summaries/Currency.h"
#include "summaries/LogbookCheck.h"
#include "summaries/TotalsRun.h"
#include "support/GeneratedLogbook.h"
#include "workbook/biff/XlsReader.h"
#include "workbook/biff/XlsSave.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;
using namespace skyledger;

namespace {

constexpr int kFlights = 10000;
// Fixed, so runs on different days do the same work. Seen from March 2004 the last year is 2003,
// which the generated flights cover in full.
const QDate kToday(2004, 3, 1);

// The order matters: the totals run needs the saved logbook in the folder. A failed save or run
// ends the process through qFatal, so no benchmark times a logbook without its totals.
QString makeProgramFolder(const QTemporaryDir& dir) {
    const QString path = dir.filePath(u"Skyledger.xls"_s);
    if (!xls::saveWorkbook(test::monthlyLogbook(kFlights), path))
        qFatal("cannot write the benchmark logbook");
    SharedState state;
    ScriptedDialogs dialogs;
    RecordingProgress progress;
    RecordingMainWindow mainWindow;
    TotalsRunEnvironment env{dir.path(), kToday, state, dialogs, progress, mainWindow, {}, {}, {}, {}, {}};
    if (runTotals(PeriodChoice{PeriodOption::LastYear, {}, {}}, env) != TotalsOutcome::Shown)
        qFatal("cannot store the year's totals");
    QFile::copy(QStringLiteral(SKYLEDGER_SOURCE_DIR) + u"/data/Currency.csv"_s,
                dir.filePath(u"Currency.csv"_s));
    return path;
}

// Built on the first call and shared by the three benchmarks, which call it before their timed
// loops, so the setup is not measured. dir must stay declared before path, whose initialiser fills
// it.
const QTemporaryDir& programFolder() {
    static QTemporaryDir dir;
    static const QString path = makeProgramFolder(dir);
    return dir;
}

void BM_LoadLogbook(benchmark::State& st) {
    const QString path = programFolder().filePath(u"Skyledger.xls"_s);
    for (auto _ : st)
        benchmark::DoNotOptimize(xls::loadWorkbook(path).ok());
}
BENCHMARK(BM_LoadLogbook)->Unit(benchmark::kMillisecond);

void BM_CheckLogbook(benchmark::State& st) {
    const QString path = programFolder().filePath(u"Skyledger.xls"_s);
    for (auto _ : st) {
        // The date lies past the last flight: 120 months from January 1999 end in 2008, while
        // kToday would fall among them.
        const auto report = checkLogbookFile(path, QDate(2030, 1, 1));
        // A report that lists problems counts as a failure too, not only a missing one.
        if (!report || !report->problems.empty()) st.SkipWithError("the generated logbook should be sound");
    }
}
BENCHMARK(BM_CheckLogbook)->Unit(benchmark::kMillisecond);

void BM_Currency(benchmark::State& st) {
    const QString dir = programFolder().path();
    for (auto _ : st) {
        if (!currencyOfProgramFolder(dir, kToday)) st.SkipWithError("currency failed");
    }
}
BENCHMARK(BM_Currency)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
