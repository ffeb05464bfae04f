#pragma once

#include "base/Result.h"
#include "workbook/model/CellAddress.h"
#include "workbook/model/Worksheet.h"

#include <QStringView>

#include <optional>

namespace skyledger::xls {

// A "cell value <op> formula" rule with a font colour and strikethrough override; the formula
// text ("0") is compiled relative to `origin`, the top-left cell of the range it will format.
Result<ConditionalRule> cellValueRule(ConditionOperator op, QStringView formula1, CellRef origin,
                                      std::optional<quint16> fontColor, std::optional<bool> fontStrike);

// Removes conditional formatting from the cells of `range`: conditional formats covering only
// those cells disappear, others shrink to the cells outside the range.
void deleteConditionalFormats(Worksheet& sheet, const CellRange& range);

// Adds a conditional format with one rule on `range`.
void addConditionalFormat(Worksheet& sheet, const CellRange& range, ConditionalRule rule);

// Deletes the range's conditional formats, then adds the rule: after F7:F17 and then F7:J17 one
// rule remains, on F7:J17.
void replaceConditionalFormat(Worksheet& sheet, const CellRange& range, ConditionalRule rule);

// The conditional rules that apply to a cell, in order (the viewer shows the first that matches).
std::vector<const ConditionalRule*> conditionalRulesAt(const Worksheet& sheet, int row, int col);

// The first rule of the cell whose condition holds for the cell's current value, or nullptr.
// An empty cell counts as 0 (so "cell value = 0" also hides empty totals); rules whose formula
// cannot be evaluated never match.
const ConditionalRule* matchingConditionalRule(const Worksheet& sheet, int row, int col);

// The font a cell is drawn and printed with: its format's font, with the colour and strikethrough
// of a matching conditional rule.
Font displayFont(const Worksheet& sheet, int row, int col);

} // namespace skyledger::xls
