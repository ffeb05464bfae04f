// Reads and writes a logbook-shaped workbook of 10,000 two-row flights (four sheets, the logbook's
// header merges, record merges and formats) through the .xls codec. The generated file is also left
// in the temporary folder (skyledger-bench-logbook.xls) so other programs can be timed on it.
#include "host/workbook/CellEditing.h"
#include "host/workbook/SheetClipboard.h"
#include "host/workbook/SheetFormatting.h"
#include "host/workbook/XlsReader.h"
#include "host/workbook/XlsWriter.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;
using namespace skyledger::xls;

namespace {

constexpr int kFlights = 10000;

double peakMemoryKb() {
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').front().toDouble();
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
    setRowHeight(sheet, 0, 0, 19.5);
    setRowHeight(sheet, 2, 2, 21);
    select(sheet, a1(u"1:7"), CellRef{6, 12});
    freezePanes(sheet, CellRef{6, 12});
}

Workbook buildLogbook() {
    Workbook book;
    for (const auto* name : {u"Лист1", u"Лист2", u"Лист3", u"Лист4"})
        layoutSheet(book.addSheet(QString::fromUtf16(name), 0));
    Worksheet& sheet = *book.sheet(u"Лист1");
    for (int c = 0; c <= 21; ++c)
        if (c != 12) merge(sheet, CellRange(6, c, 7, c));
    setFont(sheet, a1(u"A7:U8"), FontChange{.name = u"Arial Cyr"_s, .points = 8});
    setNumberFormat(sheet, a1(u"A7:A8"), u"dd"_s);
    setNumberFormat(sheet, a1(u"B7:E8"), u"@"_s);
    setNumberFormat(sheet, a1(u"G7:J8"), u"[h]:mm"_s);
    setNumberFormat(sheet, a1(u"K7:K8"), u"0.0"_s);
    setBorder(sheet, a1(u"M7"), BorderEdge::Bottom, BorderStyle::Medium);
    for (int i = 0; i < kFlights; ++i) {
        const int r = 6 + 2 * i;
        copyAndPaste(sheet, CellRange(r, 0, r + 1, 20), CellRef{r + 2, 0});
        sheet.setNumber(r, 0, 38254 + i / 3);
        sheet.setText(r, 1, u"Л-39"_s);
        sheet.setText(r, 2, i % 4 ? u"Д"_s : u"Н"_s);
        sheet.setText(r, 3, u"П"_s);
        sheet.setText(r, 4, u"Упр. %1 Полёт по кругу с заходом по приборам"_s.arg(i % 200, 3));
        sheet.setNumber(r, 5, 1);
        sheet.setNumber(r, 6, 65.0 / 1440);
        sheet.setNumber(r, 7, 40.0 / 1440);
        sheet.setNumber(r, 8, 35.0 / 1440);
        sheet.setNumber(r, 9, 20.0 / 1440);
        sheet.setText(r, 10, u"1.5/0.3"_s);
        sheet.setNumber(r, 11, 5);
        sheet.setNumber(r, 12, 1500);
        sheet.setNumber(r + 1, 12, 400);
        sheet.setNumber(r, 13, 4.5);
        sheet.setText(r, 15, u"РСП+ОСП"_s);
        sheet.setNumber(r, 16, 2);
        sheet.setNumber(r, 17, 2);
    }
    return book;
}

const QByteArray& logbookFile() {
    static const QByteArray bytes = [] {
        const QByteArray written = writeWorkbook(buildLogbook());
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
    state.counters["peak_kB"] = peakMemoryKb();
}
BENCHMARK(BM_ReadLogbook)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_WriteLogbook(benchmark::State& state) {
    const auto book = readWorkbook(logbookFile());
    for (auto _ : state) {
        const QByteArray bytes = writeWorkbook(book.value());
        benchmark::DoNotOptimize(bytes.size());
    }
    state.counters["merges"] = book->sheet(3).merges.count();
    state.counters["peak_kB"] = peakMemoryKb();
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
    state.counters["peak_kB"] = peakMemoryKb();
}
BENCHMARK(BM_ReadCopyBlockWrite)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
