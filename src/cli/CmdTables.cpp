/*
 * Moves the reference tables between the database in the program folder and a folder of CSV files,
 * in the direction named by the first word. One run function serves both directions and shares the
 * check of that word, the database path shown in messages and the refusal helper. Results are
 * compact JSON objects with an "ok" flag, or one sentence of text.
 */
#include "cli/CliCommands.h"

#include "reference/ReferenceErrors.h"
#include "reference/ReferenceTablesCsv.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace skyledger::cli {

namespace {

// Returns the exit code so that callers can return its result directly. With JSON the object goes
// to ctx.out with ok set to false, and the plain text goes to the error stream in either mode.
int refuse(CliContext& ctx, const Error& error) {
    if (ctx.json) {
        ctx.out << QString::fromUtf8(
                       QJsonDocument(QJsonObject{{u"ok"_s, false}, {u"message"_s, error.text()}})
                           .toJson(QJsonDocument::Compact))
                << Qt::endl;
    }
    ctx.err << error.text() << Qt::endl;
    return ExitRefused;
}

// export DIR: the reference database as CSV files; import DIR: checks the CSV files and
// rebuilds the database from them.
int runTables(CliContext& ctx, const CommandLine& line) {
    const QStringList args = line.arguments();
    // The comparison is case-sensitive, so "Import" is refused. Indexing args[0] and args[1]
    // relies on minArguments = 2. Since any other word ends here, the code after the export branch
    // can take import for granted.
    if (args[0] != u"import" && args[0] != u"export")
        return line.refuseArguments(ctx, u"Нужно: tables import ПАПКА или tables export ПАПКА"_s);
    const QString& dir = args[1];
    // Used only in the reports; the export and import calls receive programDir and not this path.
    const QString db = QDir::toNativeSeparators(
        QDir(ctx.programDir).filePath(QString::fromUtf16(ReferenceDatabaseFileName)));
    if (args[0] == u"export") {
        // The result holds the list of files, which JSON prints in full and the text form only
        // counts.
        auto files = exportReferenceTables(ctx.programDir, dir);
        if (!files) return refuse(ctx, files.error());
        if (ctx.json) {
            ctx.out << QString::fromUtf8(
                           QJsonDocument(QJsonObject{{u"ok"_s, true},
                                                     {u"database"_s, db},
                                                     {u"dir"_s, QDir::toNativeSeparators(dir)},
                                                     {u"files"_s, QJsonArray::fromStringList(files.value())}})
                               .toJson(QJsonDocument::Compact))
                    << Qt::endl;
        } else {
            ctx.out << u"Справочные таблицы из «"_s << db << u"» выгружены в папку «"_s
                    << QDir::toNativeSeparators(dir) << u"»: "_s << files->size() << u" файлов."_s
                    << Qt::endl;
        }
        return ExitOk;
    }
    // The source comes first in both calls: import reads dir and rebuilds under programDir, while
    // export takes programDir first and dir second. Keep this in mind when editing either call,
    // because both arguments are folder paths.
    if (auto s = importReferenceTables(dir, ctx.programDir); !s) return refuse(ctx, s.error());
    if (ctx.json) {
        ctx.out << QString::fromUtf8(QJsonDocument(QJsonObject{{u"ok"_s, true},
                                                               {u"database"_s, db},
                                                               {u"dir"_s, QDir::toNativeSeparators(dir)}})
                                         .toJson(QJsonDocument::Compact))
                << Qt::endl;
    } else {
        ctx.out << u"Справочная база «"_s << db << u"» собрана заново из папки «"_s
                << QDir::toNativeSeparators(dir) << u"»."_s << Qt::endl;
    }
    return ExitOk;
}

} // namespace

Command tablesCommand() {
    return {
        .name = u"tables"_s,
        .synopsis = u"import|export ПАПКА"_s,
        .summary = u"справочные таблицы из CSV или в CSV"_s,
        .arguments = {{u"import|export"_s,
                       u"import — собрать FlightTables1.db из CSV-файлов папки, export — выгрузить в неё"_s},
                      {u"ПАПКА"_s, u"папка CSV-файлов, по файлу на таблицу"_s}},
        .minArguments = 2,
        .maxArguments = 2,
        .run = runTables};
}

} // namespace skyledger::cli
