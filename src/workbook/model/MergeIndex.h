#pragma once

#include "workbook/model/CellAddress.h"

#include <QtGlobal>

#include <vector>

namespace skyledger::xls {

// The merged areas of a sheet with a per-row index, so that finding the area of a cell or the
// areas touching a block does not scan all of them (a logbook of 10,000 flights has 200,000).
// Areas keep the order in which they were added, for a faithful rewrite of MERGEDCELLS.
class MergeIndex {
public:
    // Adds an area of at least two cells; refuses (false) an area that overlaps an existing one
    // or is a single cell.
    bool add(const CellRange& area);
    // Removes the area that exactly equals `area`; false when there is none.
    bool remove(const CellRange& area);
    // Removes every area that intersects `block`; returns how many were removed.
    int removeIntersecting(const CellRange& block);
    void clear();

    // The merged area that contains the cell, or nullptr (valid until the next change).
    const CellRange* areaAt(int row, int col) const;
    // Every area that intersects `block`, in insertion order.
    std::vector<CellRange> intersecting(const CellRange& block) const;
    // All areas in insertion order.
    std::vector<CellRange> areas() const;
    int count() const { return count_; }

private:
    static constexpr int kTallAreaRows = 64; // taller areas are kept in a short list of their own

    void indexArea(quint32 slot);
    bool overlapsIndexed(const CellRange& area) const;
    std::vector<quint32>::const_iterator firstAtOrRight(const std::vector<quint32>& list, int col) const;
    void unindexArea(quint32 slot);
    void compactIfSparse();
    template <typename F> void forEachCandidate(int firstRow, int lastRow, F&& f) const;

    std::vector<CellRange> slots_;            // removed areas leave an invalid range
    std::vector<std::vector<quint32>> byRow_; // slots of the short areas covering each row
    std::vector<quint32> tall_;               // slots of areas taller than kTallAreaRows
    int count_ = 0;
};

} // namespace skyledger::xls
