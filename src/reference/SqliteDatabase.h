#pragma once

#include "base/Result.h"

#include <QByteArray>
#include <QString>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace skyledger {

// A prepared SQLite statement: bind parameters (1-based), step through rows, read columns
// (0-based). Finalized when it goes out of scope.
class SqliteStatement {
public:
    // The kinds of value a column of the current row holds.
    enum class Kind { Integer, Real, Text, Blob, Null };

    Status bind(int index, long long value);
    Status bind(int index, double value);
    Status bind(int index, const QString& value);
    // Advances to the next row: true when there is one, false at the end.
    Result<bool> step();
    // Makes the statement ready to run again with new parameters.
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    Kind columnKind(int column) const;
    double columnDouble(int column) const;
    long long columnInt(int column) const;
    QString columnText(int column) const;

private:
    friend class SqliteDatabase;
    struct Finalizer {
        void operator()(sqlite3_stmt* s) const;
    };
    SqliteStatement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    Error lastError(const QString& what) const;

    sqlite3* db_ = nullptr;
    std::unique_ptr<sqlite3_stmt, Finalizer> stmt_;
};

// An open SQLite connection, closed when it goes out of scope. Statements must not outlive it.
class SqliteDatabase {
public:
    // Opens an existing database file for reading only; a missing file is an error and is never created.
    static Result<SqliteDatabase> openReadOnly(const QString& path);
    // Opens a new, empty database held in memory (filled, then written out with serialize()).
    static Result<SqliteDatabase> openInMemory();

    Result<SqliteStatement> prepare(const QString& sql);
    // Runs SQL text of one or more statements without parameters (schema and trusted scripts only).
    Status execute(const QString& sql);
    // The whole database as the bytes of a database file.
    Result<QByteArray> serialize();
    // True when the schema holds an object of that name (a table or a view).
    Result<bool> hasObject(const QString& name);

private:
    struct Closer {
        void operator()(sqlite3* db) const;
    };
    explicit SqliteDatabase(sqlite3* db) : db_(db) {}
    Error lastError(const QString& what) const;

    std::unique_ptr<sqlite3, Closer> db_;
};

// An identifier written for SQL text: in double quotes, inner quotes doubled.
QString quoteSqlIdentifier(const QString& name);

} // namespace skyledger
