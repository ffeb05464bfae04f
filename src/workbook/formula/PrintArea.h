#pragma once

#include "workbook/model/CellAddress.h"
#include "workbook/model/Workbook.h"

#include <optional>

namespace skyledger::xls {

// Sets (or replaces) the print area of a sheet: the built-in name Print_Area with a 3-d area.
void setPrintArea(Workbook& book, int sheetIndex, const CellRange& area);
// The print area of a sheet, when it has one that is a single area.
std::optional<CellRange> printArea(const Workbook& book, int sheetIndex);

// Sets (or replaces) the rows printed on top of every page of a sheet: the built-in name
// Print_Titles with a 3-d area of whole rows.
void setPrintTitleRows(Workbook& book, int sheetIndex, int firstRow, int lastRow);
// Whether the sheet has a built-in name of that kind (builtin_name::PrintArea, PrintTitles).
bool hasBuiltinName(const Workbook& book, int sheetIndex, quint8 builtin);

} // namespace skyledger::xls
