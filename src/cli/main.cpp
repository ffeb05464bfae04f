#include "cli/Cli.h"

#include <QCoreApplication>
#include <QDate>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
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
