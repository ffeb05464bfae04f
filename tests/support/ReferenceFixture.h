#pragma once

#include <QString>

namespace skyledger::test {

// Builds the shipped sample reference database (data/reference/*.sql) as FlightTables1.db in
// programDir, the way the build does; returns an error text, empty on success.
QString buildSampleReferenceDatabase(const QString& programDir);

} // namespace skyledger::test
