/*
 * Wraps the SQLite C calls in objects that release their own handles and report failures as Result
 * or Status values. A SqliteDatabase prepares SqliteStatements, which keep a plain pointer to the
 * connection for their error texts. A statement is bound, stepped and read column by column, then
 * reset before it runs again.
 */
#include "reference/SqliteDatabase.h"

#include <QFileInfo>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {
QString fromSqlite(const char* text) {
    return text ? QString::fromUtf8(text) : QString();
}
} // namespace

void SqliteStatement::Finalizer::operator()(sqlite3_stmt* s) const {
    sqlite3_finalize(s);
}

// SQLite keeps the message of the connection's most recent call, so this has to be called right
// after the failure, before anything else uses the connection.
Error SqliteStatement::lastError(const QString& what) const {
    return {what, fromSqlite(sqlite3_errmsg(db_))};
}

Status SqliteStatement::bind(int index, long long value) {
    if (sqlite3_bind_int64(stmt_.get(), index, value) != SQLITE_OK)
        return lastError(u"Не удалось передать параметр запросу"_s);
    return {};
}

Status SqliteStatement::bind(int index, double value) {
    if (sqlite3_bind_double(stmt_.get(), index, value) != SQLITE_OK)
        return lastError(u"Не удалось передать параметр запросу"_s);
    return {};
}

// SQLITE_TRANSIENT makes SQLite copy the bytes at once. That is needed because utf8 is gone when
// this returns, while the statement reads the value later, in step(). A null QString is bound as
// empty text, not as NULL.
Status SqliteStatement::bind(int index, const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    if (sqlite3_bind_text(stmt_.get(), index, utf8.constData(), static_cast<int>(utf8.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK)
        return lastError(u"Не удалось передать параметр запросу"_s);
    return {};
}

Result<bool> SqliteStatement::step() {
    // A row and the normal end are both successes; any other code, such as a broken constraint or
    // a locked file, becomes an error.
    switch (sqlite3_step(stmt_.get())) {
    case SQLITE_ROW:
        return true;
    case SQLITE_DONE:
        return false;
    default:
        return lastError(u"Ошибка чтения базы данных"_s);
    }
}

void SqliteStatement::reset() {
    sqlite3_reset(stmt_.get());
    // Resetting alone keeps the old values. Clearing them turns a parameter that is not bound
    // again into NULL instead of a leftover from the last run.
    sqlite3_clear_bindings(stmt_.get());
}

int SqliteStatement::columnCount() const {
    return sqlite3_column_count(stmt_.get());
}

QString SqliteStatement::columnName(int column) const {
    return fromSqlite(sqlite3_column_name(stmt_.get(), column));
}

// Ask for the kind before reading the value: a column read that converts the value leaves its
// reported type undefined.
SqliteStatement::Kind SqliteStatement::columnKind(int column) const {
    switch (sqlite3_column_type(stmt_.get(), column)) {
    case SQLITE_INTEGER:
        return Kind::Integer;
    case SQLITE_FLOAT:
        return Kind::Real;
    case SQLITE_TEXT:
        return Kind::Text;
    case SQLITE_BLOB:
        return Kind::Blob;
    default:
        return Kind::Null;
    }
}

double SqliteStatement::columnDouble(int column) const {
    return sqlite3_column_double(stmt_.get(), column);
}

// SQLite converts where the stored kind differs: NULL reads as 0, and text gives its leading
// number.
long long SqliteStatement::columnInt(int column) const {
    return sqlite3_column_int64(stmt_.get(), column);
}

QString SqliteStatement::columnText(int column) const {
    // The order matters: reading the text may convert the value to UTF-8, and the byte count then
    // belongs to that form. The pointer lasts only until the next conversion, step or reset, so
    // the text is copied into a QString.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_.get(), column));
    const int bytes = sqlite3_column_bytes(stmt_.get(), column);
    return text ? QString::fromUtf8(text, bytes) : QString();
}

void SqliteDatabase::Closer::operator()(sqlite3* db) const {
    // The v2 call accepts a connection that still has unfinalized statements and puts off the real
    // close until they are gone.
    sqlite3_close_v2(db);
}

Error SqliteDatabase::lastError(const QString& what) const {
    return {what, fromSqlite(sqlite3_errmsg(db_.get()))};
}

Result<SqliteDatabase> SqliteDatabase::openReadOnly(const QString& path) {
    // SQLITE_OPEN_READONLY never creates a file, but say plainly that it is missing.
    if (!QFileInfo(path).isFile()) return Error{u"Не найден файл базы данных «"_s + path + u"»"_s, {}};
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    // The handle is wrapped before the result is checked, because SQLite usually returns one even
    // when opening fails, and it still has to be closed.
    SqliteDatabase db(raw);
    // Without a handle there is no connection to ask, so the text then comes from the result code
    // alone.
    if (rc != SQLITE_OK)
        return Error{u"Не удалось открыть базу данных «"_s + path + u"»"_s,
                     raw ? fromSqlite(sqlite3_errmsg(raw)) : fromSqlite(sqlite3_errstr(rc))};
    return db;
}

// The data lives only as long as this connection, so serialize() has to run before the object is
// destroyed.
Result<SqliteDatabase> SqliteDatabase::openInMemory() {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    SqliteDatabase db(raw);
    if (rc != SQLITE_OK)
        return Error{u"Не удалось создать базу данных в памяти"_s, fromSqlite(sqlite3_errstr(rc))};
    return db;
}

// Compiles only the first statement in the text; use execute() for several.
Result<SqliteStatement> SqliteDatabase::prepare(const QString& sql) {
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_.get(), utf8.constData(), static_cast<int>(utf8.size()), &stmt, nullptr) !=
        SQLITE_OK) {
        // After a failed prepare the pointer is null and finalizing it does nothing, so the
        // connection's message is still there for lastError.
        sqlite3_finalize(stmt);
        return lastError(u"Ошибка в запросе к базе данных"_s);
    }
    return SqliteStatement(db_.get(), stmt);
}

// Statements run in order up to the first failure. Those before it keep their effect unless the
// text opened a transaction, as writeReferenceDatabase does.
Status SqliteDatabase::execute(const QString& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_.get(), sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        // The message belongs to SQLite, so it is copied into the error before it is freed.
        Error e{u"Ошибка при изменении базы данных"_s, fromSqlite(message)};
        sqlite3_free(message);
        return e;
    }
    return {};
}

Result<QByteArray> SqliteDatabase::serialize() {
    sqlite3_int64 size = 0;
    // With flags 0 SQLite allocates the image itself. It is copied into the QByteArray and then
    // released with sqlite3_free, so the result no longer depends on the connection.
    unsigned char* data = sqlite3_serialize(db_.get(), "main", &size, 0);
    if (!data) return lastError(u"Не удалось получить образ базы данных"_s);
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    sqlite3_free(data);
    return bytes;
}

// The name is compared exactly, letter case included, although SQLite ignores case when it
// resolves names in a query.
Result<bool> SqliteDatabase::hasObject(const QString& name) {
    auto stmt = prepare(u"SELECT 1 FROM sqlite_master WHERE type IN ('table', 'view') AND name = ?1"_s);
    if (!stmt) return stmt.error();
    if (auto s = stmt->bind(1, name); !s) return s.error();
    // One row is enough: true means the object was found, false that the search ended without a
    // match.
    return stmt->step();
}

// For example, a"b becomes "a""b", which SQLite reads as one name.
QString quoteSqlIdentifier(const QString& name) {
    QString quoted = name;
    quoted.replace(u'"', u"\"\""_s);
    return u'"' + quoted + u'"';
}

} // namespace skyledger
