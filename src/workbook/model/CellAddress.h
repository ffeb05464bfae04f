#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace skyledger::xls {

// The grid of a BIFF8 worksheet: 65536 rows and 256 columns, addressed from 0.
inline constexpr int kMaxRows = 65536;
inline constexpr int kMaxColumns = 256;

// One cell position, 0-based (A1 is row 0, column 0).
struct CellRef {
    int row = 0;
    int col = 0;

    friend bool operator==(const CellRef&, const CellRef&) = default;
    bool isValid() const { return row >= 0 && row < kMaxRows && col >= 0 && col < kMaxColumns; }
};

// A rectangle of cells, both corners included; whole rows or columns span the full grid.
struct CellRange {
    int firstRow = 0;
    int firstCol = 0;
    int lastRow = -1;
    int lastCol = -1;

    constexpr CellRange() = default;
    constexpr CellRange(int row, int col) : firstRow(row), firstCol(col), lastRow(row), lastCol(col) {}
    constexpr CellRange(int r1, int c1, int r2, int c2)
        : firstRow(r1), firstCol(c1), lastRow(r2), lastCol(c2) {}
    constexpr CellRange(CellRef a, CellRef b) : CellRange(a.row, a.col, b.row, b.col) {}

    // Rows first..last over every column ("7:8" in A1 text).
    static constexpr CellRange wholeRows(int first, int last) { return {first, 0, last, kMaxColumns - 1}; }
    // Columns first..last over every row ("A:A" in A1 text).
    static constexpr CellRange wholeColumns(int first, int last) { return {0, first, kMaxRows - 1, last}; }

    friend bool operator==(const CellRange&, const CellRange&) = default;

    bool isValid() const {
        return firstRow >= 0 && firstCol >= 0 && firstRow <= lastRow && firstCol <= lastCol &&
               lastRow < kMaxRows && lastCol < kMaxColumns;
    }
    int rowCount() const { return lastRow - firstRow + 1; }
    int columnCount() const { return lastCol - firstCol + 1; }
    bool isSingleCell() const { return firstRow == lastRow && firstCol == lastCol; }
    bool spansAllColumns() const { return firstCol == 0 && lastCol == kMaxColumns - 1; }
    bool spansAllRows() const { return firstRow == 0 && lastRow == kMaxRows - 1; }
    CellRef topLeft() const { return {firstRow, firstCol}; }
    bool contains(int row, int col) const {
        return row >= firstRow && row <= lastRow && col >= firstCol && col <= lastCol;
    }
    bool contains(CellRef r) const { return contains(r.row, r.col); }
    bool contains(const CellRange& o) const {
        return o.firstRow >= firstRow && o.lastRow <= lastRow && o.firstCol >= firstCol &&
               o.lastCol <= lastCol;
    }
    bool intersects(const CellRange& o) const {
        return o.firstRow <= lastRow && o.lastRow >= firstRow && o.firstCol <= lastCol &&
               o.lastCol >= firstCol;
    }
    // The same shape moved by the given number of rows and columns.
    CellRange offset(int rows, int cols) const {
        return {firstRow + rows, firstCol + cols, lastRow + rows, lastCol + cols};
    }
};

// Column letters of a 0-based column: 0 -> "A", 25 -> "Z", 26 -> "AA".
QString columnLetters(int col);

// The 0-based column of letters such as "A" or "iv" (case ignored); nullopt when not a column.
std::optional<int> columnFromLetters(QStringView letters);

// A1 text of a cell: "M9", or "$M$9" when absolute.
QString cellAddress(int row, int col, bool absolute = false);
inline QString cellAddress(CellRef r, bool absolute = false) {
    return cellAddress(r.row, r.col, absolute);
}

// A1 text of a range: "G1:J1", a single cell as "M9", whole rows as "7:8", whole columns as "A:A".
QString rangeAddress(const CellRange& range, bool absolute = false);

// Reads a cell in A1 notation ("A1", "$M$9"); nullopt when the text is not one.
std::optional<CellRef> parseCellA1(QStringView text);

// Reads a range in A1 notation: "G1:J1", "$A$1:$U$17", "A:A", "B:D", "7:8", "12", "A1"; nullopt otherwise.
std::optional<CellRange> parseRangeA1(QStringView text);

// The range of an A1 text the program itself writes; a malformed text is a programming error
// (asserted) and gives an invalid range, on which every operation does nothing.
CellRange a1(QStringView text);

// R1C1 text of a cell relative to `origin`, as Excel writes it: "R[-6]C", "RC[2]", "R7C13" when absolute.
QString cellAddressR1C1(CellRef target, CellRef origin, bool rowAbsolute, bool colAbsolute);

// One R1C1 reference part read from text: R[-6]C, R7C13, RC, R[1]C[-2].
struct R1C1Ref {
    int row = 0; // absolute 0-based row, or the offset when rowRelative
    int col = 0;
    bool rowRelative = true;
    bool colRelative = true;

    // The cell it names when written in `origin`.
    CellRef resolve(CellRef origin) const {
        return {rowRelative ? origin.row + row : row, colRelative ? origin.col + col : col};
    }
};

// Reads an R1C1 reference ("R[-6]C", "R7C13", "RC[-1]"); nullopt when the text is not one.
std::optional<R1C1Ref> parseCellR1C1(QStringView text);

} // namespace skyledger::xls
