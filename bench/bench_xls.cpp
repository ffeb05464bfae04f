// Reads and writes a logbook-shaped workbook of 10,000 two-row flights (four sheets, the logbook's
// header merges, record merges and formats) through the .xls codec. The generated file is also left
// in the temporary folder (skyledger-bench-logbook.xls) so other programs can be timed on it.
#include "support/GeneratedLogbook.h"
#include "workbook/biff/XlsReader.h"
#include "workbook/biff/XlsWriter.h"
#include "workbook/edit/CellEditing.h"
#include "workbook/edit/SheetClipboard.h"
#include "workbook/edit/SheetFormatting.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;
using namespace skyledger::xls;

namespace {

constexpr int kFlights = 10000;

const QByteArray& logbookFile() {
    static const QByteArray bytes = [] {
        const QByteArray written = writeWorkbook(skyledger::test::generatedLogbook(kFlights));
        QFile out(QDir::temp().filePath(u"skyledger-bench-logbook.xls"_s));
        if (out.open(QIODevice::WriteOnly)) out.write(written);
        return written;
    }();
    return bytes;
}

void BM_ReadLogbook(benchmark::State& state) {
    const QByteArray& bytes = logbookFile();
    for (auto _ : state) {
        auto book = readWorkbook(bytes);
        if (!book.ok()) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(book.ok());
    }
    state.counters["file_kB"] = double(bytes.size()) / 1024;
    state.counters["peak_kB"] = skyledger::test::processMemoryKb("VmHWM");
}
BENCHMARK(BM_ReadLogbook)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_WriteLogbook(benchmark::State& state) {
    const auto book = readWorkbook(logbookFile());
    for (auto _ : state) {
        const QByteArray bytes = writeWorkbook(book.value());
        benchmark::DoNotOptimize(bytes.size());
    }
    state.counters["merges"] = book->sheet(3).merges.count();
    state.counters["peak_kB"] = skyledger::test::processMemoryKb("VmHWM");
}
BENCHMARK(BM_WriteLogbook)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// What recording a flight costs on the file: open, copy the free block below, save.
void BM_ReadCopyBlockWrite(benchmark::State& state) {
    const QByteArray& bytes = logbookFile();
    for (auto _ : state) {
        auto book = readWorkbook(bytes);
        Worksheet& sheet = *book->sheet(u"Лист1");
        const int last = 6 + 2 * kFlights;
        copyAndPaste(sheet, CellRange(last - 2, 0, last - 1, 20), CellRef{last, 0});
        const QByteArray written = writeWorkbook(book.value());
        benchmark::DoNotOptimize(written.size());
    }
    state.counters["peak_kB"] = skyledger::test::processMemoryKb("VmHWM");
}
BENCHMARK(BM_ReadCopyBlockWrite)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
