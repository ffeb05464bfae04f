/*
 * Sends the totals range of a sheet to a printer or to a PDF file. Both ways use the same range
 * and the same ruled part, so the paper and the file show the same cells. Printing on the default
 * printer falls back to the PDF way when there is no printer.
 */
#include "summaries/ui/TotalsPrinting.h"

#include "base/UserDialogs.h"
#include "summaries/TotalsBlock.h"
#include "workbook/model/CellAddress.h"
#include "workbook/model/Worksheet.h"
#include "workbook/render/SheetPrinting.h"

#include <QFileDialog>
#include <QPrinter>
#include <QPrinterInfo>

using namespace Qt::StringLiterals;

namespace skyledger {

Status printTotals(const xls::Worksheet& sheet, QPrinter& printer) {
    // The page setup is made before painting starts, and it overrides whatever orientation, copy
    // count and collation the caller's printer had.
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setCopyCount(1);
    printer.setCollateCopies(true);
    printer.setDocName(totalsDocumentTitle());
    return paintRangeOnPage(sheet, totalsPrintRange(), printer, totalsRuledRange());
}

Status printTotalsToPdf(const xls::Worksheet& sheet, const QString& pdfPath) {
    return writeRangeToPdf(sheet, totalsPrintRange(), pdfPath, totalsDocumentTitle(), totalsRuledRange());
}

QString choosePdfPathInDialog(QWidget* parent) {
    return QFileDialog::getSaveFileName(parent, u"Сохранить итоги в PDF"_s, u"Итоги.pdf"_s,
                                        u"Документ PDF (*.pdf)"_s);
}

Status printTotalsOnDefaultPrinter(const xls::Worksheet& sheet, UserDialogs& dialogs, QWidget* parent,
                                   const PdfPathChooser& choosePath) {
    if (!QPrinterInfo::defaultPrinter().isNull()) {
        QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
        return printTotals(sheet, printer);
    }
    // Declining here, or cancelling the file choice below, returns success: the user's refusal
    // must not be reported as a failure.
    if (!dialogs.askYesNo(totalsPrintTitle(),
                          u"Принтер не установлен. Сохранить итоги в файл PDF, чтобы отпечатать его позже?"_s,
                          MessageIcon::Question))
        return Status::success();
    const QString path = choosePath(parent);
    if (path.isEmpty()) return Status::success();
    // A failed write returns before the message, so the user is told of a saved file only when
    // there is one.
    if (Status written = printTotalsToPdf(sheet, path); !written) return written;
    dialogs.tell(totalsPrintTitle(), totalsPdfSavedText(path), MessageIcon::Information);
    return Status::success();
}

} // namespace skyledger
