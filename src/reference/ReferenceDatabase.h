#pragma once

#include "base/Result.h"
#include "reference/ReferenceTables.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

namespace skyledger {

// Everything a reference database holds: the twelve views' records and the exercise list.
struct ReferenceData {
    QMap<QString, TableRecords> views;    // by view name, records in stored order
    QList<QPair<int, QString>> exercises; // ExercisesKLP: exercise, OpisKratko, in stored order
};

// The underlying table of a reference view: Z_Time_Pod_L39 -> Pod_L39, Z_Time_Obl_Su27 -> Obl_Su27.
QString referenceRowsTableName(const QString& viewName);

// The SQL text that creates a view's table and the view, and fills the table. Grids get the
// fields f1..fF, below-cloud tables height and seconds; row_order keeps the stored order.
QString referenceViewSql(const QString& viewName, const TableRecords& records);

// Reads every view and the exercise list of the database file.
Result<ReferenceData> readReferenceDatabase(const QString& path);

// Writes a new database file holding exactly data. The file is built in memory and replaces the
// old one atomically, so on any failure the old file stays as it was.
Status writeReferenceDatabase(const QString& path, const ReferenceData& data);

// Builds a database file from SQL scripts (the shipped sample tables), atomically as above.
Status buildDatabaseFromSql(const QString& path, const QStringList& scripts);

} // namespace skyledger
