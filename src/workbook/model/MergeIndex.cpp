#include "workbook/model/MergeIndex.h"

#include <algorithm>
#include <array>

namespace skyledger::xls {

std::pair<const quint32*, const quint32*> MergeIndex::rowRun(int r) const {
    if (r < 0 || r >= indexedRows()) return {nullptr, nullptr};
    const quint32* data = rowSlots_.data();
    return {data + rowStart_[size_t(r)], data + rowStart_[size_t(r) + 1]};
}

// A row's run is kept in order of first column. The areas on one row never overlap, so the run is
// in order of last column too: an area or a cell is placed among them by a binary search.
const quint32* MergeIndex::firstAtOrRight(const quint32* begin, const quint32* end, int col) const {
    return std::lower_bound(begin, end, col,
                            [this](quint32 slot, int c) { return slots_[slot].firstCol < c; });
}

template <typename F> void MergeIndex::forEachCandidate(int firstRow, int lastRow, F&& f) const {
    for (quint32 slot : tall_)
        f(slot);
    const int last = std::min(lastRow, indexedRows() - 1);
    // An area spanning several of the rows is in each of their runs: report it at its first row in view.
    for (int r = std::max(firstRow, 0); r <= last; ++r) {
        const auto [begin, end] = rowRun(r);
        for (const quint32* it = begin; it != end; ++it)
            if (slots_[*it].firstRow == r || r == firstRow) f(*it);
    }
}

bool MergeIndex::overlapsIndexed(const CellRange& area) const {
    for (quint32 slot : tall_)
        if (slots_[slot].intersects(area)) return true;
    const int last = std::min(area.lastRow, indexedRows() - 1);
    for (int r = std::max(area.firstRow, 0); r <= last; ++r) {
        const auto [begin, end] = rowRun(r);
        const quint32* right = firstAtOrRight(begin, end, area.firstCol);
        if (right != end && slots_[*right].firstCol <= area.lastCol) return true;
        if (right != begin && slots_[*(right - 1)].lastCol >= area.firstCol) return true;
    }
    return false;
}

// Puts a short area's slot into the run of each row it covers. The runs of those rows and of every
// row below move up in one sweep from the end; at the end of the sheet that is a handful of entries.
void MergeIndex::insertIntoRows(quint32 slot) {
    const Area a = slots_[slot];
    const int height = a.rowCount();
    if (indexedRows() <= a.lastRow) rowStart_.resize(size_t(a.lastRow) + 2, rowStart_.back());
    std::array<size_t, kTallAreaRows> at{}; // where the slot goes in each row's run, before the move
    for (int k = 0; k < height; ++k) {
        const auto [begin, end] = rowRun(a.firstRow + k);
        at[size_t(k)] = size_t(firstAtOrRight(begin, end, a.firstCol) - rowSlots_.data());
    }
    const size_t oldSize = rowSlots_.size();
    rowSlots_.resize(oldSize + size_t(height));
    const auto base = rowSlots_.begin();
    // Entries at or after row k's insertion point (and before row k+1's) move k+1 places.
    for (int k = height - 1; k >= 0; --k) {
        const size_t from = at[size_t(k)];
        const size_t to = k + 1 < height ? at[size_t(k) + 1] : oldSize;
        std::move_backward(base + std::ptrdiff_t(from), base + std::ptrdiff_t(to),
                           base + std::ptrdiff_t(to) + k + 1);
        rowSlots_[from + size_t(k)] = slot;
    }
    for (int k = 1; k < height; ++k)
        rowStart_[size_t(a.firstRow + k)] += quint32(k);
    for (size_t r = size_t(a.firstRow + height); r < rowStart_.size(); ++r)
        rowStart_[r] += quint32(height);
}

void MergeIndex::dropDeadFromRows(int fromRow) {
    if (fromRow >= indexedRows()) return;
    fromRow = std::max(fromRow, 0);
    size_t write = rowStart_[size_t(fromRow)];
    for (size_t r = size_t(fromRow); r + 1 < rowStart_.size(); ++r) {
        const size_t begin = rowStart_[r];
        const size_t end = rowStart_[r + 1];
        rowStart_[r] = quint32(write);
        for (size_t i = begin; i < end; ++i)
            if (slots_[rowSlots_[i]].live) rowSlots_[write++] = rowSlots_[i];
    }
    rowStart_.back() = quint32(write);
    rowSlots_.resize(write);
}

void MergeIndex::rebuild() {
    // Removed slots go; the live areas keep their order.
    std::erase_if(slots_, [](const Area& a) { return !a.live; });
    count_ = static_cast<int>(slots_.size());
    tall_.clear();
    // Count the entries of each row, then place every slot: a counting sort by row.
    int rows = 0;
    for (const Area& a : slots_)
        if (a.rowCount() <= kTallAreaRows) rows = std::max(rows, a.lastRow + 1);
    // With room for the rows a pasted block adds below (a logbook grows a block at a time), so that
    // appending them does not move the whole index into a new buffer.
    rowStart_.reserve(size_t(rows) + size_t(rows) / 8 + 64);
    rowStart_.assign(size_t(rows) + 1, 0);
    for (const Area& a : slots_)
        if (a.rowCount() <= kTallAreaRows)
            for (int r = a.firstRow; r <= a.lastRow; ++r)
                ++rowStart_[size_t(r) + 1];
    for (size_t r = 1; r < rowStart_.size(); ++r)
        rowStart_[r] += rowStart_[r - 1];
    rowSlots_.reserve(size_t(rowStart_.back()) + size_t(rowStart_.back()) / 8 + 256);
    rowSlots_.assign(rowStart_.back(), 0);
    std::vector<quint32> next(rowStart_.begin(), rowStart_.end() - 1);
    for (quint32 slot = 0; slot < slots_.size(); ++slot) {
        const Area& a = slots_[slot];
        if (a.rowCount() > kTallAreaRows) {
            tall_.push_back(slot);
            continue;
        }
        for (int r = a.firstRow; r <= a.lastRow; ++r)
            rowSlots_[next[size_t(r)]++] = slot;
    }
    // A file lists a row's areas mostly left to right: then each run is in order already.
    const auto byFirstColumn = [this](quint32 x, quint32 y) {
        return slots_[x].firstCol < slots_[y].firstCol;
    };
    for (size_t r = 0; r + 1 < rowStart_.size(); ++r) {
        const auto begin = rowSlots_.begin() + rowStart_[r];
        const auto end = rowSlots_.begin() + rowStart_[r + 1];
        if (!std::is_sorted(begin, end, byFirstColumn)) std::sort(begin, end, byFirstColumn);
    }
}

bool MergeIndex::add(const CellRange& area) {
    Q_ASSERT(!stagedFrom_);
    if (!area.isValid() || area.isSingleCell()) return false;
    if (overlapsIndexed(area)) return false;
    const auto slot = static_cast<quint32>(slots_.size());
    slots_.push_back(Area::of(area));
    if (area.rowCount() > kTallAreaRows)
        tall_.push_back(slot);
    else
        insertIntoRows(slot);
    ++count_;
    return true;
}

// Areas that all lie below every indexed row, as a block pasted under the last one when a logbook
// grows, get runs of rows of their own: nothing indexed moves. False, and nothing changed, when
// they do not, or when one of them would be refused: addAll then takes the general way.
bool MergeIndex::appendBelowIndexedRows(const std::vector<CellRange>& areas) {
    if (areas.empty() || stagedFrom_) return false;
    const int firstNewRow = indexedRows();
    int top = kMaxRows, bottom = -1;
    for (const CellRange& a : areas) {
        if (!a.isValid() || a.isSingleCell() || a.rowCount() > kTallAreaRows || a.firstRow < firstNewRow)
            return false;
        top = std::min(top, a.firstRow);
        bottom = std::max(bottom, a.lastRow);
    }
    // Each row of the span looks at every area: worth it for a block, not for areas strewn far apart.
    constexpr size_t kMostWork = 1 << 14;
    if (size_t(bottom - top + 1) * areas.size() > kMostWork) return false;
    for (quint32 slot : tall_)
        for (const CellRange& a : areas)
            if (slots_[slot].intersects(a)) return false;

    const auto firstSlot = static_cast<quint32>(slots_.size());
    const auto areaOf = [&](quint32 slot) -> const CellRange& { return areas[slot - firstSlot]; };
    std::vector<quint32> runs;    // the new rows' runs, one after another
    std::vector<quint32> runEnds; // where each row's run ends in `runs`, rows top..bottom
    runs.reserve(areas.size() * 2);
    runEnds.reserve(size_t(bottom - top + 1));
    for (int r = top; r <= bottom; ++r) {
        const auto begin = runs.size();
        for (size_t i = 0; i < areas.size(); ++i)
            if (areas[i].firstRow <= r && r <= areas[i].lastRow) runs.push_back(firstSlot + quint32(i));
        std::sort(runs.begin() + std::ptrdiff_t(begin), runs.end(),
                  [&](quint32 x, quint32 y) { return areaOf(x).firstCol < areaOf(y).firstCol; });
        for (size_t k = begin + 1; k < runs.size(); ++k)
            if (areaOf(runs[k - 1]).lastCol >= areaOf(runs[k]).firstCol) return false; // two of them overlap
        runEnds.push_back(quint32(runs.size()));
    }

    for (const CellRange& a : areas)
        slots_.push_back(Area::of(a));
    const auto base = static_cast<quint32>(rowSlots_.size());
    rowSlots_.insert(rowSlots_.end(), runs.begin(), runs.end());
    rowStart_.resize(size_t(top) + 1, base); // rows between the indexed ones and the block stay empty
    for (quint32 end : runEnds)
        rowStart_.push_back(base + end);
    count_ += static_cast<int>(areas.size());
    return true;
}

std::vector<size_t> MergeIndex::addAll(const std::vector<CellRange>& areas) {
    if (appendBelowIndexedRows(areas)) return {};
    std::vector<size_t> refused;
    // Each single add moves the index entries of the rows below; past a few dozen areas one rebuild
    // of the index costs less.
    if (areas.size() <= 64) {
        for (size_t i = 0; i < areas.size(); ++i)
            if (!add(areas[i])) refused.push_back(i);
        return refused;
    }
    std::vector<size_t> inputOfStaged;
    inputOfStaged.reserve(areas.size());
    slots_.reserve(slots_.size() + areas.size());
    for (size_t i = 0; i < areas.size(); ++i) {
        if (!areas[i].isValid() || areas[i].isSingleCell()) {
            refused.push_back(i);
            continue;
        }
        stage(areas[i]);
        inputOfStaged.push_back(i);
    }
    for (const Refused& staged : indexStaged())
        refused.push_back(inputOfStaged[staged.position]);
    std::sort(refused.begin(), refused.end());
    return refused;
}

void MergeIndex::beginStaging() {
    // Removed slots go first, so that the staged ones are simply the last slots.
    std::erase_if(slots_, [](const Area& a) { return !a.live; });
    stagedFrom_ = slots_.size();
}

std::vector<MergeIndex::Refused> MergeIndex::indexStaged() {
    if (!stagedFrom_) return {};
    const size_t firstStaged = *stagedFrom_;
    stagedFrom_.reset();
    rebuild();
    // A sound sheet's areas never overlap: one sweep over the rows says so. Otherwise (or with
    // tall areas, which the rows do not list) the overlaps are settled area by area.
    if (tall_.empty() && !anyOverlapInRows()) return {};
    std::vector<Refused> refused = refuseStagedOverlaps(firstStaged);
    if (!refused.empty()) rebuild();
    return refused;
}

bool MergeIndex::anyOverlapInRows() const {
    for (size_t r = 0; r + 1 < rowStart_.size(); ++r) {
        int reach = -1; // the rightmost column covered so far in the row
        for (size_t i = rowStart_[r]; i < rowStart_[r + 1]; ++i) {
            const Area& a = slots_[rowSlots_[i]];
            if (a.firstCol <= reach) return true;
            reach = a.lastCol;
        }
    }
    return false;
}

// Which cells are taken, row by row (256 columns = four words): a staged area is kept when none
// of its cells is taken by an area before it, exactly as one add() after another would decide.
// Refused areas are marked removed.
std::vector<MergeIndex::Refused> MergeIndex::refuseStagedOverlaps(size_t firstStaged) {
    using RowBits = std::array<quint64, 4>;
    int rows = 0;
    for (const Area& a : slots_)
        rows = std::max(rows, a.lastRow + 1);
    std::vector<RowBits> taken(size_t(rows), RowBits{});
    const auto forEachWord = [](const Area& a, auto&& f) {
        for (int w = a.firstCol / 64; w <= a.lastCol / 64; ++w) {
            const int lo = std::max(int(a.firstCol), 64 * w) - 64 * w;
            const int hi = std::min(int(a.lastCol), 64 * w + 63) - 64 * w;
            f(size_t(w), (~quint64(0) >> (63 - (hi - lo))) << lo);
        }
    };
    const auto isFree = [&](const Area& a) {
        bool free = true;
        for (int r = a.firstRow; free && r <= a.lastRow; ++r)
            forEachWord(a, [&](size_t w, quint64 mask) { free = free && !(taken[size_t(r)][w] & mask); });
        return free;
    };
    std::vector<Refused> refused;
    for (size_t slot = 0; slot < slots_.size(); ++slot) {
        Area& a = slots_[slot];
        if (slot >= firstStaged && !isFree(a)) {
            a.live = false;
            refused.push_back({slot - firstStaged, a.range()});
            continue;
        }
        for (int r = a.firstRow; r <= a.lastRow; ++r)
            forEachWord(a, [&](size_t w, quint64 mask) { taken[size_t(r)][w] |= mask; });
    }
    return refused;
}

bool MergeIndex::remove(const CellRange& area) {
    std::optional<quint32> found;
    forEachCandidate(area.firstRow, area.firstRow, [&](quint32 slot) {
        if (slots_[slot].range() == area) found = slot;
    });
    if (!found) return false;
    slots_[*found].live = false;
    if (area.rowCount() > kTallAreaRows)
        std::erase(tall_, *found);
    else
        dropDeadFromRows(area.firstRow);
    --count_;
    compactIfSparse();
    return true;
}

int MergeIndex::removeIntersecting(const CellRange& block) {
    int removed = 0;
    int firstShortRow = indexedRows();
    forEachCandidate(block.firstRow, block.lastRow, [&](quint32 slot) {
        Area& a = slots_[slot];
        if (!a.live || !a.intersects(block)) return;
        a.live = false;
        ++removed;
        if (a.rowCount() <= kTallAreaRows) firstShortRow = std::min(firstShortRow, int(a.firstRow));
    });
    if (removed == 0) return 0;
    std::erase_if(tall_, [this](quint32 slot) { return !slots_[slot].live; });
    dropDeadFromRows(firstShortRow);
    count_ -= removed;
    compactIfSparse();
    return removed;
}

void MergeIndex::compactIfSparse() {
    // Removed areas leave their slots; rebuild once they outnumber the live areas so memory stays bounded.
    if (slots_.size() >= 1024 && slots_.size() >= 2 * static_cast<size_t>(count_)) rebuild();
}

void MergeIndex::clear() {
    slots_.clear();
    rowStart_.assign(1, 0);
    rowSlots_.clear();
    tall_.clear();
    count_ = 0;
}

std::optional<CellRange> MergeIndex::areaAt(int row, int col) const {
    for (quint32 slot : tall_)
        if (slots_[slot].intersects(CellRange(row, col, row, col))) return slots_[slot].range();
    const auto [begin, end] = rowRun(row);
    const quint32* it = firstAtOrRight(begin, end, col + 1); // the first area starting right of the cell
    if (it == begin) return std::nullopt;
    const Area& a = slots_[*(it - 1)];
    if (a.lastCol < col) return std::nullopt;
    return a.range();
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
        out.push_back(slots_[slot].range());
    return out;
}

std::vector<CellRange> MergeIndex::areas() const {
    std::vector<CellRange> out;
    out.reserve(static_cast<size_t>(count_));
    for (const Area& a : slots_)
        if (a.live) out.push_back(a.range());
    return out;
}

} // namespace skyledger::xls
