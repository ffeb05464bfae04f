#pragma once

#include "base/Result.h"
#include "reference/ReferenceDatabase.h"

#include <QString>
#include <QStringList>

namespace skyledger {

// The CSV file that holds a reference view or the exercise list: "<name>.csv".
QString referenceCsvFileName(const QString& viewOrTable);

// Writes every reference view and ExercisesKLP of the program folder's database as CSV files
// (UTF-8, comma-separated) into dir, one file each; returns the names of the files written.
// Below-cloud files start with the line "height,seconds", grids with their header record,
// the exercise file with "exercise,OpisKratko".
Result<QStringList> exportReferenceTables(const QString& programDir, const QString& dir);

// Reads and checks the thirteen CSV files of dir (comma-separated, or semicolon-separated with
// decimal commas as spreadsheet programs in such locales save them): every table present, every record of the
// right shape, numbers within 16 bits after rounding, a grid's corner below all its keys and
// bases and at most 24 fields, exercise numbers whole and unique. A refusal names the file and line.
Result<ReferenceData> readReferenceCsv(const QString& dir);

// readReferenceCsv, then replaces the program folder's FlightTables1.db atomically; on any
// failure the old database stays untouched.
Status importReferenceTables(const QString& dir, const QString& programDir);

} // namespace skyledger
