/*
 * Keeps the painting hooks of the process and can run the separate painting program in place of
 * this one. The child gets the same arguments and shares the standard streams, and its exit code
 * becomes the result.
 */
#include "cli/CliPainting.h"

#include "cli/Cli.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace skyledger::cli {

// The hooks start out empty, so available() is false until some code assigns all three painting
// functions through this reference.
CliPainting& cliPainting() {
    static CliPainting hooks;
    return hooks;
}

int runPaintingProgram(const QStringList& args) {
    // The painter is named as this program is, with its suffix (".exe" on Windows).
    const QFileInfo self(QCoreApplication::applicationFilePath());
    QString name = QString::fromUtf16(kPaintingProgramName);
    if (!self.suffix().isEmpty()) name += u'.' + self.suffix();
    const QString painter = self.dir().filePath(name);
    const auto refuse = [&](const QString& why) {
        QTextStream(stderr) << u"Рисунок и печать в PDF недоступны: не запускается %1 (%2)."_s.arg(
                                   QDir::toNativeSeparators(painter), why)
                            << Qt::endl;
        return ExitRefused;
    };
    if (!QFileInfo(painter).isFile()) return refuse(u"нет такого файла"_s);

    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    process.start(painter, args);
    // -1 switches off the default limit of 30 seconds, here and in the wait for the end, so a long
    // job is not cut short.
    if (!process.waitForStarted(-1)) return refuse(process.errorString());
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit) return refuse(u"программа завершилась аварийно"_s);
    return process.exitCode();
}

} // namespace skyledger::cli
