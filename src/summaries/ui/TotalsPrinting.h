#pragma once

#include "base/Result.h"

#include <QString>

#include <functional>

class QPrinter;
class QWidget;

namespace skyledger {

class UserDialogs;
namespace xls {
class Worksheet;
}

// Prints cells A1:U17 of a sheet (the headings and the eleven totals rows) as the viewer shows
// them: landscape, scaled to the page width. Works with any QPrinter, a PDF one included.
Status printTotals(const xls::Worksheet& sheet, QPrinter& printer);

// The same into a PDF file.
Status printTotalsToPdf(const xls::Worksheet& sheet, const QString& pdfPath);

// Asks where to save the totals as PDF (a file dialog by default); empty when cancelled.
using PdfPathChooser = std::function<QString(QWidget* parent)>;
QString choosePdfPathInDialog(QWidget* parent);

// Prints on the default printer; with no printer set up, offers to save a PDF file instead and
// then tells where it went (a cancelled choice prints nothing and is no error).
Status printTotalsOnDefaultPrinter(const xls::Worksheet& sheet, UserDialogs& dialogs, QWidget* parent,
                                   const PdfPathChooser& choosePath = choosePdfPathInDialog);

} // namespace skyledger
