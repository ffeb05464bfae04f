/*
 * Converts between a reference database file and rows held in memory. Reading goes through each
 * known view and then the exercise table. Writing turns the rows into SQL, runs it in an in-memory
 * database and hands the serialized image to replaceFile. The target path is touched only in that
 * last step, so an SQL failure leaves the old file alone.
 */
#include "reference/ReferenceDatabase.h"

#include "base/FileReplace.h"
#include "reference/ReferenceErrors.h"
#include "reference/SqliteDatabase.h"
#include "reference/SqliteReferenceTables.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {

// Gives the shortest digits that read back as the same double: 0.1 is written as 0.1, with nothing
// lost.
QString numberSql(double v) {
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// Puts the database image in place atomically (replaceFile): a failed write leaves the old file.
Status writeImage(SqliteDatabase& db, const QString& path) {
    auto image = db.serialize();
    if (!image) return image.error();
    if (Status replaced = replaceFile(path, image.value()); !replaced)
        return Error{u"Не удалось записать файл базы данных «"_s + QDir::toNativeSeparators(path) + u"»: "_s +
                         replaced.error().message,
                     replaced.error().detail};
    return {};
}

} // namespace

// Cuts off the seven characters of the prefix without checking that they are there, so callers
// pass a known view name.
QString referenceRowsTableName(const QString& viewName) {
    return viewName.mid(QStringLiteral("Z_Time_").size());
}

QString referenceViewSql(const QString& viewName, const TableRecords& records) {
    const QString table = referenceRowsTableName(viewName);
    QStringList fields;
    // A grid's field count comes from its first record: a record of 4 numbers gives f1 to f4.
    if (isGridViewName(viewName)) {
        const qsizetype width = records.isEmpty() ? 0 : records.first().size();
        for (qsizetype j = 1; j <= width; ++j)
            fields << u"f"_s + QString::number(j);
    } else {
        fields << u"height"_s << u"seconds"_s;
    }
    QString sql = u"CREATE TABLE "_s + table + u" (row_order INTEGER PRIMARY KEY"_s;
    for (const QString& f : fields)
        sql += u", "_s + f + u" NUMERIC NOT NULL"_s;
    sql += u");\n"_s;
    for (qsizetype r = 0; r < records.size(); ++r) {
        QStringList values{QString::number(r + 1)};
        // Runs over the fields, not the record: value(j) gives 0 where a short record has no
        // number, and surplus numbers are left out.
        for (qsizetype j = 0; j < fields.size(); ++j)
            values << numberSql(records[r].value(j));
        sql += u"INSERT INTO "_s + table + u" VALUES ("_s + values.join(u", "_s) + u");\n"_s;
    }
    // The view sorts by row_order but does not select it, so readers get the stored order without
    // an extra column.
    sql += u"CREATE VIEW "_s + viewName + u" AS SELECT "_s + fields.join(u", "_s) + u" FROM "_s + table +
           u" ORDER BY row_order;\n"_s;
    return sql;
}

Result<ReferenceData> readReferenceDatabase(const QString& path) {
    const QFileInfo info(path);
    // The table reader is given the folder, not the file, so a path with any other file name is
    // refused before a view is read.
    SqliteReferenceTables tables(info.absolutePath());
    if (info.fileName() != QString::fromUtf16(ReferenceDatabaseFileName))
        return Error{u"Файл справочной базы должен называться «"_s +
                         QString::fromUtf16(ReferenceDatabaseFileName) + u"»"_s,
                     path};
    ReferenceData data;
    for (const QString& view : referenceViewNames()) {
        auto records = tables.records(view);
        if (!records) return Error{records.error().message, {}};
        data.views.insert(view, std::move(records).value());
    }
    auto db = SqliteDatabase::openReadOnly(path);
    if (!db) return db.error();
    auto stmt = db->prepare(u"SELECT exercise, OpisKratko FROM ExercisesKLP"_s);
    if (!stmt) return Error{u"Не найдена таблица «ExercisesKLP»"_s, stmt.error().detail};
    // A failed step and the end of the rows are different results: test the Result first, then the
    // bool inside it.
    for (;;) {
        auto row = stmt->step();
        if (!row) return row.error();
        if (!row.value()) break;
        data.exercises.append({static_cast<int>(stmt->columnInt(0)), stmt->columnText(1)});
    }
    return data;
}

Status writeReferenceDatabase(const QString& path, const ReferenceData& data) {
    auto db = SqliteDatabase::openInMemory();
    if (!db) return db.error();
    // One transaction spans the schema, the view rows and the exercises. Any early return below
    // drops the in-memory database with the work unfinished.
    QString sql = u"BEGIN;\n"_s;
    for (auto it = data.views.cbegin(); it != data.views.cend(); ++it) {
        // View names go into the SQL as bare text, so a key that is not a known name must stop
        // here.
        if (!isReferenceViewName(it.key()))
            return Error{u"Неизвестная справочная таблица «"_s + it.key() + u"»"_s, {}};
        sql += referenceViewSql(it.key(), it.value());
    }
    sql +=
        u"CREATE TABLE ExercisesKLP (exercise INTEGER PRIMARY KEY NOT NULL, OpisKratko TEXT NOT NULL);\n"_s;
    if (auto s = db->execute(sql); !s) return s;
    // Descriptions are user text: they go in as bound parameters.
    auto insert = db->prepare(u"INSERT INTO ExercisesKLP (exercise, OpisKratko) VALUES (?1, ?2)"_s);
    if (!insert) return insert.error();
    for (const auto& [exercise, description] : data.exercises) {
        // SQLite refuses new bindings on a statement that has been stepped and not reset, so this
        // comes before the binds in each round.
        insert->reset();
        if (auto s = insert->bind(1, static_cast<long long>(exercise)); !s) return s;
        if (auto s = insert->bind(2, description); !s) return s;
        // The exercise number is the primary key, so a repeated number fails at this step and is
        // named in the message.
        if (auto r = insert->step(); !r)
            return Error{u"Не удалось записать упражнение "_s + QString::number(exercise), r.error().detail};
    }
    if (auto s = db->execute(u"COMMIT;"_s); !s) return s;
    return writeImage(db.value(), path);
}

// The scripts share one database and run in list order, so a later one can use tables an earlier
// one created. The first failure returns before the file is written.
Status buildDatabaseFromSql(const QString& path, const QStringList& scripts) {
    auto db = SqliteDatabase::openInMemory();
    if (!db) return db.error();
    for (const QString& script : scripts)
        if (auto s = db->execute(script); !s) return s;
    return writeImage(db.value(), path);
}

} // namespace skyledger
