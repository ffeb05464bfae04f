#pragma once

#include "workbook/model/CellAddress.h"
#include "workbook/model/CellValue.h"

#include <QByteArray>

#include <optional>

namespace skyledger::xls {

class Worksheet;
class Workbook;

// Computes formula tokens written in `at` of `sheet`; nullopt when the formula uses a token or
// function the evaluator does not know, in which case the cached result is left as it was.
// SUM adds numbers and ignores texts, booleans and empty cells of references; errors propagate.
std::optional<CellValue> evaluateFormula(const Worksheet& sheet, const QByteArray& tokens, CellRef at);

// Refreshes the cached result of every formula of the sheet that can be evaluated (formulas they
// refer to first); others keep theirs. Returns how many were computed.
int recalculate(Worksheet& sheet);
// The same for every sheet of the workbook.
int recalculate(Workbook& book);

} // namespace skyledger::xls
