/*
 * Checks the two command words, then hands the work to exportReferenceTables or
 * importReferenceTables and reports the result as one compact JSON line or a sentence. Failures of
 * either direction go through refuse(), so they share one form and one exit code. Both calls take
 * the program folder and the CSV folder, but in opposite order: source first, target second.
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

// With JSON on, the reason is written twice: as an object with "ok" false on ctx.out, so a caller
// parsing that stream still gets an answer, and as text on ctx.err.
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

} // namespace

// tables export DIR: the reference database as CSV files; tables import DIR: checks the CSV
// files and rebuilds the database from them.
int cmdTables(CliContext& ctx, const QStringList& args) {
    // The size test has to come first, since it guards the reads of args[0] and args[1]. Beyond
    // this point a first word other than "export" can only be "import".
    if (args.size() != 2 || (args[0] != u"import" && args[0] != u"export")) {
        ctx.err << u"Нужно: tables import ПАПКА или tables export ПАПКА"_s << Qt::endl;
        return ExitBadArguments;
    }
    const QString dir = args[1];
    // This path is used for the messages alone; the export and import calls are given
    // ctx.programDir.
    const QString db = QDir::toNativeSeparators(
        QDir(ctx.programDir).filePath(QString::fromUtf16(ReferenceDatabaseFileName)));
    if (args[0] == u"export") {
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
    // Unlike the export, a successful import has no file list to report, so its JSON carries just
    // the database and the folder.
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

} // namespace skyledger::cli
