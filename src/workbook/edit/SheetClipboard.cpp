/*
 * Copies a rectangle of a worksheet into a self-contained block, pastes such a block elsewhere,
 * and empties or deletes ranges in place. Copying reads the sheet into offsets from the block's
 * top-left cell, and pasting adds the target cell to those offsets, so the block no longer depends
 * on the source cells. Pasting clears the target first, then restores row or column settings,
 * cells and merges in that order. Loops over cells stop at the used part of the sheet, which keeps
 * whole rows and columns affordable.
 */
#include "workbook/edit/SheetClipboard.h"

#include "workbook/formula/ConditionalFormatting.h"
#include "workbook/formula/FormulaTokens.h"

#include <algorithm>

namespace skyledger::xls {

namespace {

// A range that spans the entire sheet counts neither as whole rows nor as whole columns, so row
// and column settings are left out of its copy.
bool copiesWholeRows(const CellRange& r) {
    return r.spansAllColumns() && !r.spansAllRows();
}
bool copiesWholeColumns(const CellRange& r) {
    return r.spansAllRows() && !r.spansAllColumns();
}

// Removes every stored cell of a rectangle (bounded by the used part of the sheet).
void removeCells(Worksheet& sheet, const CellRange& area) {
    // For an empty row the last column works out as -1 and the inner loop does not run; with 5
    // stored cells and a range starting at column 1, columns 1 to 4 are removed.
    for (int r = area.firstRow; r <= std::min(area.lastRow, sheet.rowCount() - 1); ++r) {
        const int lastCol = std::min(area.lastCol, static_cast<int>(sheet.rowCells(r).size()) - 1);
        for (int c = area.firstCol; c <= lastCol; ++c)
            sheet.removeCell(r, c);
    }
}

// Whether `id` is the plain text `text` in `pool` (a block pasted on the sheet it came from).
bool isPlainTextOf(const StringPool& pool, quint32 id, const QString& text) {
    // The id may come from another sheet's pool, where it can be out of range here or name a
    // different string. The bounds check therefore has to come before the lookups, and the text
    // itself is compared.
    return id < static_cast<quint32>(pool.size()) && pool.runs(id).empty() && pool.text(id) == text;
}

} // namespace

CopiedBlock copyBlock(const Worksheet& sheet, const CellRange& range) {
    CopiedBlock block;
    if (!range.isValid()) return block;
    block.source = range;
    const bool wholeRows = copiesWholeRows(range);
    const bool wholeColumns = copiesWholeColumns(range);

    // A range over all rows is cut to the used rows: with 40 rows in use, a copied column gives 40
    // positions.
    block.rowCount = wholeColumns || range.spansAllRows()
                         ? std::max(0, std::min(range.lastRow + 1, sheet.rowCount()) - range.firstRow)
                         : range.rowCount();
    // The widest used row sets the width, so shorter rows also get positions up to it, marked as
    // not existing.
    if (wholeRows || range.spansAllColumns()) {
        int used = 0;
        for (int r = range.firstRow; r < range.firstRow + block.rowCount; ++r)
            used = std::max(used, static_cast<int>(sheet.rowCells(r).size()));
        block.columnCount = used;
    } else {
        block.columnCount = range.columnCount();
    }

    block.cells.reserve(static_cast<size_t>(block.rowCount) * static_cast<size_t>(block.columnCount));
    for (int dr = 0; dr < block.rowCount; ++dr) {
        for (int dc = 0; dc < block.columnCount; ++dc) {
            const int r = range.firstRow + dr;
            const int c = range.firstCol + dc;
            CopiedCell copied;
            copied.rowOffset = dr;
            copied.colOffset = dc;
            // The format is recorded for missing cells too, because pasting compares it with what
            // the target shows.
            copied.format = sheet.formatId(r, c);
            if (const Cell* cell = sheet.cell(r, c)) {
                copied.exists = true;
                copied.kind = cell->kind;
                copied.number = cell->number;
                if (cell->kind == CellKind::Text) {
                    copied.text = sheet.text(*cell);
                    copied.textId = cell->index;
                    copied.runs = sheet.textRuns(*cell);
                } else if (cell->kind == CellKind::Formula) {
                    copied.formula = sheet.formulaOf(*cell);
                }
            }
            block.cells.push_back(std::move(copied));
        }
    }
    // Only merges lying wholly inside the range are taken. In a range starting at row 1, column 1,
    // a merge at row 2, columns 2 to 3 is stored as row 1, columns 1 to 2.
    for (const CellRange& m : sheet.merges.intersecting(range))
        if (range.contains(m)) block.merges.push_back(m.offset(-range.firstRow, -range.firstCol));
    // These entries cover the full range, not just its used part. A row without settings gets a
    // default entry, which on pasting replaces the target row's own.
    if (wholeRows) {
        for (int r = range.firstRow; r <= range.lastRow; ++r) {
            const RowInfo* info = sheet.rowInfo(r);
            block.rows.push_back(info ? *info : RowInfo{});
        }
    }
    if (wholeColumns) {
        for (int c = range.firstCol; c <= range.lastCol; ++c)
            block.columns.push_back(sheet.columnInfo(c));
    }
    return block;
}

void pasteBlock(Worksheet& sheet, const CopiedBlock& block, CellRef at) {
    if (!block.source.isValid() || !at.isValid()) return;
    const bool wholeRows = copiesWholeRows(block.source);
    const bool wholeColumns = copiesWholeColumns(block.source);
    if (wholeRows) at.col = 0;
    if (wholeColumns) at.row = 0;

    // The area the paste covers: the whole copied shape, also where the source had no cells.
    CellRange target = block.source.offset(at.row - block.source.firstRow, at.col - block.source.firstCol);
    // Whatever would run past the sheet's last row or column is cut off: three rows pasted at the
    // second-last row leave two.
    target.lastRow = std::min(target.lastRow, kMaxRows - 1);
    target.lastCol = std::min(target.lastCol, kMaxColumns - 1);

    sheet.merges.removeIntersecting(target);
    removeCells(sheet, target);
    if (wholeRows) {
        for (size_t i = 0; i < block.rows.size() && at.row + static_cast<int>(i) < kMaxRows; ++i)
            sheet.setRowInfo(at.row + static_cast<int>(i), block.rows[i]);
    }
    if (wholeColumns) {
        for (size_t i = 0; i < block.columns.size() && at.col + static_cast<int>(i) < kMaxColumns; ++i)
            sheet.setColumnInfo(at.col + static_cast<int>(i), block.columns[i]);
    }

    // A row that gets cells grows to the pasted width at once, not cell by cell.
    int widenedRow = -1;
    // Blocks hold their cells row by row, so remembering one row is enough to reserve once per
    // row. The current size is a lower bound, for rows already longer than the pasted part.
    const auto widen = [&](int r) {
        if (r == widenedRow) return;
        widenedRow = r;
        sheet.reserveCells(r,
                           std::max(at.col + block.columnCount, static_cast<int>(sheet.rowCells(r).size())));
    };
    for (const CopiedCell& copied : block.cells) {
        const int r = at.row + copied.rowOffset;
        const int c = at.col + copied.colOffset;
        if (r >= kMaxRows || c >= kMaxColumns) continue;
        if (!copied.exists) {
            // Row and column settings are already in place here, so a missing cell becomes a
            // stored one only where the target shows a different format.
            if (sheet.formatId(r, c) != copied.format) {
                widen(r);
                sheet.setFormatId(r, c, copied.format);
            }
            continue;
        }
        widen(r);
        switch (copied.kind) {
        case CellKind::Empty:
            sheet.touchCell(r, c);
            break;
        case CellKind::Number:
            sheet.setNumber(r, c, copied.number);
            break;
        case CellKind::Text:
            if (copied.runs.empty() && isPlainTextOf(sheet.strings(), copied.textId, copied.text))
                sheet.setTextId(r, c, copied.textId); // pasted on its own sheet: no need to look it up
            else if (copied.runs.empty())
                sheet.setText(r, c, copied.text);
            else
                sheet.setRichText(r, c, copied.text, copied.runs);
            break;
        case CellKind::Boolean:
            sheet.setBoolean(r, c, copied.number != 0);
            break;
        case CellKind::Error:
            // The copied number field also carries booleans and error codes, hence the conversion
            // back.
            sheet.setError(r, c, static_cast<ErrorCode>(static_cast<quint8>(copied.number)));
            break;
        case CellKind::Formula: {
            // The block stays unchanged, so it can be pasted again. The shift is target minus
            // source position: a formula copied from row 6 to row 9 moves by 3 rows.
            Formula moved = copied.formula;
            moved.tokens = moveFormula(copied.formula.tokens, r - (block.source.firstRow + copied.rowOffset),
                                       c - (block.source.firstCol + copied.colOffset));
            sheet.setFormula(r, c, std::move(moved));
            break;
        }
        }
        sheet.setFormatId(r, c, copied.format);
    }
    // A merge that is no longer valid at its new place is dropped whole, not trimmed. Old merges
    // touching the target were removed above, so the new ones do not collide with them.
    std::vector<CellRange> placed;
    placed.reserve(block.merges.size());
    for (const CellRange& m : block.merges)
        if (const CellRange p = m.offset(at.row, at.col); p.isValid()) placed.push_back(p);
    sheet.merges.addAll(placed);
}

// The block is complete before pasting clears anything, so the target may overlap the source.
void copyAndPaste(Worksheet& sheet, const CellRange& range, CellRef at) {
    pasteBlock(sheet, copyBlock(sheet, range), at);
}

void clearContents(Worksheet& sheet, const CellRange& range) {
    if (!range.isValid()) return;
    for (int r = range.firstRow; r <= std::min(range.lastRow, sheet.rowCount() - 1); ++r) {
        const int lastCol = std::min(range.lastCol, static_cast<int>(sheet.rowCells(r).size()) - 1);
        for (int c = range.firstCol; c <= lastCol; ++c)
            sheet.clearContent(r, c);
    }
}

void deleteRange(Worksheet& sheet, const CellRange& range) {
    if (!range.isValid()) return;
    // An area that only partly overlaps the range is unmerged as well.
    sheet.merges.removeIntersecting(range);
    removeCells(sheet, range);
    deleteConditionalFormats(sheet, range);
    if (copiesWholeRows(range)) {
        for (int r = range.firstRow; r <= std::min(range.lastRow, sheet.rowCount() - 1); ++r)
            if (const RowInfo* info = sheet.rowInfo(r); info && info->hasFormat) {
                // Working on a copy of the row's settings resets the format alone and keeps the
                // rest, such as the height.
                RowInfo cleared = *info;
                cleared.hasFormat = false;
                cleared.format = 0;
                sheet.setRowInfo(r, cleared);
            }
    }
    if (copiesWholeColumns(range)) {
        for (int c = range.firstCol; c <= range.lastCol; ++c)
            if (sheet.columnInfo(c).present) sheet.column(c).format = 0;
    }
}

} // namespace skyledger::xls
