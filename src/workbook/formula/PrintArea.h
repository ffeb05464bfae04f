#pragma once

#include "workbook/model/CellAddress.h"
#include "workbook/model/Workbook.h"

#include <optional>

namespace skyledger::xls {

// Sets (or replaces) the print area of a sheet: the built-in name Print_Area with a 3-d area.
void setPrintArea(Workbook& book, int sheetIndex, const CellRange& area);
// The print area of a sheet, when it has one that is a single area.
std::optional<CellRange> printArea(const Workbook& book, int sheetIndex);

} // namespace skyledger::xls
