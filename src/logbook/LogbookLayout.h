#pragma once

#include "base/VbValue.h"
#include "workbook/model/CellFormat.h"

#include <QString>

namespace skyledger {

class Progress;
namespace xls {
class Worksheet;
}

// The font of every header caption and record cell of the logbook: "Arial Cyr", 8 points, regular.
xls::Font logbookFont();

// The width of column `col` (A = 0 to U = 20) of every sheet of a new logbook, in characters.
double logbookColumnWidth(int col);

// Lays out one sheet of a new logbook: column widths, row heights, the header block of rows 1-6,
// the thick lower edge of the header and right edge of column U, and the panes frozen at M7; with
// sheetNumber 1 (Лист1) also the two empty record blocks of rows 7-8 and 9-10. Advances
// progressStep by one per step (12 for the header, 12 more on Лист1) and shows each value.
void formatLogbookSheet(xls::Worksheet& sheet, int sheetNumber, Int16& progressStep, Progress& progress);

} // namespace skyledger
