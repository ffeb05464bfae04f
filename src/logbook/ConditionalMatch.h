#pragma once

#include "host/workbook/Worksheet.h"

namespace skyledger {

// The first conditional rule whose condition the cell's value meets ("cell value = 0" on a zero
// total), or nullptr: the rule whose font colour and strikethrough the cell is shown with.
// A rule whose operand cannot be computed never applies.
const xls::ConditionalRule* matchingConditionalRule(const xls::Worksheet& sheet, int row, int col);

} // namespace skyledger
