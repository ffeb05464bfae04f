/*
 * Writes typed text, dates and formulas into cells and reads back what a cell shows or its
 * formula. Typed text either goes to the formula compiler or is parsed into a value that may bring
 * a number format along. Such a format replaces only General, so a format already chosen for the
 * cell stays.
 */
#include "workbook/edit/CellEditing.h"

#include "base/DateText.h"
#include "workbook/edit/SheetFormatting.h"
#include "workbook/edit/TypedInput.h"
#include "workbook/format/NumberFormatter.h"
#include "workbook/formula/FormulaEvaluator.h"
#include "workbook/model/Worksheet.h"

using namespace Qt::StringLiterals;

namespace skyledger::xls {

namespace {
bool isGeneral(const QString& format) {
    return format.compare(u"General"_s, Qt::CaseInsensitive) == 0;
}
} // namespace

Status setFormulaText(Worksheet& sheet, int row, int col, QStringView text, FormulaNotation notation) {
    auto tokens = compileFormula(text, {row, col}, notation);
    // Returning before the sheet is touched is what keeps the old content when the text does not
    // compile.
    if (!tokens) return tokens.error();
    Formula f;
    f.tokens = std::move(tokens).value();
    // A failed evaluation is no error: the formula is stored anyway, with the cached result it was
    // constructed with.
    if (auto v = evaluateFormula(sheet, f.tokens, {row, col})) f.cached = *v;
    sheet.setFormula(row, col, std::move(f));
    return {};
}

Status enterText(Worksheet& sheet, int row, int col, const QString& text) {
    const CellFormat& format = sheet.format(row, col);
    const bool cellIsText = format.numberFormat == u"@"_s;
    // A lone "=" is treated as ordinary input, and in a cell formatted "@" even "=A1" is not
    // compiled.
    if (!cellIsText && text.startsWith(u'=') && text.size() > 1) return setFormulaText(sheet, row, col, text);
    TypedValue typed = parseTypedInput(text, cellIsText, sheet.date1904());
    sheet.setValue(row, col, typed.value);
    if (!typed.numberFormat.isEmpty() && isGeneral(format.numberFormat))
        setNumberFormat(sheet, CellRange(row, col), typed.numberFormat);
    return {};
}

void setDate(Worksheet& sheet, int row, int col, const QDate& date) {
    sheet.setNumber(row, col, dateToSerial(date, sheet.date1904()));
    if (isGeneral(sheet.format(row, col).numberFormat))
        setNumberFormat(sheet, CellRange(row, col), u"dd.mm.yyyy"_s);
}

QString displayText(const Worksheet& sheet, int row, int col) {
    return formatValue(sheet.value(row, col), sheet.format(row, col).numberFormat, sheet.date1904());
}

QString formulaText(const Worksheet& sheet, int row, int col) {
    const Formula* f = sheet.formula(row, col);
    if (!f) return {};
    return decompileFormula(f->tokens, {row, col}).value_or(QString());
}

} // namespace skyledger::xls
