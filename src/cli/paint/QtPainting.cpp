#include "cli/paint/QtPainting.h"

#include "cli/CliPainting.h"
#include "summaries/TotalsBlock.h"
#include "summaries/chart/HoursChart.h"
#include "summaries/print/LogbookPrinting.h"
#include "workbook/render/SheetPrinting.h"

#include <QGuiApplication>

namespace skyledger::cli {

namespace {

// The font of the picture: the platform's own, at a size that reads on a 1280-pixel picture and on
// a landscape A4 page alike.
QFont chartFont() {
    QFont font = QGuiApplication::font();
    font.setPointSizeF(11);
    return font;
}

} // namespace

void installQtPainting() {
    CliPainting& hooks = cliPainting();
    hooks.writeRangeToPdf = [](const xls::Worksheet& sheet, const xls::CellRange& range,
                               const QString& pdfPath, const QString& title) {
        // The hook prints the totals page, whose totals rows are ruled.
        return writeRangeToPdf(sheet, range, pdfPath, title, totalsRuledRange());
    };
    hooks.writeLogbookPdf = [](const LogbookPrintPlan& plan, const QString& header, const QString& pdfPath) {
        return writePagedDocumentToPdf(logbookDocument(plan, header), pdfPath);
    };
    hooks.writeHoursChart = [](const YearHours& hours, const QDate& today, const QString& path) {
        return writeHoursChart(hoursChartModel(hours, today), path, chartFont());
    };
}

} // namespace skyledger::cli
