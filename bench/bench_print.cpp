// Printing a logbook of 10,000 flights as the paper book into a PDF file, as `skyledger-cli print
// --period all` does it: reading the file, the plan with every month's totals, the pages painted;
// and the parts alone. The goal: the whole print well under 10 s.
#include "summaries/LogbookPrint.h"
#include "summaries/print/LogbookPrinting.h"
#include "support/GeneratedLogbook.h"
#include "workbook/biff/XlsReader.h"
#include "workbook/biff/XlsSave.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;
using namespace skyledger;

namespace {

constexpr int kFlights = 10000;

const QTemporaryDir& logbookDir() {
    static QTemporaryDir dir;
    static const bool made =
        bool(xls::saveWorkbook(test::monthlyLogbook(kFlights), dir.filePath(u"Skyledger.xls"_s)));
    if (!made) qFatal("cannot write the benchmark logbook");
    return dir;
}

LogbookPrintRequest wholeLogbook() {
    return LogbookPrintRequest{};
}

// Reading, planning and painting every page: the whole print.
void BM_PrintWholeLogbookToPdf(benchmark::State& st) {
    const QString path = logbookDir().filePath(u"Skyledger.xls"_s);
    const QString pdf = logbookDir().filePath(u"print.pdf"_s);
    int pages = 0;
    for (auto _ : st) {
        auto book = xls::loadWorkbook(path);
        if (!book) return st.SkipWithError("load failed");
        const auto plan = planLogbookPrint(book.value(), wholeLogbook());
        if (!plan) return st.SkipWithError("plan failed");
        const auto written = writePagedDocumentToPdf(logbookDocument(plan.value(), u"Skyledger.xls"_s), pdf);
        if (!written) return st.SkipWithError("pdf failed");
        pages = written.value();
    }
    st.counters["pages"] = pages;
}
BENCHMARK(BM_PrintWholeLogbookToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

// The plan alone: the entries and the totals of 120 months and of the whole period.
void BM_PlanWholeLogbook(benchmark::State& st) {
    for (auto _ : st) {
        // The plan adds its totals to the workbook, so each one gets a fresh copy.
        st.PauseTiming();
        auto book = xls::loadWorkbook(logbookDir().filePath(u"Skyledger.xls"_s));
        if (!book) return st.SkipWithError("load failed");
        st.ResumeTiming();
        const auto plan = planLogbookPrint(book.value(), wholeLogbook());
        benchmark::DoNotOptimize(plan.ok());
    }
}
BENCHMARK(BM_PlanWholeLogbook)->Unit(benchmark::kMillisecond)->Iterations(3);

// One month, the usual print for the commander's check.
void BM_PrintOneMonthToPdf(benchmark::State& st) {
    const QString pdf = logbookDir().filePath(u"month.pdf"_s);
    for (auto _ : st) {
        auto book = xls::loadWorkbook(logbookDir().filePath(u"Skyledger.xls"_s));
        if (!book) return st.SkipWithError("load failed");
        LogbookPrintRequest month;
        month.scope = LogbookPrintScope::Period;
        month.period.option = PeriodOption::CurrentMonth;
        month.today = QDate(2004, 3, 15);
        const auto plan = planLogbookPrint(book.value(), month);
        if (!plan) return st.SkipWithError("plan failed");
        benchmark::DoNotOptimize(writePagedDocumentToPdf(logbookDocument(plan.value(), {}), pdf).ok());
    }
}
BENCHMARK(BM_PrintOneMonthToPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // painting text needs the platform's fonts
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
