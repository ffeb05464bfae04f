#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace skyledger {

// The records of one reference query: records in stored order, fields as stored numbers.
using TableRecords = QList<QList<double>>;

// Where the reference tables come from. The program reads the SQLite reference database;
// tests may hand in tables held in memory.
class ReferenceTables {
public:
    virtual ~ReferenceTables() = default;
    // The records of the saved query (view) of that name, in stored order. Throws VbError when
    // the database or the query is missing or unreadable, naming what is missing.
    virtual TableRecords records(const QString& queryName) = 0;
    // OpisKratko of the first ExercisesKLP row whose exercise equals the number; nullopt when
    // there is none. Throws VbError when the database or table is missing.
    virtual std::optional<QString> exerciseDescription(int exercise) = 0;
};

} // namespace skyledger
