/*
 * Paints one range of a sheet onto a single page, scaled to the page's width, with optional ruled
 * lines over part of it, and can send that page to a PDF. The PDF function sets up the device and
 * hands it to the painting function, which raises the margins first because the scale depends on
 * the width they leave.
 */
#include "workbook/render/SheetPrinting.h"

#include "workbook/model/CellAddress.h"
#include "workbook/model/Worksheet.h"
#include "workbook/render/PagedSheetPrinting.h"
#include "workbook/render/SheetGeometry.h"
#include "workbook/render/SheetRenderer.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

using namespace Qt::StringLiterals;

namespace skyledger {

// The scale looks at width alone and no second page is started, so a range that is too tall runs
// past the bottom of the page.
Status paintRangeOnPage(const xls::Worksheet& sheet, const xls::CellRange& range, QPagedPaintDevice& device,
                        const std::optional<xls::CellRange>& ruled) {
    keepPrintMargins(device);
    QPainter painter;
    if (!painter.begin(&device)) return Error{u"Не удалось начать печать."_s, {}};
    // Sizes are screen pixels at scale 1; the page is filled across its width.
    const SheetGeometry geometry(sheet);
    const QSizeF size = SheetRenderer::rangeSize(geometry, range, 1.0);
    const QRectF page = device.pageLayout().paintRectPixels(device.logicalDpiX());
    // A range without width, such as one of hidden columns, keeps scale 1 rather than dividing by
    // zero.
    const double scale = size.width() > 0 ? page.width() / size.width() : 1.0;
    painter.fillRect(QRectF(QPointF(0, 0), size * scale), Qt::white);
    // The logbook keeps the default palette, so the sheet alone is enough to paint it.
    const SheetRenderer renderer;
    renderer.paint(painter, sheet, geometry, range, QPointF(0, 0), scale, false);
    if (ruled) {
        // The ruled range is placed relative to the painted range's corner: left edges at 300 and
        // 100 with scale 2 put it at x = 400, over the cells it belongs to.
        const QPointF at((geometry.columnX(ruled->firstCol) - geometry.columnX(range.firstCol)) * scale,
                         (geometry.rowY(ruled->firstRow) - geometry.rowY(range.firstRow)) * scale);
        renderer.paintRules(painter, sheet, geometry, *ruled, at, scale, Qt::black, kPrintRuleWidth);
    }
    if (!painter.end()) return Error{u"Не удалось завершить печать."_s, {}};
    return Status::success();
}

Status writeRangeToPdf(const xls::Worksheet& sheet, const xls::CellRange& range, const QString& pdfPath,
                       const QString& title, const std::optional<xls::CellRange>& ruled) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return Error{u"Печать в PDF недоступна: нет графической подсистемы."_s, pdfPath};
    QPdfWriter writer(pdfPath);
    writer.setTitle(title);
    // The page's pixel size follows from these settings, so they precede the painting.
    writer.setResolution(1200);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Landscape);
    if (!writer.pageLayout().isValid()) return Error{u"Не удалось создать файл PDF."_s, pdfPath};
    const Status painted = paintRangeOnPage(sheet, range, writer, ruled);
    if (!painted) return Error{u"Не удалось записать файл PDF."_s, pdfPath};
    return painted;
}

} // namespace skyledger
