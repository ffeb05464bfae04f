#pragma once

#include "workbook/model/CellAddress.h"

#include <QString>

namespace skyledger {

class Progress;
namespace xls {
class Worksheet;
}

// Moves the ten breakdown rows from below the selected flights on the selection sheet to A7:U16 of
// the totals sheet in 8 points, empties the selection sheet, sets the totals sheet's number formats
// and the conditional formats that hide zeros, and writes row 17: the label in E and the day plus
// night totals "=SUM(R[-6]C,R[-1]C)" in F-J, O and Q-S, with their results computed.
// `selectedRows` is 2 × the number of selected flights.
void buildTotalsBlock(xls::Worksheet& selection, xls::Worksheet& totals, int selectedRows,
                      const QString& totalsLabel, Progress& progress);

// The cells a totals page shows: the headings and the eleven totals rows.
inline xls::CellRange totalsPrintRange() {
    return xls::CellRange(0, 0, 16, 20);
}
// The totals rows, which the printed page rules like a paper book's.
inline xls::CellRange totalsRuledRange() {
    return xls::CellRange(6, 0, 16, 20);
}
// The title of a printed or PDF totals page.
inline QString totalsDocumentTitle() {
    return QStringLiteral("Итоги");
}

// The title of the printing messages, and what the pilot is told once the totals went to a PDF file.
inline QString totalsPrintTitle() {
    return QStringLiteral("Распечатка");
}
QString totalsPdfSavedText(const QString& pdfPath);

// Removes every cell of the selection sheet below its header (rows 7 on).
void emptySelectionSheet(xls::Worksheet& selection);

} // namespace skyledger
