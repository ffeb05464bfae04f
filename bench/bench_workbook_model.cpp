// Builds a logbook-shaped workbook in memory (4 sheets, 10,000 two-row flights on Лист1 with the
// record merges, formats and values) and measures building, copying a record block, recalculating
// and displaying; reports the process's peak memory.
#include "host/workbook/CellEditing.h"
#include "host/workbook/FormulaEvaluator.h"
#include "host/workbook/SheetClipboard.h"
#include "host/workbook/SheetFormatting.h"
#include "host/workbook/Workbook.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QString>

using namespace Qt::StringLiterals;
using namespace skyledger::xls;

namespace {

constexpr int kFlights = 10000;

// Peak resident memory of the process in kB (VmHWM), or 0 where /proc is unavailable.
double peakMemoryKb() {
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').front().toDouble();
    return 0;
}

double currentMemoryKb() {
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toDouble();
    return 0;
}

void layoutSheet(Worksheet& sheet) {
    static const double widths[] = {2.29, 5.57, 2.14, 3.14, 22.29, 3.14, 4.14, 4.14, 4.14, 4.14, 4.86,
                                    2,    4.43, 3.43, 2.43, 6,     2,    2.43, 3.14, 3,    2.43};
    for (int c = 0; c < 21; ++c)
        setColumnWidth(sheet, c, c, widths[c]);
    for (const auto* area : {u"A1:A6", u"B1:B6", u"C1:C6", u"D1:D6", u"E1:E6", u"F1:F6", u"G1:J1", u"G2:G5",
                             u"H2:H5", u"I2:J2", u"I3:I5", u"J3:J5", u"K1:K6", u"L1:N6", u"O1:O6", u"P1:S1",
                             u"P2:P6", u"Q2:S2", u"Q3:Q6", u"R3:R6", u"S3:S6", u"T1:T6", u"U1:U6"})
        merge(sheet, a1(area));
    setFont(sheet, a1(u"A1:U6"), FontChange{.name = u"Arial Cyr"_s, .points = 8});
    setHorizontalAlignment(sheet, a1(u"A1:U6"), HAlign::Center);
    setWrap(sheet, a1(u"A1:F6"), true);
    setRotation(sheet, a1(u"A1:D6"), 90);
    sheet.setText(0, 0, u"Число месяца"_s);
    sheet.setText(0, 4, u"Номер упражнения и краткое содержание задания"_s);
    setBorder(sheet, a1(u"A6:U6"), BorderEdge::Bottom, BorderStyle::Thick);
    setBorder(sheet, a1(u"U:U"), BorderEdge::Right, BorderStyle::Thick);
    select(sheet, a1(u"1:7"), CellRef{6, 12});
    freezePanes(sheet, CellRef{6, 12});
}

void formatRecordRows(Worksheet& sheet) {
    for (int c = 0; c <= 21; ++c)
        if (c != 12) merge(sheet, CellRange(6, c, 7, c));
    setFont(sheet, a1(u"A7:U8"), FontChange{.name = u"Arial Cyr"_s, .points = 8});
    setNumberFormat(sheet, a1(u"A7:A8"), u"dd"_s);
    setNumberFormat(sheet, a1(u"B7:E8"), u"@"_s);
    setNumberFormat(sheet, a1(u"F7:F8"), u"0"_s);
    setNumberFormat(sheet, a1(u"G7:J8"), u"[h]:mm"_s);
    setNumberFormat(sheet, a1(u"K7:K8"), u"0.0"_s);
    setNumberFormat(sheet, a1(u"L7:M8"), u"0"_s);
    setNumberFormat(sheet, a1(u"N7:N8"), u"0.0"_s);
    setNumberFormat(sheet, a1(u"O7:U8"), u"0"_s);
    setVerticalAlignment(sheet, a1(u"A7:U8"), VAlign::Center);
    setHorizontalAlignment(sheet, a1(u"C7:D8"), HAlign::Center);
    setBorder(sheet, a1(u"M7"), BorderEdge::Bottom, BorderStyle::Medium);
    copyAndPaste(sheet, a1(u"A7:U8"), CellRef{8, 0});
}

// Records flights the way the logbook does: copy the free block below, then write the cells.
void recordFlights(Worksheet& sheet, int count) {
    for (int i = 0; i < count; ++i) {
        const int r = 6 + 2 * i;
        copyAndPaste(sheet, CellRange(r, 0, r + 1, 20), CellRef{r + 2, 0});
        sheet.setNumber(r, 0, 38254 + i / 3);
        sheet.setText(r, 1, u"Л-39"_s);
        sheet.setText(r, 2, i % 4 ? u"Д"_s : u"Н"_s);
        sheet.setText(r, 3, u"П"_s);
        sheet.setText(r, 4, u"Упр. %1 Полёт по кругу с заходом по приборам"_s.arg(i % 200, 3));
        (void)enterText(sheet, r, 5, u"1"_s);
        (void)enterText(sheet, r, 6, u"1:05"_s);
        (void)enterText(sheet, r, 7, u"0:40"_s);
        (void)enterText(sheet, r, 8, u"0:35"_s);
        (void)enterText(sheet, r, 9, u"0:20"_s);
        (void)enterText(sheet, r, 10, u"1.5/0.3"_s);
        sheet.setNumber(r, 11, 5);
        sheet.setNumber(r, 12, 1500);
        sheet.setNumber(r + 1, 12, 400);
        sheet.setNumber(r, 13, 4.5);
        (void)enterText(sheet, r, 14, u"1"_s);
        sheet.setText(r, 15, u"РСП+ОСП"_s);
        (void)enterText(sheet, r, 16, u"2"_s);
        (void)enterText(sheet, r, 17, u"2"_s);
        (void)enterText(sheet, r, 18, u"1"_s);
    }
}

Workbook buildLogbook(int flights) {
    Workbook book;
    for (const auto* name : {u"Лист1", u"Лист2", u"Лист3", u"Лист4"}) {
        Worksheet& sheet = book.addSheet(QString::fromUtf16(name), 0);
        layoutSheet(sheet);
    }
    Worksheet& flightsSheet = *book.sheet(u"Лист1");
    formatRecordRows(flightsSheet);
    recordFlights(flightsSheet, flights);
    return book;
}

Workbook& sharedLogbook() {
    static Workbook book = buildLogbook(kFlights);
    return book;
}

void BM_BuildLogbook(benchmark::State& state) {
    const double before = currentMemoryKb();
    for (auto _ : state) {
        Workbook book = buildLogbook(kFlights);
        benchmark::DoNotOptimize(book.sheetCount());
        state.counters["cells"] = static_cast<double>(book.sheet(3).rowCount()) * 22;
        state.counters["merges"] = book.sheet(3).merges.count();
        state.counters["model_kB"] = currentMemoryKb() - before;
    }
    state.counters["peak_kB"] = peakMemoryKb();
}
BENCHMARK(BM_BuildLogbook)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CopyRecordBlock(benchmark::State& state) {
    Worksheet& sheet = *sharedLogbook().sheet(u"Лист1");
    const int last = 6 + 2 * kFlights;
    for (auto _ : state)
        copyAndPaste(sheet, CellRange(last - 2, 0, last - 1, 20), CellRef{last, 0});
    state.counters["peak_kB"] = peakMemoryKb();
}
BENCHMARK(BM_CopyRecordBlock)->Unit(benchmark::kMicrosecond);

void BM_CopyWholeRows(benchmark::State& state) {
    Workbook& book = sharedLogbook();
    Worksheet& flights = *book.sheet(u"Лист1");
    Worksheet& selection = *book.sheet(u"Лист2");
    int i = 0;
    for (auto _ : state) {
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
    for (int c = 5; c < 15; ++c)
        (void)setFormulaText(sheet, 1006, c, u"=SUM(F7:F1006)");
    for (auto _ : state)
        benchmark::DoNotOptimize(recalculate(sheet));
}
BENCHMARK(BM_SumColumnFormulas)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
