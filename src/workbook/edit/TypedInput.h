#pragma once

#include "workbook/model/CellValue.h"

#include <QString>

namespace skyledger::xls {

// What a text typed into a cell becomes: a number, a duration or time ("1:05" is 65 minutes,
// kept as 65/1440 of a day; "1:75" is 135 minutes), a date ("24.09.04", "24.09.2004" as a serial
// day), a percentage ("5%"), TRUE/FALSE, or else the text itself. `numberFormat` is the number
// format to give the cell when its format is General (empty: leave the format alone).
struct TypedValue {
    CellValue value;
    QString numberFormat;
};

// Interprets typed input as the spreadsheet does; `cellIsText` (format "@") keeps every text as text.
TypedValue parseTypedInput(const QString& text, bool cellIsText, bool date1904 = false);

} // namespace skyledger::xls
