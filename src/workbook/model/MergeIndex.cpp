#include "workbook/model/MergeIndex.h"

#include <algorithm>
#include <optional>

namespace skyledger::xls {

template <typename F> void MergeIndex::forEachCandidate(int firstRow, int lastRow, F&& f) const {
    for (quint32 slot : tall_)
        f(slot);
    const int last = std::min(lastRow, static_cast<int>(byRow_.size()) - 1);
    if (firstRow == lastRow) {
        if (firstRow <= last)
            for (quint32 slot : byRow_[static_cast<size_t>(firstRow)])
                f(slot);
        return;
    }
    // An area spanning several of the rows is listed under each: report it at its first row in view.
    for (int r = std::max(firstRow, 0); r <= last; ++r)
        for (quint32 slot : byRow_[static_cast<size_t>(r)])
            if (slots_[slot].firstRow == r || r == firstRow) f(slot);
}

// A row's list is kept in order of first column. The areas on one row never overlap, so the list is
// in order of last column too: a new area or a cell is placed among them by a binary search.
std::vector<quint32>::const_iterator MergeIndex::firstAtOrRight(const std::vector<quint32>& list, int col) const {
    return std::lower_bound(list.begin(), list.end(), col,
                            [this](quint32 slot, int c) { return slots_[slot].firstCol < c; });
}

void MergeIndex::indexArea(quint32 slot) {
    const CellRange& a = slots_[slot];
    if (a.rowCount() > kTallAreaRows) {
        tall_.push_back(slot);
        return;
    }
    if (static_cast<int>(byRow_.size()) <= a.lastRow) byRow_.resize(static_cast<size_t>(a.lastRow) + 1);
    for (int r = a.firstRow; r <= a.lastRow; ++r) {
        auto& list = byRow_[static_cast<size_t>(r)];
        // A logbook row lies under about twenty areas: one allocation instead of five.
        if (list.capacity() == 0) list.reserve(24);
        // Areas mostly come left to right: then this is an append.
        if (list.empty() || slots_[list.back()].firstCol < a.firstCol)
            list.push_back(slot);
        else
            list.insert(firstAtOrRight(list, a.firstCol), slot);
    }
}

bool MergeIndex::overlapsIndexed(const CellRange& area) const {
    for (quint32 slot : tall_)
        if (slots_[slot].intersects(area)) return true;
    const int last = std::min(area.lastRow, static_cast<int>(byRow_.size()) - 1);
    for (int r = std::max(area.firstRow, 0); r <= last; ++r) {
        const auto& list = byRow_[static_cast<size_t>(r)];
        const auto right = firstAtOrRight(list, area.firstCol);
        if (right != list.end() && slots_[*right].firstCol <= area.lastCol) return true;
        if (right != list.begin() && slots_[*(right - 1)].lastCol >= area.firstCol) return true;
    }
    return false;
}

void MergeIndex::unindexArea(quint32 slot) {
    const CellRange& a = slots_[slot];
    if (a.rowCount() > kTallAreaRows) {
        tall_.erase(std::remove(tall_.begin(), tall_.end(), slot), tall_.end());
        return;
    }
    for (int r = a.firstRow; r <= a.lastRow; ++r) {
        auto& list = byRow_[static_cast<size_t>(r)];
        list.erase(std::remove(list.begin(), list.end(), slot), list.end());
    }
}

bool MergeIndex::add(const CellRange& area) {
    if (!area.isValid() || area.isSingleCell()) return false;
    if (overlapsIndexed(area)) return false;
    const auto slot = static_cast<quint32>(slots_.size());
    slots_.push_back(area);
    indexArea(slot);
    ++count_;
    return true;
}

bool MergeIndex::remove(const CellRange& area) {
    std::optional<quint32> found;
    forEachCandidate(area.firstRow, area.firstRow, [&](quint32 slot) {
        if (slots_[slot] == area) found = slot;
    });
    if (!found) return false;
    unindexArea(*found);
    slots_[*found] = CellRange{};
    --count_;
    compactIfSparse();
    return true;
}

int MergeIndex::removeIntersecting(const CellRange& block) {
    std::vector<quint32> hits;
    forEachCandidate(block.firstRow, block.lastRow, [&](quint32 slot) {
        if (slots_[slot].intersects(block)) hits.push_back(slot);
    });
    std::sort(hits.begin(), hits.end());
    hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
    for (quint32 slot : hits) {
        unindexArea(slot);
        slots_[slot] = CellRange{};
    }
    count_ -= static_cast<int>(hits.size());
    compactIfSparse();
    return static_cast<int>(hits.size());
}

void MergeIndex::compactIfSparse() {
    // Removed areas leave holes; rebuild once they outnumber the live areas so memory stays bounded.
    if (slots_.size() < 1024 || slots_.size() < 2 * static_cast<size_t>(count_)) return;
    std::vector<CellRange> live = areas();
    clear();
    slots_ = std::move(live);
    count_ = static_cast<int>(slots_.size());
    for (quint32 slot = 0; slot < slots_.size(); ++slot)
        indexArea(slot);
}

void MergeIndex::clear() {
    slots_.clear();
    byRow_.clear();
    tall_.clear();
    count_ = 0;
}

const CellRange* MergeIndex::areaAt(int row, int col) const {
    for (quint32 slot : tall_)
        if (slots_[slot].contains(row, col)) return &slots_[slot];
    if (row < 0 || row >= static_cast<int>(byRow_.size())) return nullptr;
    const auto& list = byRow_[static_cast<size_t>(row)];
    auto it = firstAtOrRight(list, col + 1); // the first area starting right of the cell
    if (it == list.begin()) return nullptr;
    const CellRange& a = slots_[*(it - 1)];
    return a.contains(row, col) ? &a : nullptr;
}

std::vector<CellRange> MergeIndex::intersecting(const CellRange& block) const {
    std::vector<quint32> hits;
    forEachCandidate(block.firstRow, block.lastRow, [&](quint32 slot) {
        if (slots_[slot].intersects(block)) hits.push_back(slot);
    });
    std::sort(hits.begin(), hits.end());
    hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
    std::vector<CellRange> out;
    out.reserve(hits.size());
    for (quint32 slot : hits)
        out.push_back(slots_[slot]);
    return out;
}

std::vector<CellRange> MergeIndex::areas() const {
    std::vector<CellRange> out;
    out.reserve(static_cast<size_t>(count_));
    for (const CellRange& a : slots_)
        if (a.isValid()) out.push_back(a);
    return out;
}

} // namespace skyledger::xls
