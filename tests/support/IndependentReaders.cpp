/*
 * Starts Python with xlrd, or LibreOffice, as a child process and turns the outcome into a JSON
 * object or a list of converted files. Each run is limited in time, and a process that overruns is
 * killed. The exit status is checked before the results are handed over, and failures come back as
 * an empty object or false, with a text for the caller. Converting one file goes through the
 * version for several.
 */
#include "support/IndependentReaders.h"

#include "support/TestPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace skyledger::test {

namespace {

// Debian's interpreter: another python3 on the PATH may not see Debian's xlrd.
const QString kPython = u"/usr/bin/python3"_s;
constexpr int kLibreOfficeTimeoutMs = 120'000;
constexpr int kXlrdTimeoutMs = 120'000;

// Tries both usual command names; the result is empty when neither is on the PATH.
QString sofficePath() {
    QString path = QStandardPaths::findExecutable(u"soffice"_s);
    if (path.isEmpty()) path = QStandardPaths::findExecutable(u"libreoffice"_s);
    return path;
}

// Callers that do not need the text may pass null.
void setError(QString* error, const QString& text) {
    if (error) *error = text;
}

} // namespace

bool xlrdAvailable() {
    // The interpreter is started once per test process, and later calls reuse the answer.
    static const bool available = [] {
        if (!QFileInfo(kPython).isExecutable()) return false;
        QProcess p;
        p.start(kPython, {u"-c"_s, u"import xlrd"_s});
        // The exit code means something only after a normal exit. A failed import makes Python
        // exit with a code other than 0.
        return p.waitForFinished(30'000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }();
    return available;
}

QJsonObject xlrdDump(const QString& xlsPath, QString* error) {
    const QString script = sourceDir() + u"/tests/tools/xlrd_dump.py"_s;
    QProcess p;
    p.start(kPython, {script, xlsPath});
    // Also false when the process could not be started at all.
    if (!p.waitForFinished(kXlrdTimeoutMs)) {
        p.kill();
        // kill() does not wait, so this lets the process end before p is destroyed.
        p.waitForFinished();
        setError(error,
                 u"xlrd_dump.py did not finish within %1 s for %2"_s.arg(kXlrdTimeoutMs / 1000).arg(xlsPath));
        return {};
    }
    // Read before the checks because both error texts below quote it.
    const QString stderrText = QString::fromUtf8(p.readAllStandardError());
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        setError(error,
                 u"xlrd_dump.py failed (exit %1) for %2: %3"_s.arg(p.exitCode()).arg(xlsPath, stderrText));
        return {};
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(p.readAllStandardOutput(), &parseError);
    // Covers output that is not JSON as well as valid JSON with an array at the top.
    if (!doc.isObject()) {
        setError(error, u"xlrd_dump.py printed no JSON object for %1: %2; %3"_s.arg(
                            xlsPath, parseError.errorString(), stderrText));
        return {};
    }
    return doc.object();
}

bool libreOfficeAvailable() {
    // The sanitizer run in CI repeats the core tests; the LibreOffice checks have already run by then.
    if (!qEnvironmentVariableIsEmpty("SKYLEDGER_SKIP_LIBREOFFICE")) return false;
    return !sofficePath().isEmpty();
}

bool libreOfficeConvert(const QString& file, const QString& format, const QString& outDir, QString* outPath,
                        QString* error) {
    QStringList outPaths;
    if (!libreOfficeConvert(QStringList{file}, format, outDir, &outPaths, error)) return false;
    // Reached only on success, so a failed conversion leaves *outPath as it was.
    if (outPath) *outPath = outPaths.value(0);
    return true;
}

bool libreOfficeConvert(const QStringList& files, const QString& format, const QString& outDir,
                        QStringList* outPaths, QString* error) {
    const QString soffice = sofficePath();
    if (soffice.isEmpty()) {
        setError(error, u"LibreOffice (soffice) is not installed"_s);
        return false;
    }
    // A private profile per call: parallel tests and a user's own LibreOffice never share one,
    // and a stale lock of a crashed run cannot block the conversion.
    QTemporaryDir profile;
    if (!profile.isValid()) {
        setError(error, u"cannot create a temporary profile folder"_s);
        return false;
    }
    QDir().mkpath(outDir);
    // "csv:filter:options" gives "csv", and a plain "pdf" stays as it is.
    const QString extension = format.section(u':', 0, 0);
    QStringList expected;
    for (const QString& file : files) {
        // Only the last suffix is replaced: "a.b.xls" converted to csv is expected as "a.b.csv".
        expected << QDir(outDir).filePath(QFileInfo(file).completeBaseName() + u'.' + extension);
        // An old result would pass the existence check below even if this run wrote nothing. The
        // same removal would delete the source if outDir were its own folder and the extension
        // stayed the same.
        QFile::remove(expected.last());
    }

    QProcess p;
    // Puts both output channels into one text for the error message.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(soffice,
            QStringList{u"-env:UserInstallation="_s + QUrl::fromLocalFile(profile.path()).toString(),
                        u"--headless"_s, u"--norestore"_s, u"--convert-to"_s, format, u"--outdir"_s, outDir} +
                files);
    if (!p.waitForFinished(kLibreOfficeTimeoutMs)) {
        p.kill();
        p.waitForFinished();
        setError(error,
                 u"LibreOffice did not finish within %1 s converting %2"_s.arg(kLibreOfficeTimeoutMs / 1000)
                     .arg(files.join(u", "_s)));
        return false;
    }
    const QString output = QString::fromLocal8Bit(p.readAll());
    QStringList missing;
    for (const QString& path : expected) {
        if (!QFileInfo::exists(path)) missing << path;
    }
    // A file without a result fails the whole call, even when the exit code is 0.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !missing.isEmpty()) {
        setError(error, u"LibreOffice could not convert to %1 (exit %2; missing %3): %4"_s.arg(format)
                            .arg(p.exitCode())
                            .arg(missing.join(u", "_s), output));
        return false;
    }
    if (outPaths) *outPaths = expected;
    return true;
}

} // namespace skyledger::test
