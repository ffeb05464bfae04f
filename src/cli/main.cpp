#include "cli/Cli.h"
#include "cli/CliPainting.h"

#include "base/ProcessMemory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

// skyledger-cli starts with QtCore alone; a command that paints runs in skyledger-cli-paint beside
// it, with the same arguments, standard streams and exit status.
int main(int argc, char** argv) {
    skyledger::prepareHeapForBigFiles();
    QCoreApplication app(argc, argv);
    if (!skyledger::cli::commandPaints(QCoreApplication::arguments().mid(1)))
        return skyledger::cli::runCliProcess();

    const QString painter = QDir(QCoreApplication::applicationDirPath())
                                .filePath(QString::fromLatin1(skyledger::cli::kPaintingProgramName));
#ifdef Q_OS_UNIX
    const QByteArray path = QFile::encodeName(painter);
    ::execv(path.constData(), argv);
    const QString why = QString::fromLocal8Bit(std::strerror(errno));
#else
    const QString why = u"не поддерживается"_s;
#endif
    QTextStream(stderr) << u"Рисунок и печать в PDF недоступны: не запускается %1 (%2)."_s.arg(
                               QDir::toNativeSeparators(painter), why)
                        << Qt::endl;
    return skyledger::cli::ExitRefused;
}
