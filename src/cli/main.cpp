#include "cli/Cli.h"
#include "cli/CliPainting.h"

#include <QCoreApplication>

// skyledger-cli starts with QtCore alone; a command that paints runs in skyledger-cli-paint beside
// it, with the same arguments, standard streams and exit status.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    skyledger::cli::cliPainting().handOver = skyledger::cli::runPaintingProgram;
    return skyledger::cli::runCliProcess();
}
