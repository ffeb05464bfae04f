#pragma once

#include "workbook/model/CellValue.h"

#include <QString>
#include <QStringView>

namespace skyledger::xls {

// The text a cell shows for `value` under a number format, as the viewer, printing and the CLI
// show it: General (up to 10 significant digits, integers without a point), digit patterns ("0",
// "0.0", "0.00", "#,##0", "0%"), dates ("d", "dd", "dd.mm.yy", "dd.mm.yyyy", "mm.yy", ...), times and
// durations ("h:mm", "[h]:mm", "[h]:mm:ss"), text "@" and sections separated by ";". A format it
// does not understand shows the value as General. Texts, booleans and errors show as themselves.
QString formatValue(const CellValue& value, QStringView numberFormat, bool date1904 = false);

// The General rendering of a number: "38254", "1.5", "0.333333333", "1.23457E+11".
QString generalNumberText(double value);

// Whether a number format shows dates or times (so that a value under it is a serial day).
bool isDateTimeFormat(QStringView numberFormat);

} // namespace skyledger::xls
