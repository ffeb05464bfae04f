/*
 * Changes how cells of a worksheet look: formats, fonts of single characters, borders, merged
 * areas, row and column sizes, frozen panes and the selection. The range-wide format setters,
 * borders included, hand changeFormat a small function that edits one CellFormat, and changeFormat
 * decides which cells, rows and columns take the result. Formats and fonts are table entries known
 * by id, so a change edits a copy and interns it, leaving the old entry as it was. Freezing,
 * unfreezing and selecting share the pane numbers kept in the sheet's panes and selections, which
 * have to stay in step.
 */
#include "workbook/edit/SheetFormatting.h"

#include "workbook/model/Worksheet.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace skyledger::xls {

// Works in one of four ways: whole sheet, whole rows, whole columns or a plain block of cells. An
// invalid range changes nothing. The result is remembered per old format, so the change function
// must depend only on the format it is given: a thousand cells that share one format call it once.
void changeFormat(Worksheet& sheet, const CellRange& range, const std::function<void(CellFormat&)>& change) {
    if (!range.isValid()) return;
    FormatTable& formats = sheet.tables().formats;
    QHash<quint16, quint16> changed; // one look-up per distinct format, not per cell
    // Edits a copy, as cells outside the range may still use the old format.
    const auto mapped = [&](quint16 old) {
        const auto it = changed.constFind(old);
        if (it != changed.cend()) return it.value();
        CellFormat f = formats.at(old);
        change(f);
        const quint16 id = formats.intern(f);
        changed.insert(old, id);
        return id;
    };
    // Cuts the range to the rows in use: lastRow 99 on a sheet of 10 rows gives 10, so the loop
    // below ends at row 9.
    const int usedRows = std::min(range.lastRow + 1, sheet.rowCount());
    // Touches only cells that exist. Gaps stay gaps, since they show the format of their row or
    // column.
    const auto remapExistingCells = [&](int firstRow, int lastRow, int firstCol, int lastCol) {
        for (int r = firstRow; r <= std::min(lastRow, usedRows - 1); ++r) {
            const auto& cells = sheet.rowCells(r);
            const int lastUsed = std::min(lastCol, static_cast<int>(cells.size()) - 1);
            for (int c = firstCol; c <= lastUsed; ++c)
                if (const Cell* cell = sheet.cell(r, c)) sheet.setFormatId(r, c, mapped(cell->format));
        }
    };

    // Has to be tested first, because a whole-sheet range also passes each of the two tests below.
    if (range.spansAllRows() && range.spansAllColumns()) {
        for (int c = 0; c < kMaxColumns; ++c) {
            ColumnInfo& ci = sheet.column(c);
            ci.format = mapped(ci.format);
        }
        // Rows without a format of their own stay that way, so their empty places go on showing
        // the column formats.
        for (int r = 0; r < sheet.rowCount(); ++r) {
            if (const RowInfo* ri = sheet.rowInfo(r); ri && ri->hasFormat)
                sheet.row(r).format = mapped(ri->format);
        }
        remapExistingCells(0, kMaxRows - 1, 0, kMaxColumns - 1);
        return;
    }
    if (range.spansAllColumns()) {
        // Whole rows: cells of formatted columns become cells of their own, as the row format
        // would otherwise hide the column's format there.
        for (int r = range.firstRow; r <= range.lastRow; ++r) {
            for (int c = 0; c < kMaxColumns; ++c) {
                const ColumnInfo& ci = sheet.columnInfo(c);
                if (ci.present && ci.format != 0 && !sheet.hasCell(r, c))
                    sheet.setFormatId(r, c, sheet.formatId(r, c));
            }
            remapExistingCells(r, r, 0, kMaxColumns - 1);
            RowInfo& ri = sheet.row(r);
            // A row that had no format of its own starts from format 0; the flag then makes its
            // format count.
            ri.format = mapped(ri.hasFormat ? ri.format : 0);
            ri.hasFormat = true;
        }
        return;
    }
    if (range.spansAllRows()) {
        for (int c = range.firstCol; c <= range.lastCol; ++c) {
            // A row's format would hide the new column format where the two cross, so such places
            // first become cells with the row's format. The remapping after the loop then changes
            // them too.
            for (int r = 0; r < sheet.rowCount(); ++r) {
                const RowInfo* ri = sheet.rowInfo(r);
                if (ri && ri->hasFormat && !sheet.hasCell(r, c)) sheet.setFormatId(r, c, ri->format);
            }
            ColumnInfo& ci = sheet.column(c);
            ci.format = mapped(ci.format);
        }
        // Runs once after the loop, so each cell is mapped a single time, including those just
        // made.
        remapExistingCells(0, kMaxRows - 1, range.firstCol, range.lastCol);
        return;
    }
    // Here every position is written, even an empty one, because the block has no row or column
    // format to carry the change.
    for (int r = range.firstRow; r <= range.lastRow; ++r)
        for (int c = range.firstCol; c <= range.lastCol; ++c)
            sheet.setFormatId(r, c, mapped(sheet.formatId(r, c)));
}

void setNumberFormat(Worksheet& sheet, const CellRange& range, const QString& numberFormat) {
    changeFormat(sheet, range, [&](CellFormat& f) { f.numberFormat = numberFormat; });
}

// Each test asks whether a value was given, not whether it is true: bold holding false clears
// bold, while an unset bold leaves it alone.
void FontChange::applyTo(Font& font) const {
    if (name) font.name = *name;
    if (points) font.setPoints(*points);
    if (bold) font.setBold(*bold);
    if (italic) font.italic = *italic;
    if (underline) font.underline = *underline;
    if (colorIndex) font.colorIndex = *colorIndex;
    if (strike) font.strike = *strike;
    if (escapement) font.escapement = *escapement;
    if (outline) font.outline = *outline;
    if (shadow) font.shadow = *shadow;
}

void setFont(Worksheet& sheet, const CellRange& range, const FontChange& change) {
    changeFormat(sheet, range, [&](CellFormat& f) { change.applyTo(f.font); });
}

// Spreads the runs out to one font id per character, changes the ids inside the window, then
// gathers equal neighbours into runs again.
void setFontOfCharacters(Worksheet& sheet, int row, int col, int firstChar, int count,
                         const FontChange& change) {
    const Cell* cell = sheet.cell(row, col);
    if (!cell || cell->kind != CellKind::Text || count <= 0) return;
    const QString text = sheet.text(*cell);
    const int length = static_cast<int>(text.size());
    FontTable& fonts = sheet.tables().fonts;
    // The font of characters that no run covers, such as those before the first run.
    const quint16 cellFont = fonts.intern(sheet.format(row, col).font);

    std::vector<quint16> fontOfChar(static_cast<size_t>(length), cellFont);
    const auto& runs = sheet.textRuns(*cell);
    // A run reaches to the start of the next one, and the last to the end of the text. In "abcdef"
    // with runs at 2 and 4, "cd" has the first run's font and "ef" the second's.
    for (size_t i = 0; i < runs.size(); ++i) {
        const int end = i + 1 < runs.size() ? runs[i + 1].firstChar : length;
        for (int p = runs[i].firstChar; p < std::min(end, length); ++p)
            fontOfChar[static_cast<size_t>(p)] = runs[i].font;
    }
    QHash<quint16, quint16> changed;
    // Cuts the window to the text: firstChar -2 with count 5 covers characters 0 to 2.
    for (int p = std::max(firstChar, 0); p < std::min(firstChar + count, length); ++p) {
        const quint16 old = fontOfChar[static_cast<size_t>(p)];
        auto it = changed.constFind(old);
        if (it == changed.cend()) {
            Font f = fonts.at(old);
            change.applyTo(f);
            it = changed.insert(old, fonts.intern(f));
        }
        fontOfChar[static_cast<size_t>(p)] = it.value();
    }
    std::vector<TextRun> newRuns;
    // Starting from the cell's font means that text opening in that font needs no run at 0.
    // Changing only "cd" in "abcdef" gives a run at 2 and another at 4 that returns to the cell's
    // font.
    quint16 current = cellFont;
    for (int p = 0; p < length; ++p) {
        if (fontOfChar[static_cast<size_t>(p)] != current) {
            current = fontOfChar[static_cast<size_t>(p)];
            newRuns.push_back({static_cast<quint16>(p), current});
        }
    }
    // No runs means that all characters have the cell's font again, so the cell goes back to plain
    // text.
    if (newRuns.empty())
        sheet.setText(row, col, text);
    else
        sheet.setRichText(row, col, text, std::move(newRuns));
}

void setHorizontalAlignment(Worksheet& sheet, const CellRange& range, HAlign align) {
    changeFormat(sheet, range, [&](CellFormat& f) { f.horizontal = align; });
}

void setVerticalAlignment(Worksheet& sheet, const CellRange& range, VAlign align) {
    changeFormat(sheet, range, [&](CellFormat& f) { f.vertical = align; });
}

void setWrap(Worksheet& sheet, const CellRange& range, bool wrap) {
    changeFormat(sheet, range, [&](CellFormat& f) { f.wrap = wrap; });
}

void setRotation(Worksheet& sheet, const CellRange& range, quint8 rotation) {
    changeFormat(sheet, range, [&](CellFormat& f) { f.rotation = rotation; });
}

// Levels above 15 are cut to 15.
void setIndent(Worksheet& sheet, const CellRange& range, quint8 level) {
    changeFormat(sheet, range, [&](CellFormat& f) { f.indent = std::min<quint8>(level, 15); });
}

void setShrinkToFit(Worksheet& sheet, const CellRange& range, bool shrink) {
    changeFormat(sheet, range, [&](CellFormat& f) { f.shrink = shrink; });
}

void setBorder(Worksheet& sheet, const CellRange& range, BorderEdge edge, BorderStyle style, quint8 color) {
    if (!range.isValid()) return;
    // A removed line gets colour 0, so that no trace of the passed colour stays in the format.
    const BorderLine line{style, style == BorderStyle::None ? quint8(0) : color};
    // Narrowed below to the cells that carry the line. For B2:D5 the left edge is B2:B5, and the
    // inside verticals are the right borders of B2:C5.
    CellRange part = range;
    BorderLine CellFormat::*side = nullptr;
    switch (edge) {
    case BorderEdge::Left:
        part.lastCol = range.firstCol;
        side = &CellFormat::left;
        break;
    case BorderEdge::Right:
        part.firstCol = range.lastCol;
        side = &CellFormat::right;
        break;
    case BorderEdge::Top:
        part.lastRow = range.firstRow;
        side = &CellFormat::top;
        break;
    case BorderEdge::Bottom:
        part.firstRow = range.lastRow;
        side = &CellFormat::bottom;
        break;
    case BorderEdge::InsideVertical:
        // A single column has no inside line; going on would put lastCol before firstCol.
        if (range.firstCol == range.lastCol) return;
        part.lastCol = range.lastCol - 1;
        side = &CellFormat::right;
        break;
    case BorderEdge::InsideHorizontal:
        if (range.firstRow == range.lastRow) return;
        part.lastRow = range.lastRow - 1;
        side = &CellFormat::bottom;
        break;
    case BorderEdge::DiagonalDown:
    case BorderEdge::DiagonalUp: {
        const bool down = edge == BorderEdge::DiagonalDown;
        changeFormat(sheet, range, [&](CellFormat& f) {
            (down ? f.diagonalDown : f.diagonalUp) = !line.isNone();
            // Both diagonals share one line style. Removing one direction therefore keeps the line
            // while the other is still drawn, and clears it once both flags are off.
            if (!line.isNone() || (!f.diagonalDown && !f.diagonalUp)) f.diagonal = line;
        });
        return;
    }
    }
    changeFormat(sheet, part, [&](CellFormat& f) { f.*side = line; });
}

void merge(Worksheet& sheet, const CellRange& range) {
    if (!range.isValid()) return;
    // Removing the areas it touches first keeps merged areas from overlapping.
    sheet.merges.removeIntersecting(range);
    if (range.isSingleCell()) return;
    // Rows past the used ones hold nothing to empty, so a merge of whole columns stays cheap.
    for (int r = range.firstRow; r <= std::min(range.lastRow, sheet.rowCount() - 1); ++r)
        for (int c = range.firstCol; c <= range.lastCol; ++c)
            if (r != range.firstRow || c != range.firstCol) sheet.clearContent(r, c);
    sheet.merges.add(range);
}

void unmerge(Worksheet& sheet, const CellRange& range) {
    if (range.isValid()) sheet.merges.removeIntersecting(range);
}

void setColumnWidth(Worksheet& sheet, int firstCol, int lastCol, double characters) {
    const quint16 units = columnWidthToUnits(characters);
    for (int c = std::max(firstCol, 0); c <= std::min(lastCol, kMaxColumns - 1); ++c)
        sheet.column(c).widthUnits = units;
}

void setRowHeight(Worksheet& sheet, int firstRow, int lastRow, double points) {
    // A twip is a twentieth of a point: 12.75 points become 255. The limit of 8192 is 409.6
    // points, so 500 points are cut to it.
    const auto twips = static_cast<quint16>(std::clamp(std::lround(points * 20.0), 0L, 8192L));
    for (int r = std::max(firstRow, 0); r <= std::min(lastRow, kMaxRows - 1); ++r) {
        RowInfo& ri = sheet.row(r);
        ri.heightTwips = twips;
        ri.customHeight = true;
    }
}

namespace {
// Gives the pane that is active under a freeze: M7 freezes rows and columns and gives 0, A7 only
// rows and gives 2, M1 only columns and gives 1. Without a freeze it is 3.
quint8 paneOfFreeze(const PaneLayout& p) {
    if (!p.frozen) return 3;
    if (p.frozenRows > 0 && p.frozenCols > 0) return 0;
    return p.frozenRows > 0 ? 2 : 1;
}
} // namespace

void freezePanes(Worksheet& sheet, CellRef topLeft) {
    if (!topLeft.isValid() || (topLeft.row == 0 && topLeft.col == 0)) {
        unfreezePanes(sheet);
        return;
    }
    // Read before the layout is overwritten, as the loop at the end needs it to move the old
    // pane's selection to the new active pane.
    const quint8 previousPane = paneOfFreeze(sheet.panes);
    PaneLayout& p = sheet.panes;
    p.frozen = true;
    p.split = false;
    p.frozenRows = topLeft.row;
    p.frozenCols = topLeft.col;
    p.splitXTwips = 0;
    p.splitYTwips = 0;
    p.scrollTopLeft = topLeft;
    p.activePane = paneOfFreeze(p);
    for (PaneSelection& s : sheet.selections)
        if (s.pane == previousPane) s.pane = p.activePane;
}

void unfreezePanes(Worksheet& sheet) {
    const quint8 previousPane = paneOfFreeze(sheet.panes);
    sheet.panes = PaneLayout{};
    // Only the selection of the pane that was active survives, renumbered to 3, where select and
    // activeSelection look when there are no panes.
    std::vector<PaneSelection> kept;
    for (PaneSelection& s : sheet.selections)
        if (s.pane == previousPane) {
            s.pane = 3;
            kept.push_back(std::move(s));
        }
    sheet.selections = std::move(kept);
}

void select(Worksheet& sheet, const CellRange& range, CellRef active) {
    if (!range.isValid()) return;
    const quint8 pane = sheet.panes.frozen || sheet.panes.split ? sheet.panes.activePane : quint8(3);
    PaneSelection selection{pane, active, 0, {range}};
    // Replaces the pane's selection if there is one, so that repeated calls do not pile up
    // entries.
    for (PaneSelection& s : sheet.selections)
        if (s.pane == pane) {
            s = std::move(selection);
            return;
        }
    sheet.selections.push_back(std::move(selection));
}

namespace {
// Must choose the pane the same way as select does. The pointer leads into the sheet's selections
// and holds only until that list changes; it is null when the pane has no entry.
const PaneSelection* activeSelection(const Worksheet& sheet) {
    const quint8 pane = sheet.panes.frozen || sheet.panes.split ? sheet.panes.activePane : quint8(3);
    for (const PaneSelection& s : sheet.selections)
        if (s.pane == pane) return &s;
    return nullptr;
}
} // namespace

CellRange selectedRange(const Worksheet& sheet) {
    const PaneSelection* s = activeSelection(sheet);
    // A selection without ranges counts as its active cell. Below, the stored index is forced into
    // the list: index 5 with two ranges gives the second.
    if (!s || s->ranges.empty()) return s ? CellRange(s->active.row, s->active.col) : CellRange(0, 0);
    return s
        ->ranges[static_cast<size_t>(std::clamp(s->activeRange, 0, static_cast<int>(s->ranges.size()) - 1))];
}

CellRef activeCell(const Worksheet& sheet) {
    const PaneSelection* s = activeSelection(sheet);
    return s ? s->active : CellRef{};
}

} // namespace skyledger::xls
