#pragma once

#include "base/Result.h"

#include <QString>

#include <vector>

class QPagedPaintDevice;

namespace skyledger::xls {
class Worksheet;
}

namespace skyledger {

// A strip of a printed page: rows `firstRow`-`lastRow` (0-based) of a sheet. A band marked
// keepWithNext goes onto the page of the band after it; the first `ruledRows` rows are ruled.
struct PrintBand {
    const xls::Worksheet* sheet = nullptr;
    int firstRow = 0;
    int lastRow = 0;
    bool keepWithNext = false;
    int ruledRows = 0;
};

// A document of many pages cut from sheets: on every page the header line, the title rows, as
// many bands as fit (never one cut in two), and "Стр. N из M" at the foot. Every sheet's columns
// `firstCol`-`lastCol` are scaled to the page's width.
struct PagedSheetDocument {
    QString title;  // the document's name (print queue, PDF title)
    QString header; // the line on top of every page
    const xls::Worksheet* titleSheet = nullptr;
    int titleFirstRow = 0;
    int titleLastRow = -1; // none when before titleFirstRow
    int firstCol = 0;
    int lastCol = 0;
    std::vector<PrintBand> bands;
};

// The margins of every printed page, in millimetres (printers clip closer to the edge).
inline constexpr double kPrintMarginMm = 10.0;

// The width of the thin lines printing rules rows with, in pixels at 100 %: a fine line on paper.
inline constexpr double kPrintRuleWidth = 0.5;

// The bands of one page: [firstBand, endBand).
struct PageSpan {
    int firstBand = 0;
    int endBand = 0;
};

// Cuts bands of the given heights into pages of `available` height: a band marked keepWithNext
// starts the page of the band after it; a run of kept bands taller than a page is cut between
// bands where it must; a band taller than a page gets a page of its own.
std::vector<PageSpan> paginateBands(const std::vector<double>& heights, const std::vector<bool>& keepWithNext,
                                    double available);

// "Стр. N из M".
QString pageFooterText(int page, int pageCount);

// Paints the document onto the device's pages (its page size and orientation as the caller set
// them; margins of at least kPrintMarginMm); the number of pages painted.
Result<int> printPagedDocument(const PagedSheetDocument& document, QPagedPaintDevice& device);

// The same into a new PDF file of landscape A4 pages. Needs a QGuiApplication (fonts come with it).
Result<int> writePagedDocumentToPdf(const PagedSheetDocument& document, const QString& pdfPath);

// Gives the device margins of at least kPrintMarginMm on every side (wider where it has them).
void keepPrintMargins(QPagedPaintDevice& device);

} // namespace skyledger
