#pragma once

#include "base/VbValue.h"

#include <QString>
#include <QStringList>

namespace skyledger {

namespace vb {
inline constexpr int DatabaseFileNotFound = 3024;
inline constexpr int DatabaseError = 3049;
} // namespace vb

// The file name of the reference database in the program folder.
inline constexpr char16_t ReferenceDatabaseFileName[] = u"FlightTables1.db";

// The twelve reference views, below-cloud tables first, in the order of the aircraft types.
const QStringList& referenceViewNames();
// True for one of the twelve reference views (the only names ever turned into SQL).
bool isReferenceViewName(const QString& name);
// True for an in-cloud grid view (Z_Time_Obl_*).
bool isGridViewName(const QString& name);
// The aircraft type of a reference view ("Z_Time_Pod_MiG29" -> "МиГ-29"); empty when unknown.
QString aircraftTypeOfViewName(const QString& name);

// What a reference table holds, as a message names it after the word "таблица" in any case:
// "времени под облаками Л-39" for Z_Time_Pod_L39, "времени в облаках Л-39" for Z_Time_Obl_L39;
// any other name in guillemets.
QString referenceTableSubject(const QString& name);

// The reference database file is missing.
Error missingDatabaseError(const QString& path);
// A view, table or column of the reference database is missing.
Error missingObjectError(const QString& name);

} // namespace skyledger
