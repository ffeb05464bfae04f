// The squadron summary of 50 logbooks of 2,000 flights each, beside reading the same files once
// on all cores: the summary should cost little more than the reading it cannot avoid.
#include "base/SharedState.h"
#include "summaries/SquadronSummary.h"
#include "support/GeneratedLogbook.h"
#include "workbook/biff/XlsReader.h"
#include "workbook/biff/XlsSave.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;
using namespace skyledger;

namespace {

constexpr int kPilots = 50;
constexpr int kFlights = 2000;

// Three flights a day from January 1999: 2,000 flights end in November 2000. The free period takes
// them all, the costliest choice.
const PeriodChoice kPeriod{PeriodOption::FreePeriod, u"01.01.99"_s, u"31.12.00"_s};
const QDate kToday(2004, 3, 1);

struct Squadron {
    QTemporaryDir dir;
    QStringList logbooks;

    Squadron() {
        const QString first = dir.filePath(u"Лётчик 01.xls"_s);
        if (!xls::saveWorkbook(test::monthlyLogbook(kFlights), first))
            qFatal("cannot write the benchmark logbook");
        logbooks << first;
        for (int i = 2; i <= kPilots; ++i) {
            const QString path = dir.filePath(u"Лётчик %1.xls"_s.arg(i, 2, 10, QChar(u'0')));
            if (!QFile::copy(first, path)) qFatal("cannot copy the benchmark logbook");
            logbooks << path;
        }
    }
};

const Squadron& squadron() {
    static const Squadron s;
    return s;
}

// The floor: every logbook read into memory once, one after another, nothing else.
void BM_ReadAllLogbooks(benchmark::State& st) {
    const QStringList& logbooks = squadron().logbooks;
    for (auto _ : st) {
        int read = 0;
        for (const QString& logbook : logbooks)
            if (xls::loadWorkbook(logbook)) ++read;
        if (read != kPilots) st.SkipWithError("a logbook was not read");
    }
}
BENCHMARK(BM_ReadAllLogbooks)->Unit(benchmark::kMillisecond)->UseRealTime();

// What `skyledger-cli squadron` does after its arguments: read, select, total, write the summary.
void BM_SquadronSummary(benchmark::State& st) {
    const QStringList& logbooks = squadron().logbooks;
    const QString out = squadron().dir.filePath(u"Сводка.out"_s);
    for (auto _ : st) {
        const auto summary = summariseSquadron(logbooks, kPeriod, kToday);
        if (!summary || summary->pilots.size() != kPilots || summary->pilots[0].all().flights != kFlights)
            st.SkipWithError("the summary is not complete");
        else if (!saveSquadronWorkbook(summary.value(), out))
            st.SkipWithError("the summary was not written");
    }
}
BENCHMARK(BM_SquadronSummary)->Unit(benchmark::kMillisecond)->UseRealTime();

// The parts of one logbook's share, on one core: reading it, then totalling the period in memory.
void BM_OneLogbookRead(benchmark::State& st) {
    for (auto _ : st)
        if (!xls::loadWorkbook(squadron().logbooks[0])) st.SkipWithError("the logbook was not read");
}
BENCHMARK(BM_OneLogbookRead)->Unit(benchmark::kMillisecond);

void BM_OneLogbookPeriodTotals(benchmark::State& st) {
    const auto book = xls::loadWorkbook(squadron().logbooks[0]);
    SharedState state;
    applyPeriodStep(kPeriod, kToday, state);
    const FreePeriod period{QDate(1999, 1, 1), QDate(2000, 12, 31)};
    for (auto _ : st) {
        const auto totals = logbookPeriodTotals(book.value(), kPeriod, period, state);
        benchmark::DoNotOptimize(totals.ok());
    }
}
BENCHMARK(BM_OneLogbookPeriodTotals)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
