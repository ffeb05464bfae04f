/*
 * Turns a print plan into the page description the sheet printer takes, copying the plan's bands
 * in their order.
 */
#include "summaries/print/LogbookPrinting.h"

#include "logbook/LogbookGrid.h"

namespace skyledger {

PagedSheetDocument logbookDocument(const LogbookPrintPlan& plan, const QString& header) {
    PagedSheetDocument doc;
    doc.title = logbookDocumentTitle();
    doc.header = header;
    doc.titleSheet = plan.flights;
    doc.titleFirstRow = 0;
    // Rows count from 0, so the last heading row is one less than their number.
    doc.titleLastRow = kHeaderRows - 1;
    doc.firstCol = 0;
    doc.lastCol = kLastLogbookColumn;
    doc.bands.reserve(plan.bands.size());
    for (const LogbookPrintBand& b : plan.bands)
        doc.bands.push_back(PrintBand{b.sheet, b.firstRow, b.lastRow, b.keepWithNext, b.ruledRows});
    return doc;
}

} // namespace skyledger
