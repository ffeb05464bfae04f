/*
 * Turns a cell value into display text by its kind alone; the format string has no influence.
 */
#include "host/workbook/NumberFormatter.h"

namespace skyledger::xls {

QString generalNumberText(double value) {
    // Ten significant digits without trailing zeros: 0.1 + 0.2 gives 0.3, and 12345678901 gives
    // 1.23456789e+10.
    return QString::number(value, 'g', 10);
}

QString formatValue(const CellValue& value, QStringView, bool) {
    switch (value.kind) {
    case ValueKind::Empty:
        return {};
    case ValueKind::Number:
        return generalNumberText(value.number);
    case ValueKind::Text:
        return value.text;
    case ValueKind::Boolean:
        return value.boolean() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case ValueKind::Error:
        return errorText(value.error());
    }
    return {};
}

bool isDateTimeFormat(QStringView) {
    return false;
}

} // namespace skyledger::xls
