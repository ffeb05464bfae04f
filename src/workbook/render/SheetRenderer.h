#pragma once

#include "workbook/model/CellAddress.h"

#include <QColor>
#include <QPointF>
#include <QSizeF>
#include <QtGlobal>

#include <vector>

class QPainter;

namespace skyledger::xls {
class Worksheet;
class Workbook;
} // namespace skyledger::xls

namespace skyledger {

class SheetGeometry;

// Paints the cells of a worksheet range as a spreadsheet shows them: widths and heights to scale,
// merged areas as one cell, the text each cell shows under its number format, fonts, alignment,
// wrapping, rotated text, borders, fills, the font colour of conditional formats and light grid
// lines. The viewer paints the visible part of a sheet with it, printing a whole print area.
// At scale 1 one unit is one screen pixel (96 per inch); fonts follow the painter's device.
class SheetRenderer {
public:
    // `customPalette`: the workbook's own colours for indexes 8-63 (empty: the default palette).
    explicit SheetRenderer(std::vector<quint32> customPalette = {});
    // A renderer with the palette of that workbook.
    static SheetRenderer forWorkbook(const xls::Workbook& book);

    // The size the range takes at `scale`.
    static QSizeF rangeSize(const xls::Worksheet& sheet, const xls::CellRange& range, double scale);
    static QSizeF rangeSize(const SheetGeometry& geometry, const xls::CellRange& range, double scale);

    // Paints `range` with its top-left corner at `origin`; nothing outside the range's rectangle is
    // touched (merged areas that stick out are clipped). The background is left to the caller.
    void paint(QPainter& painter, const xls::Worksheet& sheet, const xls::CellRange& range, QPointF origin,
               double scale, bool gridLines) const;
    // The same with the sheet's geometry computed once by the caller (the viewer repaints often).
    void paint(QPainter& painter, const xls::Worksheet& sheet, const SheetGeometry& geometry,
               const xls::CellRange& range, QPointF origin, double scale, bool gridLines) const;

    // Thin lines of `width` pixels (at scale 1) along every cell edge of `range` that is not inside
    // a merged area, as the lines of a paper book: printing rules the rows it puts on paper.
    void paintRules(QPainter& painter, const xls::Worksheet& sheet, const SheetGeometry& geometry,
                    const xls::CellRange& range, QPointF origin, double scale, const QColor& color,
                    double width) const;

    // The colour of a palette index (font automatic 0x7FFF and border automatic 64 are black).
    QColor color(int index) const;

    // The colour of grid lines.
    static QColor gridColor() { return QColor(0xD4, 0xD4, 0xD4); }

private:
    std::vector<quint32> palette_;
};

} // namespace skyledger
