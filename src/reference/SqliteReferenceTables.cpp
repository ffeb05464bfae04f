/*
 * Answers each lookup from the reference database file, opened anew for the call and closed at its
 * end, so a file replaced by an import is seen by the next lookup. Both lookups go through
 * openWithObject(), which tells a missing file, an unreadable one and a missing view or table
 * apart. They then prepare a query, step through it and turn failures into errors for the user.
 */
#include "reference/SqliteReferenceTables.h"

#include "reference/ReferenceErrors.h"
#include "reference/SqliteDatabase.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {

Error databaseError(const Error& e) {
    return Error{e.text(), {}, vb::DatabaseError};
}

// SQLite names what a view or query misses ("no such table: X", "no such column: Y"); the user
// is told in the same terms as a missing view.
Error prepareError(const Error& e, const QString& object) {
    // Goes by how SQLite's message begins. A missing table can come up although the view itself
    // exists: if Z_Time_Obl_Su27 is there but Obl_Su27 is gone, the error names the view and the
    // detail in brackets names the table.
    if (e.detail.startsWith(u"no such column"))
        return Error{u"Не найдено поле в «"_s + object + u"» ("_s + e.detail + u")"_s, {}, vb::ItemNotFound};
    if (e.detail.startsWith(u"no such table")) {
        Error missing = missingObjectError(object);
        missing.message += u" ("_s + e.detail + u")"_s;
        return missing;
    }
    return databaseError(e);
}

// The first read of the schema is where a damaged file or one that is no database shows.
Error unreadableError(const QString& path, const Error& e) {
    return Error{u"Не удалось прочитать базу данных «"_s + QDir::toNativeSeparators(path) + u"» ("_s +
                     e.detail + u")"_s,
                 {},
                 vb::DatabaseError};
}

Result<SqliteDatabase> openDatabase(const QString& path) {
    // A folder under that name is reported as a missing file too.
    if (!QFileInfo(path).isFile()) return missingDatabaseError(QDir::toNativeSeparators(path));
    auto db = SqliteDatabase::openReadOnly(path);
    if (!db) return databaseError(db.error());
    // The connection has a single owner and cannot be copied, so it is moved out of the result.
    return std::move(db).value();
}

// Opens the database and checks that the view or table is in it.
Result<SqliteDatabase> openWithObject(const QString& path, const QString& object) {
    auto db = openDatabase(path);
    if (!db) return db;
    auto exists = db->hasObject(object);
    if (!exists) return unreadableError(path, exists.error());
    if (!exists.value()) return missingObjectError(object);
    return db;
}

} // namespace

SqliteReferenceTables::SqliteReferenceTables(QString programDir) : programDir_(std::move(programDir)) {}

QString SqliteReferenceTables::databasePath() const {
    return QDir(programDir_).filePath(QString::fromUtf16(ReferenceDatabaseFileName));
}

Result<TableRecords> SqliteReferenceTables::records(const QString& queryName) {
    // The name becomes part of the SQL text below, so one outside the fixed list is refused before
    // the database is opened.
    if (!isReferenceViewName(queryName)) return missingObjectError(queryName);
    auto db = openWithObject(databasePath(), queryName);
    if (!db) return db.error();

    // Declared after db and therefore destroyed before it, as a statement must not outlive its
    // connection. The query sets no order of its own; the records come as the view yields them.
    auto stmt = db->prepare(u"SELECT * FROM "_s + quoteSqlIdentifier(queryName));
    if (!stmt) return prepareError(stmt.error(), queryName);
    TableRecords records;
    for (;;) {
        auto row = stmt->step();
        if (!row) return prepareError(row.error(), queryName);
        if (!row.value()) break;
        QList<double> fields;
        fields.reserve(stmt->columnCount());
        for (int c = 0; c < stmt->columnCount(); ++c) {
            const auto kind = stmt->columnKind(c);
            // Text is refused even when it consists of digits, and so is a null. The message
            // counts records from 1: with two already read, the fault is in record 3.
            if (kind != SqliteStatement::Kind::Integer && kind != SqliteStatement::Kind::Real)
                return toError(vb::typeMismatchError(u"в «"_s + queryName + u"», запись "_s +
                                                     QString::number(records.size() + 1) + u", поле «"_s +
                                                     stmt->columnName(c) + u"» — не число"_s));
            fields.append(stmt->columnDouble(c));
        }
        records.append(fields);
    }
    return records;
}

Result<std::optional<QString>> SqliteReferenceTables::exerciseDescription(int exercise) {
    const QString table = u"ExercisesKLP"_s;
    auto db = openWithObject(databasePath(), table);
    if (!db) return db.error();

    auto stmt = db->prepare(u"SELECT exercise, OpisKratko FROM ExercisesKLP WHERE exercise = ?1"_s);
    if (!stmt) return prepareError(stmt.error(), table);
    // Parameters count from 1 but columns from 0, so column 1 below is OpisKratko.
    if (auto s = stmt->bind(1, static_cast<long long>(exercise)); !s) return databaseError(s.error());
    auto row = stmt->step();
    if (!row) return prepareError(row.error(), table);
    // An unknown exercise is a success without a value, which callers can tell from a failed read.
    if (!row.value()) return std::optional<QString>();
    // An empty description reads as an empty text, as a missing value joins a text.
    return std::optional<QString>(stmt->columnKind(1) == SqliteStatement::Kind::Null ? QString()
                                                                                     : stmt->columnText(1));
}

} // namespace skyledger
