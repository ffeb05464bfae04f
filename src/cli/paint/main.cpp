#include "cli/Cli.h"
#include "cli/paint/QtPainting.h"

#include <QGuiApplication>

// skyledger-cli-paint: the CLI with painting, for `totals --print` and `chart` (skyledger-cli hands
// those over). Painting a PDF or a picture needs fonts, which come with a GUI application: on the
// offscreen platform unless another one is asked for.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    skyledger::cli::installQtPainting();
    return skyledger::cli::runCliProcess();
}
