#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace skyledger::test {

// Readers we did not write, used to check the files we write: Debian's python3-xlrd (through
// tests/tools/xlrd_dump.py) and LibreOffice headless.

// True when /usr/bin/python3 can import xlrd.
bool xlrdAvailable();

// The JSON that tests/tools/xlrd_dump.py prints for the file (its key names are listed at the top
// of the script); an empty object and *error (with xlrd's stderr) when xlrd fails.
QJsonObject xlrdDump(const QString& xlsPath, QString* error);

// True when LibreOffice's soffice is on the PATH.
bool libreOfficeAvailable();

// Converts `file` with LibreOffice headless to `format` ("csv", "pdf", "xls", or a full
// "csv:filter:options" string) into `outDir`, which must not be the file's own folder when the
// format keeps the extension. Each call uses a fresh private profile and may take up to 120 s.
bool libreOfficeConvert(const QString& file, const QString& format, const QString& outDir, QString* outPath,
                        QString* error);

// The same for several files in one LibreOffice run (its start-up is most of the time taken); the
// files' base names must differ. outPaths receives the converted files in the order given.
bool libreOfficeConvert(const QStringList& files, const QString& format, const QString& outDir,
                        QStringList* outPaths, QString* error);

} // namespace skyledger::test
