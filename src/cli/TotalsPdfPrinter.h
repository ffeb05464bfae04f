#pragma once

#include "host/Result.h"

#include <QString>

#include <functional>

namespace skyledger::xls {
class Worksheet;
}

namespace skyledger::cli {

// How `totals --print FILE.pdf` prints: the command-line program has only QtCore in its core, so
// the executable that can paint (it links the GUI library) installs the PDF printer at start-up.
using TotalsPdfPrinter = std::function<Status(const xls::Worksheet& sheet, const QString& pdfPath)>;

void setTotalsPdfPrinter(TotalsPdfPrinter printer);
const TotalsPdfPrinter& totalsPdfPrinter();

} // namespace skyledger::cli
