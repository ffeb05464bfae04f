/*
 * Prints sheet rows, grouped in bands, over as many pages as they need, or writes the same pages
 * to a PDF. One pass measures the bands at the scale that fits the columns to the page's width,
 * paginateBands turns the heights into spans of band indexes, and a second pass paints each span
 * between a header line, title rows and a numbered footer. Both passes use one SheetPlacement, so
 * page breaks and paint positions rest on the same heights. Margins are settled before the page
 * rectangle is read, because scale and breaks follow from it.
 */
#include "workbook/render/PagedSheetPrinting.h"

#include "workbook/model/CellAddress.h"
#include "workbook/model/Worksheet.h"
#include "workbook/render/SheetGeometry.h"
#include "workbook/render/SheetRenderer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {

// The header and footer lines are set in this size (points).
constexpr double kMarginTextPoints = 8;

// The geometry of each sheet the document shows, made once, and the scale that fits its columns to
// the page's width.
class SheetPlacement {
public:
    SheetPlacement(const PagedSheetDocument& doc, double pageWidth) : doc_(doc), pageWidth_(pageWidth) {}

    // Built on the first request and kept under the sheet's address, so titles and bands cut from
    // one sheet share a geometry. Changes made to the sheet after that are not picked up.
    const SheetGeometry& geometry(const xls::Worksheet* sheet) {
        auto& slot = geometries_[sheet];
        if (!slot) slot = std::make_unique<SheetGeometry>(*sheet);
        return *slot;
    }
    // Device pixels per sheet pixel: columns 800 wide on a page 1600 wide give 2. Columns that
    // take no room, such as hidden ones, give 1.0 instead of a division by zero.
    double scale(const xls::Worksheet* sheet) {
        const SheetGeometry& geo = geometry(sheet);
        const double width = geo.columnX(doc_.lastCol + 1) - geo.columnX(doc_.firstCol);
        return width > 0 ? pageWidth_ / width : 1.0;
    }
    // Rows are scaled by the width's factor, which keeps the sheet's proportions. The result is 0
    // without a sheet or with lastRow before firstRow, so a document without titles reserves no
    // space for them.
    double height(const xls::Worksheet* sheet, int firstRow, int lastRow) {
        if (!sheet || lastRow < firstRow) return 0;
        const SheetGeometry& geo = geometry(sheet);
        return (geo.rowY(lastRow + 1) - geo.rowY(firstRow)) * scale(sheet);
    }
    // Paints rows of a sheet across the page at `top`; the height they took.
    double paint(QPainter& painter, const SheetRenderer& renderer, const xls::Worksheet* sheet, int firstRow,
                 int lastRow, int ruledRows, double top) {
        const xls::CellRange range(firstRow, doc_.firstCol, lastRow, doc_.lastCol);
        const double s = scale(sheet);
        const SheetGeometry& geo = geometry(sheet);
        renderer.paint(painter, *sheet, geo, range, QPointF(0, top), s, false);
        // Rules end with the band even when ruledRows reaches further: rows 10 to 11 with
        // ruledRows 3 are ruled to 11, not to 12.
        if (ruledRows > 0)
            renderer.paintRules(painter, *sheet, geo,
                                xls::CellRange(firstRow, doc_.firstCol,
                                               std::min(lastRow, firstRow + ruledRows - 1), doc_.lastCol),
                                QPointF(0, top), s, Qt::black, kPrintRuleWidth);
        return height(sheet, firstRow, lastRow);
    }

private:
    const PagedSheetDocument& doc_;
    double pageWidth_;
    std::map<const xls::Worksheet*, std::unique_ptr<SheetGeometry>> geometries_;
};

QFont marginFont() {
    QFont font;
    font.setFamilies({u"Arial"_s, u"Liberation Sans"_s, u"DejaVu Sans"_s});
    font.setPointSizeF(kMarginTextPoints);
    return font;
}

} // namespace

// Fills pages greedily, a kept group at a time. Heights 40, 30, 50 with the second band kept and
// 100 available: 40 fits, the group 30 + 50 would make 120, so the pages are [0, 1) and [1, 3).
std::vector<PageSpan> paginateBands(const std::vector<double>& heights, const std::vector<bool>& keepWithNext,
                                    double available) {
    const int n = static_cast<int>(heights.size());
    // A band past the end of keepWithNext counts as not kept, so that list may be the shorter one.
    const auto kept = [&](int i) { return i < static_cast<int>(keepWithNext.size()) && keepWithNext[i]; };
    std::vector<PageSpan> pages;
    int i = 0;
    while (i < n) {
        const int start = i;
        double used = 0;
        while (i < n) {
            // The band with the ones it is kept with.
            int end = i;
            double group = heights[static_cast<size_t>(i)];
            // The bound on end makes a keep mark on the last band harmless: there is no next band
            // to join.
            while (kept(end) && end + 1 < n)
                group += heights[static_cast<size_t>(++end)];
            if (used + group <= available) {
                used += group;
                i = end + 1;
                continue;
            }
            // Nothing is on the page yet, so used is 0 and a fresh page would not help. Taking at
            // least one band guarantees progress even when available is zero or negative. Kept
            // bands of 60, 60 and 20 with 100 available split into [0, 1) and [1, 3).
            if (i == start) {
                // Taller than a page: as many of its bands as fit, at least one.
                do {
                    used += heights[static_cast<size_t>(i)];
                    ++i;
                } while (i <= end && used + heights[static_cast<size_t>(i)] <= available);
            }
            break;
        }
        pages.push_back(PageSpan{start, i});
    }
    return pages;
}

QString pageFooterText(int page, int pageCount) {
    return u"Стр. %1 из %2"_s.arg(page).arg(pageCount);
}

void keepPrintMargins(QPagedPaintDevice& device) {
    // Read in millimetres to compare with kPrintMarginMm: a margin of 5 becomes 10, one of 15
    // stays.
    const QMarginsF now = device.pageLayout().margins(QPageLayout::Millimeter);
    device.setPageMargins(QMarginsF(std::max(now.left(), kPrintMarginMm), std::max(now.top(), kPrintMarginMm),
                                    std::max(now.right(), kPrintMarginMm),
                                    std::max(now.bottom(), kPrintMarginMm)),
                          QPageLayout::Millimeter);
}

Result<int> printPagedDocument(const PagedSheetDocument& doc, QPagedPaintDevice& device) {
    keepPrintMargins(device);
    // Only the size of this rectangle is used; drawing takes (0, 0) as the corner of the area
    // inside the margins.
    const QRectF page = device.pageLayout().paintRectPixels(device.logicalDpiX());
    QPainter painter;
    if (!painter.begin(&device)) return Error{u"Не удалось начать печать."_s, {}};
    const SheetRenderer renderer;
    SheetPlacement place(doc, page.width());

    const QFont font = marginFont();
    // Measured against the device, so the point size becomes a height in its own pixels, the unit
    // of the page rectangle.
    const double line = QFontMetricsF(font, &device).height();
    const double headerHeight = 1.6 * line;
    const double footerHeight = 1.6 * line;
    const double titlesHeight = place.height(doc.titleSheet, doc.titleFirstRow, doc.titleLastRow);
    const double available = page.height() - headerHeight - titlesHeight - footerHeight;

    // Both lists run parallel to doc.bands, which lets the page spans index the bands directly.
    std::vector<double> heights;
    std::vector<bool> kept;
    for (const PrintBand& b : doc.bands) {
        heights.push_back(place.height(b.sheet, b.firstRow, b.lastRow));
        kept.push_back(b.keepWithNext);
    }
    const std::vector<PageSpan> pages = paginateBands(heights, kept, available);
    // A document without bands still gets one page with its header, titles and footer; pages is
    // then empty, hence the check before the band loop.
    const int count = std::max<int>(1, static_cast<int>(pages.size()));
    for (int p = 0; p < count; ++p) {
        // Beginning the painter has already opened the first page, so a new one is requested from
        // the second on.
        if (p > 0 && !device.newPage()) {
            painter.end();
            return Error{u"Не удалось начать страницу %1."_s.arg(p + 1), {}};
        }
        painter.fillRect(QRectF(QPointF(0, 0), page.size()), Qt::white);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, 0, page.width(), line), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         doc.header);
        double y = headerHeight;
        if (doc.titleSheet)
            y += place.paint(painter, renderer, doc.titleSheet, doc.titleFirstRow, doc.titleLastRow,
                             doc.titleLastRow - doc.titleFirstRow + 1, y);
        if (p < static_cast<int>(pages.size()))
            for (int b = pages[static_cast<size_t>(p)].firstBand; b < pages[static_cast<size_t>(p)].endBand;
                 ++b) {
                const PrintBand& band = doc.bands[static_cast<size_t>(b)];
                y += place.paint(painter, renderer, band.sheet, band.firstRow, band.lastRow, band.ruledRows,
                                 y);
            }
        // Set again so that the footer does not depend on the font and pen the renderer leaves
        // behind.
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, page.height() - line, page.width(), line),
                         Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine,
                         pageFooterText(p + 1, count));
    }
    if (!painter.end()) return Error{u"Не удалось завершить печать."_s, {}};
    return count;
}

Result<int> writePagedDocumentToPdf(const PagedSheetDocument& doc, const QString& pdfPath) {
    // The cast also yields null when no application object exists at all.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return Error{u"Печать в PDF недоступна: нет графической подсистемы."_s, pdfPath};
    {
        // The PDF writer tells only that it failed; the file system says why.
        QFile probe(pdfPath);
        // Opening for writing creates the file or empties an existing one, so earlier contents are
        // gone even if printing fails later. The enclosing block closes it before the PDF writer
        // opens the same path.
        if (!probe.open(QIODevice::WriteOnly))
            return Error{u"Не удалось записать файл PDF %1: %2."_s.arg(QDir::toNativeSeparators(pdfPath),
                                                                       probe.errorString()),
                         {}};
    }
    QPdfWriter writer(pdfPath);
    writer.setTitle(doc.title);
    writer.setCreator(u"Skyledger"_s);
    // Resolution, page size and orientation come before printing, which derives its pixel sizes
    // from them.
    writer.setResolution(1200);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Landscape);
    if (!writer.pageLayout().isValid()) return Error{u"Не удалось создать файл PDF."_s, pdfPath};
    // A printing error is replaced by one naming the file; on success the page count is passed on.
    const auto printed = printPagedDocument(doc, writer);
    if (!printed)
        return Error{u"Не удалось записать файл PDF %1."_s.arg(QFileInfo(pdfPath).fileName()), pdfPath};
    return printed;
}

} // namespace skyledger
