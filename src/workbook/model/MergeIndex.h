#pragma once

#include "workbook/model/CellAddress.h"

#include <QtGlobal>

#include <optional>
#include <vector>

namespace skyledger::xls {

// The merged areas of a sheet with a per-row index, so that finding the area of a cell or the
// areas touching a block does not scan all of them (a logbook of 10,000 flights has 200,000).
// Areas keep the order in which they were added, for a faithful rewrite of MERGEDCELLS.
//
// The index is flat: the areas in one array of 8-byte entries, and for each row the areas that
// cover it as one run of a shared array, ordered by first column (row r's run starts at
// rowStart_[r]). A reader hands all of a sheet's areas over at once and the index is built in one
// pass; single changes near the end of the sheet, where a logbook grows, move only the runs below.
class MergeIndex {
public:
    // Adds an area of at least two cells; refuses (false) an area that overlaps an existing one
    // or is a single cell.
    bool add(const CellRange& area);
    // Adds the areas in the order given, as add() one by one would: a few one by one, more with one
    // rebuild of the index. Returns the positions in `areas` of those refused: a single cell, an
    // invalid range, or an area that overlaps an existing one or one kept before it in the list.
    std::vector<size_t> addAll(const std::vector<CellRange>& areas);
    // The same for a reader, without a list of its own: valid areas of two cells or more are staged
    // one by one (8 bytes each) and indexed by indexStaged(), which returns those refused with their
    // positions counted among the staged areas. Nothing else may change the index in between.
    struct Refused {
        size_t position;
        CellRange area;
    };
    // Room for `count` more staged areas (a reader that knows how many follow), and some more for
    // the areas of a block pasted afterwards.
    void reserveStaged(size_t count) { slots_.reserve(slots_.size() + count + count / 8 + 64); }
    void stage(const CellRange& area) {
        Q_ASSERT(area.isValid() && !area.isSingleCell());
        if (!stagedFrom_) beginStaging();
        slots_.push_back(Area::of(area));
    }
    std::vector<Refused> indexStaged();
    // Removes the area that exactly equals `area`; false when there is none.
    bool remove(const CellRange& area);
    // Removes every area that intersects `block`; returns how many were removed.
    int removeIntersecting(const CellRange& block);
    void clear();

    // The merged area that contains the cell, if any.
    std::optional<CellRange> areaAt(int row, int col) const;
    // Every area that intersects `block`, in insertion order.
    std::vector<CellRange> intersecting(const CellRange& block) const;
    // All areas in insertion order.
    std::vector<CellRange> areas() const;
    // Calls f(CellRange) for each area in insertion order, without a list of them all.
    template <typename F> void forEachArea(F&& f) const {
        for (const Area& a : slots_)
            if (a.live) f(a.range());
    }
    int count() const { return count_; }

private:
    // An area within the sheet's grid (rows below 65,536, columns below 256) in 8 bytes.
    struct Area {
        quint16 firstRow = 0;
        quint16 lastRow = 0;
        quint8 firstCol = 0;
        quint8 lastCol = 0;
        bool live = false; // false: removed, its slot waits for the next rebuild

        static Area of(const CellRange& r) {
            return {quint16(r.firstRow), quint16(r.lastRow), quint8(r.firstCol), quint8(r.lastCol), true};
        }
        CellRange range() const { return CellRange(firstRow, firstCol, lastRow, lastCol); }
        int rowCount() const { return lastRow - firstRow + 1; }
        bool intersects(const CellRange& r) const {
            return firstRow <= r.lastRow && r.firstRow <= lastRow && firstCol <= r.lastCol &&
                   r.firstCol <= lastCol;
        }
    };
    static_assert(sizeof(Area) == 8);

    static constexpr int kTallAreaRows = 64; // taller areas are kept in a short list of their own

    void beginStaging();
    int indexedRows() const { return static_cast<int>(rowStart_.size()) - 1; }
    // The run of slots of the areas covering row r (empty beyond the indexed rows).
    std::pair<const quint32*, const quint32*> rowRun(int r) const;
    const quint32* firstAtOrRight(const quint32* begin, const quint32* end, int col) const;
    bool overlapsIndexed(const CellRange& area) const;
    void insertIntoRows(quint32 slot);
    bool appendBelowIndexedRows(const std::vector<CellRange>& areas);
    // Drops the removed slots from the runs of rows fromRow onwards (one pass over those runs).
    void dropDeadFromRows(int fromRow);
    void rebuild(); // the runs of every live area, built in one pass; removed slots are let go
    bool anyOverlapInRows() const;
    std::vector<Refused> refuseStagedOverlaps(size_t firstStaged);
    void compactIfSparse();
    template <typename F> void forEachCandidate(int firstRow, int lastRow, F&& f) const;

    std::vector<Area> slots_;
    std::vector<quint32> rowStart_{0}; // size = indexed rows + 1
    std::vector<quint32> rowSlots_;    // slots of the short areas, row by row
    std::vector<quint32> tall_;        // slots of areas taller than kTallAreaRows
    std::optional<size_t> stagedFrom_; // the first staged slot, while areas are being staged
    int count_ = 0;
};

} // namespace skyledger::xls
