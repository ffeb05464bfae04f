#include "cli/Cli.h"

#include <QCoreApplication>
#include <QDate>
#include <QGuiApplication>

#include <cstring>
#include <memory>

int main(int argc, char** argv) {
    std::unique_ptr<QCoreApplication> app;
    // Painting a PDF needs fonts, which come with a GUI application; only `totals --print` and
    // `chart` pay for it, on the offscreen platform unless another one is asked for.
    bool print = false;
    for (int i = 1; i < argc; ++i)
        print = print || std::strcmp(argv[i], "--print") == 0 || std::strcmp(argv[i], "chart") == 0;
    if (print) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    if (!app) app = std::make_unique<QCoreApplication>(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    const int status =
        skyledger::cli::runCli(args, QCoreApplication::applicationDirPath(), QDate::currentDate(), out, err);
    out.flush();
    err.flush();
    return status;
}
