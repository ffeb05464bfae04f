#pragma once

#include "workbook/model/CellAddress.h"
#include "workbook/model/CellFormat.h"

#include <QString>

#include <functional>
#include <optional>

namespace skyledger::xls {

class Worksheet;

// Changes the format of every cell of `range` through `change`. Cells keep what `change` leaves
// alone. Whole rows also change the rows' format and whole columns the columns' format, so cells
// made there later look the same (the way "the right edge of column U over the whole sheet" is kept).
void changeFormat(Worksheet& sheet, const CellRange& range, const std::function<void(CellFormat&)>& change);

void setNumberFormat(Worksheet& sheet, const CellRange& range, const QString& numberFormat);

// Font attributes to change; attributes left empty stay as they are
// (FontChange{.name = u"Arial Cyr"_s, .points = 8}).
struct FontChange {
    std::optional<QString> name = std::nullopt;
    std::optional<double> points = std::nullopt;
    std::optional<bool> bold = std::nullopt;
    std::optional<bool> italic = std::nullopt;
    std::optional<Underline> underline = std::nullopt;
    std::optional<quint16> colorIndex = std::nullopt;
    std::optional<bool> strike = std::nullopt;
    std::optional<Escapement> escapement = std::nullopt;
    std::optional<bool> outline = std::nullopt;
    std::optional<bool> shadow = std::nullopt;

    // Applies the set attributes to a font.
    void applyTo(Font& font) const;
};

void setFont(Worksheet& sheet, const CellRange& range, const FontChange& change);
// Changes the font of `count` characters of a text cell from `firstChar` (0-based) on, making it
// rich text; other characters keep their font. Does nothing for a cell that holds no text.
void setFontOfCharacters(Worksheet& sheet, int row, int col, int firstChar, int count,
                         const FontChange& change);

void setHorizontalAlignment(Worksheet& sheet, const CellRange& range, HAlign align);
void setVerticalAlignment(Worksheet& sheet, const CellRange& range, VAlign align);
void setWrap(Worksheet& sheet, const CellRange& range, bool wrap);
// Rotation in XF terms: 0-90 counter-clockwise degrees, 91-180 clockwise, kRotationStacked.
void setRotation(Worksheet& sheet, const CellRange& range, quint8 rotation);
void setIndent(Worksheet& sheet, const CellRange& range, quint8 level);
void setShrinkToFit(Worksheet& sheet, const CellRange& range, bool shrink);

// The edges of a range a border is drawn along, as a spreadsheet names them.
enum class BorderEdge {
    Left,
    Top,
    Right,
    Bottom,
    InsideVertical,
    InsideHorizontal,
    DiagonalDown,
    DiagonalUp
};

// Draws a line along one edge of the range (the right edge of the range is the right border of its
// last column's cells). BorderStyle::None removes it.
void setBorder(Worksheet& sheet, const CellRange& range, BorderEdge edge, BorderStyle style,
               quint8 color = kAutomaticColor);

// Merges the range into one area: areas it touches are unmerged first, and only the top-left
// cell keeps its value (the others are emptied, their formats stay). A single cell just unmerges.
void merge(Worksheet& sheet, const CellRange& range);
// Unmerges every area that intersects the range.
void unmerge(Worksheet& sheet, const CellRange& range);

// Column width in characters (as the user sees it) of columns first..last.
void setColumnWidth(Worksheet& sheet, int firstCol, int lastCol, double characters);
// Row height in points of rows first..last.
void setRowHeight(Worksheet& sheet, int firstRow, int lastRow, double points);

// Freezes the panes so that the rows above and the columns left of `topLeft` (M7) stay in view.
void freezePanes(Worksheet& sheet, CellRef topLeft);
void unfreezePanes(Worksheet& sheet);

// Selects a range with `active` as the active cell (the active pane's selection).
void select(Worksheet& sheet, const CellRange& range, CellRef active);
// The selected ranges and active cell of the active pane (A1 when nothing was selected).
CellRange selectedRange(const Worksheet& sheet);
CellRef activeCell(const Worksheet& sheet);

} // namespace skyledger::xls
