// Creating a new logbook: the four sheets laid out and the file written.
#include "base/MainWindowControl.h"
#include "base/Progress.h"
#include "base/SharedState.h"
#include "base/UserDialogs.h"
#include "logbook/EnsureLogbook.h"
#include "logbook/NewLogbook.h"
#include "workbook/biff/XlsWriter.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;
using namespace skyledger;

namespace {

// The layout of the four sheets and the BIFF8 bytes of the file, in memory.
void BM_LayOutAndWriteNewLogbook(benchmark::State& st) {
    for (auto _ : st) {
        SharedState state;
        RecordingProgress progress;
        const xls::Workbook book = buildNewLogbook(state, progress);
        const QByteArray bytes = xls::writeWorkbook(book);
        benchmark::DoNotOptimize(bytes.size());
    }
}
BENCHMARK(BM_LayOutAndWriteNewLogbook)->Unit(benchmark::kMillisecond);

// The whole creation as the program runs it, saved to disk (atomically) in a temporary folder.
void BM_EnsureLogbookCreates(benchmark::State& st) {
    QTemporaryDir dir;
    const QString file = dir.filePath(u"Skyledger.xls"_s);
    for (auto _ : st) {
        SharedState state;
        ScriptedDialogs dialogs;
        RecordingProgress progress;
        RecordingMainWindow mainWindow;
        const auto result = ensureLogbook(dir.path(), state, dialogs, progress, mainWindow);
        if (!result.ok() || !result->created) st.SkipWithError("the logbook was not created");
        st.PauseTiming();
        QFile::remove(file);
        st.ResumeTiming();
    }
}
BENCHMARK(BM_EnsureLogbookCreates)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
