#include "logbook/ConditionalMatch.h"

#include "host/workbook/ConditionalFormatting.h"
#include "host/workbook/FormulaEvaluator.h"

#include <optional>

namespace skyledger {

namespace {

using xls::CellValue;
using xls::ValueKind;

// Sorting rank of a value's kind as a spreadsheet compares them: numbers before texts before booleans.
int kindRank(const CellValue& v) {
    switch (v.kind) {
    case ValueKind::Empty:
    case ValueKind::Number:
        return 0;
    case ValueKind::Text:
        return 1;
    case ValueKind::Boolean:
        return 2;
    case ValueKind::Error:
        return 3;
    }
    return 3;
}

// -1, 0 or 1 as a is less than, equal to or greater than b; an empty cell counts as 0 against a
// number and as "" against a text. Nullopt when an error value takes part.
std::optional<int> compareValues(const CellValue& a, const CellValue& b) {
    if (a.isError() || b.isError()) return std::nullopt;
    if (a.isEmpty() && b.isText()) return compareValues(CellValue::fromText({}), b);
    if (b.isEmpty() && a.isText()) return compareValues(a, CellValue::fromText({}));
    const int ra = kindRank(a);
    const int rb = kindRank(b);
    if (ra != rb) return ra < rb ? -1 : 1;
    if (a.isText()) {
        const int c = a.text.compare(b.text, Qt::CaseInsensitive);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    return a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
}

bool meets(const xls::Worksheet& sheet, const xls::ConditionalRule& rule, int row, int col) {
    if (rule.kind != xls::ConditionKind::CellValue) return false; // formula rules are not interpreted
    const CellValue value = sheet.value(row, col);
    const auto operand1 = xls::evaluateFormula(sheet, rule.formula1, {row, col});
    if (!operand1) return false;
    const auto c1 = compareValues(value, *operand1);
    if (!c1) return false;
    using Op = xls::ConditionOperator;
    switch (rule.op) {
    case Op::Equal:
        return *c1 == 0;
    case Op::NotEqual:
        return *c1 != 0;
    case Op::Greater:
        return *c1 > 0;
    case Op::Less:
        return *c1 < 0;
    case Op::GreaterOrEqual:
        return *c1 >= 0;
    case Op::LessOrEqual:
        return *c1 <= 0;
    case Op::Between:
    case Op::NotBetween: {
        const auto operand2 = xls::evaluateFormula(sheet, rule.formula2, {row, col});
        if (!operand2) return false;
        const auto c2 = compareValues(value, *operand2);
        if (!c2) return false;
        const bool inside = *c1 >= 0 && *c2 <= 0;
        return rule.op == Op::Between ? inside : !inside;
    }
    case Op::None:
        return false;
    }
    return false;
}

} // namespace

const xls::ConditionalRule* matchingConditionalRule(const xls::Worksheet& sheet, int row, int col) {
    if (sheet.conditionalFormats.empty()) return nullptr;
    for (const xls::ConditionalRule* rule : xls::conditionalRulesAt(sheet, row, col))
        if (meets(sheet, *rule, row, col)) return rule;
    return nullptr;
}

} // namespace skyledger
