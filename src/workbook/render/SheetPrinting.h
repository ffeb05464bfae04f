#pragma once

#include "base/Result.h"

#include <QString>

class QPagedPaintDevice;

namespace skyledger::xls {
class Worksheet;
struct CellRange;
} // namespace skyledger::xls

namespace skyledger {

// Paints a range of a sheet as the viewer shows it onto the current page of a printer or a PDF
// writer, scaled to fill the page's width. The caller sets the page size and orientation.
Status paintRangeOnPage(const xls::Worksheet& sheet, const xls::CellRange& range, QPagedPaintDevice& device);

// The same into a new PDF file: one landscape A4 page titled `title`. Needs a QGuiApplication
// (fonts come with it).
Status writeRangeToPdf(const xls::Worksheet& sheet, const xls::CellRange& range, const QString& pdfPath,
                       const QString& title);

} // namespace skyledger
