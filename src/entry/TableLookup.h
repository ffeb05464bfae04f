#pragma once

#include "base/Result.h"
#include "base/SharedState.h"
#include "base/VbValue.h"
#include "reference/ReferenceTables.h"

#include <QString>

namespace skyledger {

// oneKeyLookup / twoKeyLookup: the algorithms on the rows in memory. A key outside the table or a
// malformed table is an error naming the table and the range it covers; a time beyond the 16-bit
// range throws the overflow VbError, as all the calculation's integer arithmetic does.

// The time of a below-cloud table (key in field 1, time in field 2) at a height: the stored time of
// the last record with that key, or the linear interpolation between the neighbouring keys
// truncated to whole seconds. tableName (the view name) names the table in error messages.
Result<Int16> oneKeyLookup(const TableRecords& table, Int16 key, const QString& tableName);

// The time of an in-cloud grid (header record first: corner, then column keys; then one record
// per cloud base) at a cloud base and column key: exact values rounded, interpolated ones
// (across the column keys, then across the bases) truncated toward zero.
Result<Int16> twoKeyLookup(const TableRecords& grid, Int16 cloudBase, Int16 columnKey,
                           const QString& tableName);

// Reads BelowCloudQuery, InCloudQuery, CloudBase, CloudKey, CloudTop, MaxAltitude, FlightTime (seconds) from
// the state; sets TimeBelowClouds and TimeInClouds. An error for a missing database or view or a key
// outside a table; overflow throws.
Status lookupCloudTimes(SharedState& state, ReferenceTables& tables);

// Key = (HoodOpenHeight + HoodCloseHeight) / 2 rounded half-to-even; sets TimeOutsideHood. Errors as
// lookupCloudTimes.
Status lookupHoodTime(SharedState& state, ReferenceTables& tables);

} // namespace skyledger
