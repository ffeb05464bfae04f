// A year's totals on a logbook of 10,000 flights, beside the load and the save the run includes.
#include "base/DateText.h"
#include "base/MainWindowControl.h"
#include "base/Progress.h"
#include "base/SharedState.h"
#include "base/UserDialogs.h"
#include "logbook/NewLogbook.h"
#include "summaries/TotalsRun.h"
#include "workbook/biff/XlsReader.h"
#include "workbook/biff/XlsSave.h"
#include "workbook/edit/SheetClipboard.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;
using namespace skyledger;

namespace {

constexpr int kFlights = 10000;
// About eight flights a day on flying days: 10,000 flights span 1999 to 2006; 2003 is a full year.
const QDate kToday(2004, 3, 1);

// The logbook as the recording leaves it: month captions and two-row flight blocks with the
// record formats, a day's flights of several kinds.
QString makeLogbook(const QTemporaryDir& dir) {
    SharedState state;
    RecordingProgress progress;
    xls::Workbook book = BuildNewLogbook(state, progress);
    xls::Worksheet& sheet = *book.sheet(u"Лист1");
    const xls::CopiedBlock block = xls::copyBlock(sheet, xls::CellRange(8, 0, 9, 20));
    int row = 6;
    QDate date(1999, 1, 4);
    int lastMonth = 0;
    for (int n = 0; n < kFlights; ++n) {
        if (n % 3 == 0) date = date.addDays(1);
        if (row > 8) xls::pasteBlock(sheet, block, xls::CellRef{row, 0});
        if (date.month() != lastMonth) {
            lastMonth = date.month();
            sheet.setText(row, 4, u"Месяц  %1 г."_s.arg(date.year()));
            row += 2;
            xls::pasteBlock(sheet, block, xls::CellRef{row, 0});
        }
        sheet.setNumber(row, 0, dateToSerial(date));
        sheet.setText(row, 1, u"Л-39"_s);
        sheet.setText(row, 2, n % 4 ? u"Д"_s : u"Н"_s);
        sheet.setText(row, 3, u"П"_s);
        sheet.setText(row, 4, u"Упр.%1 полёт"_s.arg(n % 4 ? 1 + n % 98 : 101 + n % 90, 3));
        sheet.setNumber(row, 5, 1);
        sheet.setNumber(row, 6, (30 + n % 60) / 1440.0);
        sheet.setNumber(row, 8, (n % 20) / 1440.0);
        sheet.setNumber(row, 16, n % 3);
        sheet.setNumber(row, 17, 1);
        row += 2;
    }
    const QString path = dir.filePath(u"Skyledger.xls"_s);
    if (!xls::saveWorkbook(book, path)) qFatal("cannot write the benchmark logbook");
    return path;
}

const QTemporaryDir& logbookDir() {
    static QTemporaryDir dir;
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
    auto book = xls::loadWorkbook(path);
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
        SharedState state;
        ScriptedDialogs dialogs;
        RecordingProgress progress;
        RecordingMainWindow mainWindow;
        TotalsRunEnvironment env{dir, kToday, state, dialogs, progress, mainWindow, {}, {}, {}, {}};
        if (RunTotals(PeriodChoice{PeriodOption::LastYear, {}, {}}, env) != TotalsOutcome::Shown)
            st.SkipWithError("the run did not complete");
    }
}
BENCHMARK(BM_YearTotalsRun)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
