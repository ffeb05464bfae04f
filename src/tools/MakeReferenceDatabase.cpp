// Build step: turns the reference tables' SQL text (data/reference/*.sql) into FlightTables1.db.
// Usage: skyledger-makedb OUTPUT.db SCRIPT.sql...

#include "reference/ReferenceDatabase.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>

using namespace Qt::StringLiterals;

// Exit codes let a build stop on trouble: 2 for a wrong command line, 1 for a script that cannot
// be opened or a failed build, 0 for success.
int main(int argc, char** argv) {
    QTextStream err(stderr);
    if (argc < 3) {
        err << u"usage: skyledger-makedb OUTPUT.db SCRIPT.sql..."_s << Qt::endl;
        return 2;
    }
    // Scripts keep their command-line order, and all are read before building, so an unopenable
    // one ends the run first.
    QStringList scripts;
    for (int i = 2; i < argc; ++i) {
        QFile file(QString::fromLocal8Bit(argv[i]));
        if (!file.open(QIODevice::ReadOnly)) {
            err << file.fileName() << u": "_s << file.errorString() << Qt::endl;
            return 1;
        }
        scripts << QString::fromUtf8(file.readAll());
    }
    const auto status = skyledger::buildDatabaseFromSql(QString::fromLocal8Bit(argv[1]), scripts);
    if (!status) {
        err << status.error().text() << Qt::endl;
        return 1;
    }
    return 0;
}
