#pragma once

#include "base/Result.h"
#include "workbook/formula/FormulaTokens.h"
#include "workbook/model/CellAddress.h"

#include <QDate>
#include <QString>
#include <QStringView>

namespace skyledger::xls {

class Worksheet;

// Puts text into a cell as if typed: numbers, durations and dates become numbers (a General cell
// gets a fitting number format), a cell formatted "@" keeps the text, a text starting with "="
// is a formula. Fails, leaving the cell as it was, only for a formula that cannot be read.
Status enterText(Worksheet& sheet, int row, int col, const QString& text);

// Puts a date as its serial day; a General cell gets the format "dd.mm.yyyy".
void setDate(Worksheet& sheet, int row, int col, const QDate& date);

// Puts a formula (A1 or R1C1 text, relative to the cell) and computes its cached result when it can.
Status setFormulaText(Worksheet& sheet, int row, int col, QStringView text,
                      FormulaNotation notation = FormulaNotation::A1);

// The text the cell shows under its number format (a formula shows its cached result).
QString displayText(const Worksheet& sheet, int row, int col);

// The A1 formula text of a formula cell ("=SUM(F7:F9)"), or an empty text when the cell holds none
// or its tokens cannot be shown.
QString formulaText(const Worksheet& sheet, int row, int col);

} // namespace skyledger::xls
