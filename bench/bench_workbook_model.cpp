// Builds a logbook-shaped workbook in memory (4 sheets, 10,000 two-row flights on Лист1 with the
// record merges, formats and values) and measures building, copying a record block, recalculating
// and displaying; reports the process's peak memory.
#include "support/GeneratedLogbook.h"
#include "workbook/edit/CellEditing.h"
#include "workbook/edit/SheetClipboard.h"
#include "workbook/edit/SheetFormatting.h"
#include "workbook/formula/FormulaEvaluator.h"
#include "workbook/model/Workbook.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QString>

using namespace Qt::StringLiterals;
using namespace skyledger::xls;

namespace {

// Measures the in-memory workbook model without touching .xls files. The build benchmark makes its
// own logbook, and the formula benchmark a small sheet; the others share one static workbook,
// built on first use. That workbook is mutable, so what the copy benchmarks paste stays in it for
// whatever runs later.
constexpr int kFlights = 10000;

Workbook& sharedLogbook() {
    static Workbook book = skyledger::test::generatedLogbook(kFlights);
    return book;
}

void BM_BuildLogbook(benchmark::State& state) {
    const double before = skyledger::test::processMemoryKb("VmRSS");
    for (auto _ : state) {
        Workbook book = skyledger::test::generatedLogbook(kFlights);
        benchmark::DoNotOptimize(book.sheetCount());
        state.counters["cells"] = static_cast<double>(book.sheet(3).rowCount()) * 22;
        state.counters["merges"] = book.sheet(3).merges.count();
        // Read while book is still alive, since it is destroyed at the end of the pass; the
        // difference is the growth in resident memory since the start.
        state.counters["model_kB"] = skyledger::test::processMemoryKb("VmRSS") - before;
    }
    // VmHWM is the peak of the whole process so far, not of this benchmark alone.
    state.counters["peak_kB"] = skyledger::test::processMemoryKb("VmHWM");
}
BENCHMARK(BM_BuildLogbook)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CopyRecordBlock(benchmark::State& state) {
    Worksheet& sheet = *sharedLogbook().sheet(u"Лист1");
    // Flight n, counted from 0, fills rows 6 + 2n and 7 + 2n. For 10,000 flights last is 20006, so
    // the block copied is rows 20004 and 20005. The target is the same in each pass, so the sheet
    // does not keep growing.
    const int last = 6 + 2 * kFlights;
    for (auto _ : state)
        copyAndPaste(sheet, CellRange(last - 2, 0, last - 1, 20), CellRef{last, 0});
    state.counters["peak_kB"] = skyledger::test::processMemoryKb("VmHWM");
}
BENCHMARK(BM_CopyRecordBlock)->Unit(benchmark::kMicrosecond);

void BM_CopyWholeRows(benchmark::State& state) {
    Workbook& book = sharedLogbook();
    Worksheet& flights = *book.sheet(u"Лист1");
    Worksheet& selection = *book.sheet(u"Лист2");
    int i = 0;
    for (auto _ : state) {
        // The source walks through all flights, but the target cycles through 500 places: pass 500
        // reads row 1006 and overwrites row 6 of Лист2.
        const int r = 6 + 2 * (i % kFlights);
        pasteBlock(selection, copyBlock(flights, CellRange::wholeRows(r, r + 1)),
                   CellRef{6 + 2 * (i % 500), 0});
        ++i;
    }
}
BENCHMARK(BM_CopyWholeRows)->Unit(benchmark::kMicrosecond);

void BM_MergeLookup(benchmark::State& state) {
    const Worksheet& sheet = *sharedLogbook().sheet(u"Лист1");
    int r = 6;
    for (auto _ : state) {
        benchmark::DoNotOptimize(sheet.merges.areaAt(r, 4));
        // The odd step alternates between the upper and lower rows of flights: 6, 13, 20 and so on
        // up to 20005, then back to 6.
        r = r + 7 < 6 + 2 * kFlights ? r + 7 : 6;
    }
}
BENCHMARK(BM_MergeLookup);

void BM_DisplayFlightSheet(benchmark::State& state) {
    const Worksheet& sheet = *sharedLogbook().sheet(u"Лист1");
    for (auto _ : state) {
        qsizetype chars = 0;
        for (int r = 0; r < sheet.rowCount(); ++r)
            for (int c = 0; c < static_cast<int>(sheet.rowCells(r).size()); ++c)
                chars += displayText(sheet, r, c).size();
        benchmark::DoNotOptimize(chars);
    }
}
BENCHMARK(BM_DisplayFlightSheet)->Unit(benchmark::kMillisecond);

void BM_SumColumnFormulas(benchmark::State& state) {
    Workbook book;
    Worksheet& sheet = book.addSheet(u"Лист3"_s);
    for (int r = 6; r < 6 + 1000; ++r)
        sheet.setNumber(r, 5, r);
    // Rows here count from 0, so the values in rows 6 to 1005 are F7:F1006, and the formulas in
    // row 1006 lie just below their own range. Each of the ten adds 6 to 1005, giving 505500.
    for (int c = 5; c < 15; ++c)
        (void)setFormulaText(sheet, 1006, c, u"=SUM(F7:F1006)");
    for (auto _ : state)
        benchmark::DoNotOptimize(recalculate(sheet));
}
BENCHMARK(BM_SumColumnFormulas)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
