/*
 * Evaluation gives nullopt for every formula, so callers must cope with an operand that has no
 * value; recalculation changes no cell and totals 0.
 */
#include "host/workbook/FormulaEvaluator.h"

#include "host/workbook/Workbook.h"

namespace skyledger::xls {

std::optional<CellValue> evaluateFormula(const Worksheet&, const QByteArray&, CellRef) {
    return std::nullopt;
}

int recalculate(Worksheet&) {
    return 0;
}

int recalculate(Workbook& book) {
    int n = 0;
    for (int i = 0; i < book.sheetCount(); ++i)
        n += recalculate(book.sheet(i));
    return n;
}

} // namespace skyledger::xls
