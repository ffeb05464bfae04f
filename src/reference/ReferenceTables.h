#pragma once

#include "base/Result.h"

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
    // The records of the saved query (view) of that name, in stored order. An error, naming what
    // is missing, when the database or the query is missing or unreadable.
    virtual Result<TableRecords> records(const QString& queryName) = 0;
    // OpisKratko of the first ExercisesKLP row whose exercise equals the number; nullopt when
    // there is none. An error when the database or table is missing.
    virtual Result<std::optional<QString>> exerciseDescription(int exercise) = 0;
};

} // namespace skyledger
