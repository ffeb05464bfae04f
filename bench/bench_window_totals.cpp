// "Итоги" → "Считать" in the window on a logbook of 8,000 flights, beside the same run as the CLI
// makes it (no window, no progress bar): the window must not be much slower than the command.
#include "base/MainWindowControl.h"
#include "base/Progress.h"
#include "base/SharedState.h"
#include "base/UserDialogs.h"
#include "summaries/TotalsRun.h"
#include "summaries/ui/frmResume.h"
#include "support/GeneratedLogbook.h"
#include "viewer/LogbookViewing.h"
#include "workbook/biff/XlsSave.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;
using namespace skyledger;

namespace {

constexpr int kFlights = 8000;
// Three flights a day: 8,000 flights span 1999 to 2006; 2003 is a full year.
const QDate kToday(2004, 3, 1);

const QString& programDir() {
    static QTemporaryDir dir;
    static const QString path = [] {
        if (!xls::saveWorkbook(test::monthlyLogbook(kFlights), dir.filePath(u"Skyledger.xls"_s)))
            return QString();
        return dir.path();
    }();
    return path;
}

// The run as `skyledger-cli totals --period last-year` makes it.
void BM_TotalsRunAsCli(benchmark::State& st) {
    if (programDir().isEmpty()) return st.SkipWithError("logbook not written");
    for (auto _ : st) {
        SharedState state;
        ScriptedDialogs dialogs;
        dialogs.yesNoAnswers = {false};
        RecordingProgress progress;
        RecordingMainWindow mainWindow;
        TotalsRunEnvironment env{programDir(), kToday, state, dialogs, progress, mainWindow,
                                 {},           {},     {},    {},      {}};
        if (runTotals(PeriodChoice{PeriodOption::LastYear, {}, {}}, env) != TotalsOutcome::Shown)
            st.SkipWithError("the run did not complete");
    }
}
BENCHMARK(BM_TotalsRunAsCli)->Unit(benchmark::kMillisecond);

// The same run from the window: "истекший год" chosen, "Считать" clicked, the print question
// answered No; the status line and the progress bar follow the run on the screen (offscreen unless
// QT_QPA_PLATFORM says otherwise). With the argument 1 the totals are then shown in the viewer, as
// the main window does it, which the CLI has no need of.
void BM_TotalsRunInWindow(benchmark::State& st) {
    if (programDir().isEmpty()) return st.SkipWithError("logbook not written");
    SharedState state;
    RecordingMainWindow mainWindow;
    for (auto _ : st) {
        ScriptedDialogs dialogs;
        dialogs.yesNoAnswers = {false};
        frmResume window(state, programDir(), mainWindow);
        window.today = [] { return kToday; };
        window.dialogsOverride = &dialogs;
        LogbookViewing viewing(dialogs);
        const bool showViewer = st.range(0) == 1;
        if (showViewer)
            window.showLogbook = [&](const QString& sheet) {
                viewing.showLogbook(programDir(), sheet, &window);
            };
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) st.SkipWithError("the window was not shown");
        window.findChild<QRadioButton*>(u"optLastYear"_s)->click();
        window.findChild<QPushButton*>(u"cmdItog"_s)->click();
        if (dialogs.records.isEmpty()) st.SkipWithError("the run did not ask to print");
        if (showViewer) {
            if (!viewing.isOpen()) st.SkipWithError("the run did not show the totals");
            QApplication::processEvents(); // the viewer painted, as the pilot sees it
            viewing.closeLogbook();
        }
    }
}
BENCHMARK(BM_TotalsRunInWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
