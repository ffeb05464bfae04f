#pragma once

#include <cstddef>
#include <vector>

namespace skyledger::xls {
class Worksheet;
}

namespace skyledger {

// Where the columns and rows of a sheet lie at 100 %, in screen pixels (96 per inch): a column of
// w characters is round(w * 7) + 5 pixels wide, a row of h points is h * 4/3 pixels high, hidden
// ones take no room. The viewer and printing place cells by it.
class SheetGeometry {
public:
    explicit SheetGeometry(const xls::Worksheet& sheet);

    // Left edge of a column and top edge of a row, from the sheet's top-left corner; column 256
    // and row 65536 give the far edges.
    double columnX(int col) const { return colX_[static_cast<std::size_t>(clampCol(col))]; }
    double rowY(int row) const { return rowY_[static_cast<std::size_t>(clampRow(row))]; }
    double columnWidth(int col) const { return columnX(col + 1) - columnX(col); }
    double rowHeight(int row) const { return rowY(row + 1) - rowY(row); }
    // The column or row at a distance from the sheet's corner (the last one beyond the far edge).
    int columnAt(double x) const;
    int rowAt(double y) const;

    // Pixels of a row height given in points.
    static double pointsToPixels(double points) { return points * 96.0 / 72.0; }

private:
    static int clampCol(int col);
    static int clampRow(int row);

    std::vector<double> colX_; // 257 edges
    std::vector<double> rowY_; // 65537 edges
};

} // namespace skyledger
