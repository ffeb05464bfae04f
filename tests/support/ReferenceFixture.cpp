/*
 * Collects the SQL scripts of the source tree and builds the sample database from them, stopping
 * at the first script that cannot be read.
 */
#include "support/ReferenceFixture.h"

#include "support/TestPaths.h"

#include "reference/ReferenceDatabase.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace skyledger::test {

QString buildSampleReferenceDatabase(const QString& programDir) {
    const QDir data(sourceDir() + u"/data/reference"_s);
    QStringList scripts;
    // Sorted by name, so the scripts are passed on in a fixed order.
    for (const QString& name : data.entryList({u"*.sql"_s}, QDir::Files, QDir::Name)) {
        QFile file(data.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) return file.fileName() + u": "_s + file.errorString();
        scripts << QString::fromUtf8(file.readAll());
    }
    // Reports a missing or empty folder before any database is built.
    if (scripts.isEmpty()) return u"no SQL scripts in "_s + data.path();
    const auto status = buildDatabaseFromSql(QDir(programDir).filePath(u"FlightTables1.db"_s), scripts);
    return status ? QString() : status.error().text();
}

} // namespace skyledger::test
