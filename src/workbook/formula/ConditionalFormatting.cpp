/*
 * Keeps a worksheet's conditional formats and works out which rule, if any, changes how a cell
 * looks. The editing functions cut a range out of the stored formats or append a new one, sharing
 * sheet.conditionalFormats as their only state. For display, the rules covering a cell are
 * gathered in stored order, tested one by one by evaluating their formulas at that cell, and the
 * first that holds overrides the font. No outcome is stored, so a lookup follows the cell values
 * of the moment.
 */
#include "workbook/formula/ConditionalFormatting.h"

#include "workbook/formula/FormulaEvaluator.h"
#include "workbook/formula/FormulaTokens.h"

#include <algorithm>

namespace skyledger::xls {

namespace {

// The parts of `a` outside `b`, as at most four rectangles (above, below, left, right).
std::vector<CellRange> subtract(const CellRange& a, const CellRange& b) {
    if (!a.intersects(b)) return {a};
    std::vector<CellRange> parts;
    // The parts above and below take the full width of `a`, those left and right only the shared
    // rows, so no two overlap: A1:C3 without B2 gives A1:C1, A3:C3, A2 and C2. When `b` covers
    // `a`, the result is empty.
    if (a.firstRow < b.firstRow) parts.emplace_back(a.firstRow, a.firstCol, b.firstRow - 1, a.lastCol);
    if (a.lastRow > b.lastRow) parts.emplace_back(b.lastRow + 1, a.firstCol, a.lastRow, a.lastCol);
    const int top = std::max(a.firstRow, b.firstRow);
    const int bottom = std::min(a.lastRow, b.lastRow);
    if (a.firstCol < b.firstCol) parts.emplace_back(top, a.firstCol, bottom, b.firstCol - 1);
    if (a.lastCol > b.lastCol) parts.emplace_back(top, b.lastCol + 1, bottom, a.lastCol);
    return parts;
}

} // namespace

Result<ConditionalRule> cellValueRule(ConditionOperator op, QStringView formula1, CellRef origin,
                                      std::optional<quint16> fontColor, std::optional<bool> fontStrike) {
    auto tokens = compileFormula(formula1, origin);
    if (!tokens) return tokens.error();
    ConditionalRule rule;
    rule.kind = ConditionKind::CellValue;
    rule.op = op;
    rule.formula1 = tokens.value();
    rule.fontColor = fontColor;
    rule.fontStrike = fontStrike;
    return rule;
}

void deleteConditionalFormats(Worksheet& sheet, const CellRange& range) {
    if (!range.isValid()) return;
    auto& formats = sheet.conditionalFormats;
    for (ConditionalFormat& cf : formats) {
        std::vector<CellRange> remaining;
        for (const CellRange& r : cf.ranges)
            for (const CellRange& part : subtract(r, range))
                remaining.push_back(part);
        cf.ranges = std::move(remaining);
    }
    // A format without ranges can cover no cell, and leaving it in the list would defeat the quick
    // exit in displayFont(), which tests for an empty list.
    formats.erase(std::remove_if(formats.begin(), formats.end(),
                                 [](const ConditionalFormat& cf) { return cf.ranges.empty(); }),
                  formats.end());
}

void addConditionalFormat(Worksheet& sheet, const CellRange& range, ConditionalRule rule) {
    if (!range.isValid()) return;
    ConditionalFormat cf;
    cf.ranges.push_back(range);
    cf.rules.push_back(std::move(rule));
    sheet.conditionalFormats.push_back(std::move(cf));
}

void replaceConditionalFormat(Worksheet& sheet, const CellRange& range, ConditionalRule rule) {
    // The deletion has to come first: new formats go to the end of the list and the first match
    // wins, so an older rule on these cells would keep precedence.
    deleteConditionalFormats(sheet, range);
    addConditionalFormat(sheet, range, std::move(rule));
}

std::vector<const ConditionalRule*> conditionalRulesAt(const Worksheet& sheet, int row, int col) {
    // The pointers lead into the sheet's own formats, so they must not be kept past a change to
    // those formats.
    std::vector<const ConditionalRule*> rules;
    for (const ConditionalFormat& cf : sheet.conditionalFormats) {
        const bool covers = std::any_of(cf.ranges.begin(), cf.ranges.end(),
                                        [&](const CellRange& r) { return r.contains(row, col); });
        if (!covers) continue;
        for (const ConditionalRule& rule : cf.rules)
            rules.push_back(&rule);
    }
    return rules;
}

namespace {

// -1, 0 or 1 when the two values can be ordered; nullopt for an error or values of different kinds.
std::optional<int> compareValues(CellValue a, CellValue b) {
    if (a.isError() || b.isError()) return std::nullopt;
    // An empty side takes the kind of the other: empty text against a text, otherwise 0. Two empty
    // values therefore compare as equal numbers.
    if (a.isEmpty()) a = b.isText() ? CellValue::fromText({}) : CellValue::fromNumber(0);
    if (b.isEmpty()) b = a.isText() ? CellValue::fromText({}) : CellValue::fromNumber(0);
    if (a.isText() != b.isText()) return std::nullopt;
    if (a.isText()) {
        const int c = a.text.compare(b.text, Qt::CaseInsensitive);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    return a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
}

bool ruleHolds(const Worksheet& sheet, const ConditionalRule& rule, int row, int col) {
    if (rule.formula1.isEmpty()) return false;
    // Evaluating at the cell itself, not at the corner of the range, makes the rule's relative
    // references move along with the cell.
    const auto first = evaluateFormula(sheet, rule.formula1, {row, col});
    if (!first) return false;
    if (rule.kind == ConditionKind::Formula)
        return first->isBoolean() || first->isNumber() ? first->number != 0 : false;
    const CellValue value = sheet.value(row, col);
    const auto c1 = compareValues(value, *first);
    // Values that cannot be ordered, such as a text against 0, still count as different, so
    // NotEqual holds and the other operators fail.
    if (!c1) return rule.op == ConditionOperator::NotEqual;
    switch (rule.op) {
    case ConditionOperator::Equal:
        return *c1 == 0;
    case ConditionOperator::NotEqual:
        return *c1 != 0;
    case ConditionOperator::Greater:
        return *c1 > 0;
    case ConditionOperator::Less:
        return *c1 < 0;
    case ConditionOperator::GreaterOrEqual:
        return *c1 >= 0;
    case ConditionOperator::LessOrEqual:
        return *c1 <= 0;
    case ConditionOperator::Between:
    case ConditionOperator::NotBetween: {
        const auto second = evaluateFormula(sheet, rule.formula2, {row, col});
        if (!second) return false;
        const auto c2 = compareValues(value, *second);
        if (!c2) return false;
        // Both bounds count as inside: for bounds 1 and 5, the value 5 gives c1 = 1 and c2 = 0, so
        // Between holds.
        const bool inside = *c1 >= 0 && *c2 <= 0;
        return rule.op == ConditionOperator::Between ? inside : !inside;
    }
    case ConditionOperator::None:
        return false;
    }
    return false;
}

} // namespace

const ConditionalRule* matchingConditionalRule(const Worksheet& sheet, int row, int col) {
    for (const ConditionalRule* rule : conditionalRulesAt(sheet, row, col))
        if (ruleHolds(sheet, *rule, row, col)) return rule;
    return nullptr;
}

Font displayFont(const Worksheet& sheet, int row, int col) {
    Font font = sheet.format(row, col).font;
    if (sheet.conditionalFormats.empty()) return font;
    if (const ConditionalRule* rule = matchingConditionalRule(sheet, row, col)) {
        // An unset override leaves the cell's own setting. A later matching rule does not fill the
        // gap, because the search has already ended.
        if (rule->fontColor) font.colorIndex = *rule->fontColor;
        if (rule->fontStrike) font.strike = *rule->fontStrike;
    }
    return font;
}

} // namespace skyledger::xls
