#include "cli/Cli.h"
#include "cli/paint/QtPainting.h"

#include <QGuiApplication>

// skyledger-cli-paint: the CLI with painting, for `totals --print` and `chart` (skyledger-cli hands
// those over). Painting a PDF or a picture needs fonts, which come with a GUI application: on the
// offscreen platform unless another one is asked for. On Windows the windows platform needs no
// display and has the system's fonts, which the offscreen one there does not read.
int main(int argc, char** argv) {
#ifndef Q_OS_WIN
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    QGuiApplication app(argc, argv);
    skyledger::cli::installQtPainting();
    return skyledger::cli::runCliProcess();
}
