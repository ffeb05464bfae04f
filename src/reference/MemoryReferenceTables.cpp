/*
 * Answers reference lookups from rows held in memory, and counts each request for a view before
 * looking it up, so failed requests count too.
 */
#include "reference/MemoryReferenceTables.h"

#include "reference/ReferenceErrors.h"

namespace skyledger {

Result<TableRecords> MemoryReferenceTables::records(const QString& queryName) {
    ++recordsCalls_;
    const auto it = views_.constFind(queryName);
    if (it == views_.constEnd()) return missingObjectError(queryName);
    return *it;
}

Result<std::optional<QString>> MemoryReferenceTables::exerciseDescription(int exercise) {
    // The first match wins, so a repeated number keeps its earliest description.
    for (const auto& [number, description] : exercises_)
        if (number == exercise) return std::optional<QString>(description);
    return std::optional<QString>();
}

} // namespace skyledger
