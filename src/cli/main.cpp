#include "cli/Cli.h"
#include "cli/CliPainting.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

// skyledger-cli starts with QtCore alone; a command that paints runs in skyledger-cli-paint beside
// it, with the same arguments, standard streams and exit status.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    if (skyledger::cli::commandPaints(args)) {
        const QString painter =
            QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(skyledger::cli::kPaintingProgramName));
#ifdef Q_OS_UNIX
        const QByteArray path = QFile::encodeName(painter);
        ::execv(path.constData(), argv);
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
#else
        const QString why = u"не поддерживается"_s;
#endif
        err << u"Рисунок и печать в PDF недоступны: не запускается %1 (%2)."_s.arg(QDir::toNativeSeparators(painter), why)
            << Qt::endl;
        return skyledger::cli::ExitRefused;
    }
    const int status =
        skyledger::cli::runCli(args, QCoreApplication::applicationDirPath(), QDate::currentDate(), out, err);
    out.flush();
    err.flush();
    return status;
}
