#pragma once

#include "base/Result.h"

#include "workbook/model/CellAddress.h"

#include <QString>

#include <optional>

class QPagedPaintDevice;

namespace skyledger::xls {
class Worksheet;
}

namespace skyledger {

// Paints a range of a sheet as the viewer shows it onto the current page of a printer or a PDF
// writer, scaled to fill the page's width within margins of at least 10 mm; the cells of `ruled`
// get thin lines along their edges, as the rows of a paper book. The caller sets the page size and
// orientation.
Status paintRangeOnPage(const xls::Worksheet& sheet, const xls::CellRange& range, QPagedPaintDevice& device,
                        const std::optional<xls::CellRange>& ruled = std::nullopt);

// The same into a new PDF file: one landscape A4 page titled `title`. Needs a QGuiApplication
// (fonts come with it).
Status writeRangeToPdf(const xls::Worksheet& sheet, const xls::CellRange& range, const QString& pdfPath,
                       const QString& title, const std::optional<xls::CellRange>& ruled = std::nullopt);

} // namespace skyledger
