/*
 * Adds up column widths and row heights into arrays of edge positions once, in the constructor. A
 * position is then one array read, and the search for a column or row at a distance is a binary
 * search over the same edges.
 */
#include "workbook/render/SheetGeometry.h"

#include "workbook/model/Worksheet.h"

#include <algorithm>

namespace skyledger {

SheetGeometry::SheetGeometry(const xls::Worksheet& sheet) {
    colX_.resize(xls::kMaxColumns + 1);
    for (int c = 0; c < xls::kMaxColumns; ++c) {
        const bool hidden = sheet.columnInfo(c).present && sheet.columnInfo(c).hidden;
        const double w = hidden ? 0 : xls::columnWidthPixels(sheet.columnWidthUnits(c));
        colX_[static_cast<size_t>(c) + 1] = colX_[static_cast<size_t>(c)] + w;
    }
    rowY_.resize(xls::kMaxRows + 1);
    const double defaultHeight = pointsToPixels(sheet.defaultRowHeightTwips / 20.0);
    for (int r = 0; r < xls::kMaxRows; ++r) {
        double h = defaultHeight;
        // A row without its own record keeps the default height.
        if (const xls::RowInfo* info = sheet.rowInfo(r))
            h = info->hidden ? 0 : pointsToPixels(info->heightPoints(sheet.defaultRowHeightTwips));
        rowY_[static_cast<size_t>(r) + 1] = rowY_[static_cast<size_t>(r)] + h;
    }
}

int SheetGeometry::clampCol(int col) {
    return std::clamp(col, 0, xls::kMaxColumns);
}

int SheetGeometry::clampRow(int row) {
    return std::clamp(row, 0, xls::kMaxRows);
}

int SheetGeometry::columnAt(double x) const {
    // upper_bound finds the first edge beyond x, and the column starts one before it. With edges
    // 0, 50, 50, 80 an x of 50 gives column 2, passing over the hidden column 1.
    const auto it = std::upper_bound(colX_.begin(), colX_.end(), x);
    return std::clamp(static_cast<int>(it - colX_.begin()) - 1, 0, xls::kMaxColumns - 1);
}

int SheetGeometry::rowAt(double y) const {
    const auto it = std::upper_bound(rowY_.begin(), rowY_.end(), y);
    return std::clamp(static_cast<int>(it - rowY_.begin()) - 1, 0, xls::kMaxRows - 1);
}

} // namespace skyledger
