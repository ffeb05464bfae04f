#pragma once

#include "base/Result.h"

#include <QString>

namespace skyledger::xls {
class Worksheet;
}

namespace skyledger {

// The text the viewer's cell editor starts with: a formula as "=SUM(...)", a date as dd.mm.yyyy, a
// duration or time as h:mm, another number in full precision, a text as itself. A cell inside a
// merged area shows the area's top-left cell, which holds the area's value.
QString cellEditText(const xls::Worksheet& sheet, int row, int col);

// Commits what the pilot typed into a cell as typed input (a duration "1:05", a grade "5", a date,
// a text); an empty text empties the cell. An edit inside a merged area goes to its top-left cell.
Status commitCellText(xls::Worksheet& sheet, int row, int col, const QString& text);

} // namespace skyledger
