#pragma once

#include <QByteArray>

#include <vector>

namespace skyledger::xls {

class Workbook;
class Worksheet;

// A fingerprint of everything a sheet holds that a file of it keeps: cells with their values,
// texts, formulas and formats, rows and columns, merged areas, conditional formats, panes,
// selections, view settings and the records passed through. Two states of a sheet with the same
// fingerprint are the same sheet; it is for telling whether a run changed a workbook at all.
QByteArray sheetStateHash(const Worksheet& sheet);

// The same for a workbook: its own settings and tables (active sheet, window, formats, fonts,
// styles, names, palette, records), the settings and view of every sheet, and the contents of the
// sheets listed, by index (a run that reads a big sheet and writes small ones need not hash it).
QByteArray workbookStateHash(const Workbook& book, const std::vector<int>& sheetsWithContents);

} // namespace skyledger::xls
