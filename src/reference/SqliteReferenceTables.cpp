#include "reference/SqliteReferenceTables.h"

#include "reference/ReferenceErrors.h"
#include "reference/SqliteDatabase.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {

[[noreturn]] void fail(const Error& e) {
    throw VbError{vb::DatabaseError, e.text()};
}

// SQLite names what a view or query misses ("no such table: X", "no such column: Y"); the user
// is told in the same terms as a missing view.
[[noreturn]] void failPrepare(const Error& e, const QString& object) {
    if (e.detail.startsWith(u"no such column"))
        throw VbError{vb::ItemNotFound, u"Не найдено поле в «"_s + object + u"» ("_s + e.detail + u")"_s};
    if (e.detail.startsWith(u"no such table")) {
        VbError missing = missingObjectError(object);
        missing.description += u" ("_s + e.detail + u")"_s;
        throw missing;
    }
    fail(e);
}

// The first read of the schema is where a damaged file or one that is no database shows.
[[noreturn]] void failUnreadable(const QString& path, const Error& e) {
    throw VbError{vb::DatabaseError, u"Не удалось прочитать базу данных «"_s +
                                         QDir::toNativeSeparators(path) + u"» ("_s + e.detail + u")"_s};
}

SqliteDatabase openDatabase(const QString& path) {
    if (!QFileInfo(path).isFile()) throw missingDatabaseError(QDir::toNativeSeparators(path));
    auto db = SqliteDatabase::openReadOnly(path);
    if (!db) fail(db.error());
    return std::move(db).value();
}

} // namespace

SqliteReferenceTables::SqliteReferenceTables(QString programDir) : programDir_(std::move(programDir)) {}

QString SqliteReferenceTables::databasePath() const {
    return QDir(programDir_).filePath(QString::fromUtf16(ReferenceDatabaseFileName));
}

TableRecords SqliteReferenceTables::records(const QString& queryName) {
    if (!isReferenceViewName(queryName)) throw missingObjectError(queryName);
    SqliteDatabase db = openDatabase(databasePath());
    auto exists = db.hasObject(queryName);
    if (!exists) failUnreadable(databasePath(), exists.error());
    if (!exists.value()) throw missingObjectError(queryName);

    auto stmt = db.prepare(u"SELECT * FROM "_s + quoteSqlIdentifier(queryName));
    if (!stmt) failPrepare(stmt.error(), queryName);
    TableRecords records;
    for (;;) {
        auto row = stmt->step();
        if (!row) failPrepare(row.error(), queryName);
        if (!row.value()) break;
        QList<double> fields;
        fields.reserve(stmt->columnCount());
        for (int c = 0; c < stmt->columnCount(); ++c) {
            const auto kind = stmt->columnKind(c);
            if (kind != SqliteStatement::Kind::Integer && kind != SqliteStatement::Kind::Real)
                throw vb::typeMismatchError(u"в «"_s + queryName + u"», запись "_s +
                                            QString::number(records.size() + 1) + u", поле «"_s +
                                            stmt->columnName(c) + u"» — не число"_s);
            fields.append(stmt->columnDouble(c));
        }
        records.append(fields);
    }
    return records;
}

std::optional<QString> SqliteReferenceTables::exerciseDescription(int exercise) {
    const QString table = u"ExercisesKLP"_s;
    SqliteDatabase db = openDatabase(databasePath());
    auto exists = db.hasObject(table);
    if (!exists) failUnreadable(databasePath(), exists.error());
    if (!exists.value()) throw missingObjectError(table);

    auto stmt = db.prepare(u"SELECT exercise, OpisKratko FROM ExercisesKLP WHERE exercise = ?1"_s);
    if (!stmt) failPrepare(stmt.error(), table);
    if (auto s = stmt->bind(1, static_cast<long long>(exercise)); !s) fail(s.error());
    auto row = stmt->step();
    if (!row) failPrepare(row.error(), table);
    if (!row.value()) return std::nullopt;
    // An empty description reads as an empty text, as a missing value joins a text.
    return stmt->columnKind(1) == SqliteStatement::Kind::Null ? QString() : stmt->columnText(1);
}

} // namespace skyledger
