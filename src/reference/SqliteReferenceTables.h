#pragma once

#include "reference/ReferenceTables.h"

#include <QString>

namespace skyledger {

// The reference tables of the SQLite database FlightTables1.db in the program folder. Every call
// opens the file read-only and closes it before returning; nothing is kept between calls.
class SqliteReferenceTables : public ReferenceTables {
public:
    explicit SqliteReferenceTables(QString programDir);

    // The records of one of the twelve reference views. Any other name is reported as missing
    // and never reaches SQL text.
    Result<TableRecords> records(const QString& queryName) override;
    // OpisKratko of the first ExercisesKLP row of that number; the number is bound, never spliced.
    Result<std::optional<QString>> exerciseDescription(int exercise) override;

    QString databasePath() const;

private:
    QString programDir_;
};

} // namespace skyledger
