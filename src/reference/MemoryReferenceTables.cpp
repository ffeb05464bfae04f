#include "reference/MemoryReferenceTables.h"

#include "reference/ReferenceErrors.h"

namespace skyledger {

TableRecords MemoryReferenceTables::records(const QString& queryName) {
    ++recordsCalls_;
    const auto it = views_.constFind(queryName);
    if (it == views_.constEnd()) throw missingObjectError(queryName);
    return *it;
}

std::optional<QString> MemoryReferenceTables::exerciseDescription(int exercise) {
    for (const auto& [number, description] : exercises_)
        if (number == exercise) return description;
    return std::nullopt;
}

} // namespace skyledger
