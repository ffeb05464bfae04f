/*
 * Fills in print settings for the flight and totals sheets, each looked up by name and skipped
 * when absent. The page setup and the print titles or print area are tested separately, so a sheet
 * that has one of them still gets the other.
 */
#include "logbook/LogbookPageSetup.h"

#include "logbook/LogbookGrid.h"
#include "workbook/biff/XlsPageSetup.h"
#include "workbook/formula/PrintArea.h"
#include "workbook/model/Workbook.h"

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {

xls::PageSetup logbookPages() {
    xls::PageSetup setup;
    setup.header = u"&L&F"_s;
    setup.footer = u"&CСтр. &P из &N"_s;
    return setup;
}

} // namespace

void giveLogbookPageSetup(xls::Workbook& book) {
    const int flights = book.sheetIndex(kFlightSheet);
    if (flights >= 0) {
        xls::Worksheet& sheet = book.sheet(flights);
        if (!xls::hasOwnPageSetup(sheet)) sheet.pageSetup = logbookPages();
        if (!xls::hasBuiltinName(book, flights, xls::builtin_name::PrintTitles))
            xls::setPrintTitleRows(book, flights, 0, kHeaderRows - 1);
    }
    const int totals = book.sheetIndex(kTotalsSheet);
    if (totals >= 0) {
        xls::Worksheet& sheet = book.sheet(totals);
        if (!xls::hasOwnPageSetup(sheet)) {
            xls::PageSetup setup = logbookPages();
            setup.fitHeight = 1;
            sheet.pageSetup = setup;
        }
        // Rows and columns are 0-based and the last ones are included: 6 + 10 = 16 is the sheet's
        // row 17 and column 20 is U.
        if (!xls::hasBuiltinName(book, totals, xls::builtin_name::PrintArea))
            xls::setPrintArea(book, totals, xls::CellRange(0, 0, kFirstEntryRow + 10, kLastLogbookColumn));
    }
}

} // namespace skyledger
