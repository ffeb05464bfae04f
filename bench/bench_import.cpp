// Importing a career of past flights: 20,000 CSV lines through "Считать" and "Записать" into a new
// logbook, saved once, beside loading a logbook that already holds 20,000 flights. The import
// should cost no more than a few loads (goal: within 3x), and grow in step with the lines.
#include "base/CsvFile.h"
#include "entry/FlightImport.h"
#include "support/GeneratedLogbook.h"
#include "support/LogbookFixture.h"
#include "support/ReferenceFixture.h"
#include "workbook/biff/XlsReader.h"
#include "workbook/biff/XlsSave.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

using namespace Qt::StringLiterals;
using namespace skyledger;

namespace {

// A pilot's flights, about three a flying day from 1980 on, of the kinds a logbook holds: circuits
// in clear weather, flights into and through the clouds, under the hood, at night.
QList<CsvRecord> careerFlights(int flights) {
    QList<CsvRecord> records;
    records.append({1, u"txtDate,cboTyp,txtTpolChas,txtTpolMin,txtHpol,txtHmin,txtBal,txtHn,txtHv,txtVidKm,"
                       u"txtVidSm,optDSMU,optNSMU,optForward,optBack,optPrivate,optTeacher,txtPol,txtUpr,"
                       u"txtShtorkaZ,txtShtorkaO,cboSys,txtZah,txtPos"_s.split(u',')});
    QDate date(1980, 1, 2);
    for (int n = 0; n < flights; ++n) {
        if (n % 3 == 0) date = date.addDays(n % 7 == 0 ? 3 : 1);
        const bool night = n % 5 == 0;
        const bool clouds = n % 2 == 0;
        const bool hood = n % 4 == 1;
        records.append({n + 2,
                        {date.toString(u"dd.MM.yy"_s),
                         u"Л-39"_s,
                         QString::number(n % 2),
                         u"%1"_s.arg(n % 60, 2, 10, QChar(u'0')),
                         QString::number(1500 + (n % 8) * 500),
                         n % 3 ? QString() : u"300"_s,
                         clouds ? u"8"_s : u"3"_s,
                         clouds ? QString::number(300 + (n % 5) * 100) : QString(),
                         clouds ? QString::number(1500 + (n % 6) * 500) : QString(),
                         QString::number(3 + n % 6),
                         QString::number(n % 10),
                         night ? QString() : u"1"_s,
                         night ? u"1"_s : QString(),
                         n % 2 ? u"1"_s : QString(),
                         n % 2 ? QString() : u"1"_s,
                         n % 6 ? u"1"_s : QString(),
                         n % 6 ? QString() : u"1"_s,
                         QString::number(1 + n % 3),
                         QString::number(1 + n % 234),
                         hood ? u"300"_s : QString(),
                         hood ? u"900"_s : QString(),
                         n % 3 ? QString() : u"РСП"_s,
                         n % 3 ? QString() : u"2"_s,
                         n % 3 ? QString() : u"1"_s}});
    }
    return records;
}

void BM_ImportFlights(benchmark::State& bench) {
    const int flights = static_cast<int>(bench.range(0));
    QTemporaryDir dir;
    if (!test::buildSampleReferenceDatabase(dir.path()).isEmpty()) std::abort();
    const QString logbook = dir.filePath(u"Skyledger.xls"_s);
    const QString csv = dir.filePath(u"career.csv"_s);
    {
        QFile file(csv);
        if (!file.open(QIODevice::WriteOnly)) std::abort();
        for (const CsvRecord& record : careerFlights(flights))
            file.write(record.fields.join(u',').toUtf8() + '\n');
    }
    for (auto _ : bench) {
        bench.PauseTiming();
        QFile::remove(logbook);
        if (!test::writeNewLogbook(dir.path()).isEmpty()) std::abort();
        bench.ResumeTiming();
        const auto imported = importFlights({csv, dir.path(), logbook, QDate(2026, 1, 1)});
        if (!imported) bench.SkipWithError(imported.error().text().toStdString().c_str());
    }
    bench.counters["flights"] = flights;
    bench.counters["per_flight"] =
        benchmark::Counter(static_cast<double>(flights),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// 5,000 and 20,000 lines: the time per flight stays the same when the work is linear.
BENCHMARK(BM_ImportFlights)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);

void BM_LoadLogbookOf20000Flights(benchmark::State& bench) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Skyledger.xls"_s);
    if (!xls::saveWorkbook(test::generatedLogbook(20000), path).ok()) std::abort();
    for (auto _ : bench)
        benchmark::DoNotOptimize(xls::loadWorkbook(path).ok());
}
BENCHMARK(BM_LoadLogbookOf20000Flights)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
