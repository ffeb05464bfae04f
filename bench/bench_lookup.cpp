// One below-cloud and in-cloud lookup as the calculation runs it: open the shipped reference
// database, read both views of the type, look up, close. Nothing is cached between runs.

#include "entry/TableLookup.h"
#include "reference/ReferenceDatabase.h"
#include "reference/SqliteReferenceTables.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;
using namespace skyledger;

namespace {

bool buildSample(const QString& programDir) {
    const QDir data(QString::fromUtf8(SKYLEDGER_SOURCE_DIR) + u"/data/reference"_s);
    QStringList scripts;
    for (const QString& name : data.entryList({u"*.sql"_s}, QDir::Files, QDir::Name)) {
        QFile file(data.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) return false;
        scripts << QString::fromUtf8(file.readAll());
    }
    return buildDatabaseFromSql(QDir(programDir).filePath(u"FlightTables1.db"_s), scripts).ok();
}

void BM_LookupCloudTimesWithOpen(benchmark::State& st) {
    QTemporaryDir dir;
    if (!buildSample(dir.path())) {
        st.SkipWithError("cannot build the sample reference database");
        return;
    }
    SqliteReferenceTables tables(dir.path());
    SharedState s;
    s.BelowCloudQuery = u"Z_Time_Pod_L39"_s;
    s.InCloudQuery = u"Z_Time_Obl_L39"_s;
    s.CloudBase = 700; // between two grid bases and ...
    s.CloudTop = 2200; // ... between two top keys: the full interpolation
    s.CloudKey = 2200;
    s.MaxAltitude = 3000;
    s.FlightTime = 3600;
    for (auto _ : st) {
        if (!lookupCloudTimes(s, tables)) st.SkipWithError("the lookup failed");
        benchmark::DoNotOptimize(s.TimeInClouds);
    }
}
BENCHMARK(BM_LookupCloudTimesWithOpen)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

void BM_TwoKeyLookupInMemory(benchmark::State& st) {
    TableRecords grid{
        {0, 1000, 2000, 3000}, {200, 300, 500, 700}, {400, 400, 800, 1200}, {600, 500, 900, 1300}};
    for (auto _ : st)
        benchmark::DoNotOptimize(twoKeyLookup(grid, Int16(300), Int16(1500), u"Z_Time_Obl_L39"_s));
}
BENCHMARK(BM_TwoKeyLookupInMemory)->Repetitions(10)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
