#pragma once

#include "reference/ReferenceTables.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

namespace skyledger {

// Reference tables held in memory, handed to the lookups instead of the database (tests, and
// callers that already hold the rows). A missing view or an empty exercise list fails as the database does.
class MemoryReferenceTables : public ReferenceTables {
public:
    MemoryReferenceTables() = default;
    MemoryReferenceTables(QMap<QString, TableRecords> views, QList<QPair<int, QString>> exercises = {})
        : views_(std::move(views)), exercises_(std::move(exercises)) {}

    void setView(const QString& name, const TableRecords& records) { views_.insert(name, records); }
    void addExercise(int exercise, const QString& description) { exercises_.append({exercise, description}); }

    Result<TableRecords> records(const QString& queryName) override;
    Result<std::optional<QString>> exerciseDescription(int exercise) override;

    // How many times records() was asked, so tests can see that both views are read.
    int recordsCalls() const { return recordsCalls_; }

private:
    QMap<QString, TableRecords> views_;
    QList<QPair<int, QString>> exercises_;
    int recordsCalls_ = 0;
};

} // namespace skyledger
