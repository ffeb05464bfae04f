// Opening a logbook of 10,000 flights in the viewer: reading Skyledger.xls, building the viewer
// window at Лист1, finding the flight written last and scrolling to it as the viewer opens, and
// painting it for the first time (offscreen); and a repaint after a jump to the last flight, which
// must cost no more than one at the top.
#include "base/Progress.h"
#include "base/SharedState.h"
#include "logbook/NewLogbook.h"
#include "support/GeneratedLogbook.h"
#include "viewer/WorksheetView.h"
#include "viewer/frmViewer.h"
#include "workbook/biff/XlsReader.h"
#include "workbook/biff/XlsWriter.h"
#include "workbook/edit/SheetClipboard.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;
using namespace skyledger;
using namespace skyledger::xls;

namespace {

constexpr int kFlights = 10000;

// The logbook file, written once for all runs.
const QString& logbookPath() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = QDir(dir.path()).filePath(u"Skyledger.xls"_s);
        QFile file(p);
        if (!file.open(QIODevice::WriteOnly) || !writeWorkbook(test::generatedLogbook(kFlights), file))
            return QString();
        return p;
    }();
    return path;
}

void paintOnce(QWidget& window) {
    QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
    window.render(&image);
    benchmark::DoNotOptimize(image.constBits());
}

void BM_OpenLogbookInViewer(benchmark::State& state) {
    const QString& path = logbookPath();
    if (path.isEmpty()) return state.SkipWithError("logbook not written");
    for (auto _ : state) {
        auto book = loadWorkbook(path);
        if (!book) return state.SkipWithError("logbook not read");
        frmViewer viewer(std::move(book).value(), path);
        viewer.showSheet(u"Лист1"_s);
        viewer.resize(1200, 700);
        viewer.show();
        viewer.showLastFlight();
        paintOnce(viewer);
    }
    state.counters["flights"] = kFlights;
}
BENCHMARK(BM_OpenLogbookInViewer)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_RepaintAtLastFlight(benchmark::State& state) {
    const QString& path = logbookPath();
    auto book = loadWorkbook(path);
    if (!book) return state.SkipWithError("logbook not read");
    frmViewer viewer(std::move(book).value(), path);
    viewer.showSheet(u"Лист1"_s);
    viewer.resize(1200, 700);
    viewer.show();
    viewer.sheetView()->setActiveCell({6 + 2 * (kFlights - 1), 12});
    for (auto _ : state)
        paintOnce(*viewer.sheetView()->viewport());
}
BENCHMARK(BM_RepaintAtLastFlight)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
