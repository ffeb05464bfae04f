// Opening a logbook of 10,000 flights in the viewer: reading Skyledger.xls, building the viewer
// window at Лист1 and painting it for the first time (offscreen); and a repaint after a jump to
// the last flight, which must cost no more than one at the top.
#include "host/Progress.h"
#include "host/SharedState.h"
#include "host/workbook/SheetClipboard.h"
#include "host/workbook/XlsReader.h"
#include "host/workbook/XlsWriter.h"
#include "logbook/NewLogbook.h"
#include "logbook/ui/WorksheetView.h"
#include "logbook/ui/frmViewer.h"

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

Workbook buildLogbook(int flights) {
    SharedState state;
    RecordingProgress progress;
    Workbook book = BuildNewLogbook(state, progress);
    Worksheet& sheet = *book.sheet(u"Лист1");
    for (int i = 0; i < flights; ++i) {
        const int r = 6 + 2 * i;
        copyAndPaste(sheet, CellRange(r, 0, r + 1, 20), CellRef{r + 2, 0});
        sheet.setNumber(r, 0, 38254 + i / 3);
        sheet.setText(r, 1, u"Л-39"_s);
        sheet.setText(r, 2, i % 4 ? u"Д"_s : u"Н"_s);
        sheet.setText(r, 3, u"П"_s);
        sheet.setText(r, 4, u"Упр.  %1 Полёт по кругу с заходом по приборам"_s.arg(i % 200 + 1));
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
        sheet.setNumber(r, 14, 1);
        sheet.setText(r, 15, u"РСП+ОСП"_s);
        sheet.setNumber(r, 16, 2);
        sheet.setNumber(r, 17, 2);
        sheet.setNumber(r, 18, 1);
    }
    return book;
}

// The logbook file, written once for all runs.
const QString& logbookPath() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = QDir(dir.path()).filePath(u"Skyledger.xls"_s);
        QFile file(p);
        if (!file.open(QIODevice::WriteOnly) || !writeWorkbook(buildLogbook(kFlights), file))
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
