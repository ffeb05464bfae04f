/*
 * Typed input becomes a text value whatever it looks like, so 12 stays text.
 */
#include "host/workbook/TypedInput.h"

namespace skyledger::xls {

TypedValue parseTypedInput(const QString& text, bool, bool) {
    return {CellValue::fromText(text), {}};
}

} // namespace skyledger::xls
