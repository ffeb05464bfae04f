#include "summaries/ui/TotalsPrinting.h"

#include "host/UserDialogs.h"
#include "host/workbook/CellAddress.h"
#include "host/workbook/Worksheet.h"
#include "logbook/ui/SheetRenderer.h"

#include <QFileDialog>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

using namespace Qt::StringLiterals;

namespace skyledger {

Status printTotals(const xls::Worksheet& sheet, QPrinter& printer) {
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setCopyCount(1);
    printer.setCollateCopies(true);
    printer.setDocName(u"Итоги"_s);
    QPainter painter;
    if (!painter.begin(&printer))
        return Error{u"Не удалось начать печать итогов."_s, printer.outputFileName()};
    const xls::CellRange range = xls::a1(u"A1:U17");
    // Sizes are screen pixels at scale 1; the page is filled across its width.
    const QSizeF size = SheetRenderer::rangeSize(sheet, range, 1.0);
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const double scale = size.width() > 0 ? page.width() / size.width() : 1.0;
    painter.fillRect(QRectF(QPointF(0, 0), size * scale), Qt::white);
    // The logbook keeps the default palette, so the sheet alone is enough to paint it.
    SheetRenderer().paint(painter, sheet, range, QPointF(0, 0), scale, false);
    painter.end();
    return Status::success();
}

Status printTotalsToPdf(const xls::Worksheet& sheet, const QString& pdfPath) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath);
    printer.setPageSize(QPageSize(QPageSize::A4));
    return printTotals(sheet, printer);
}

Status printTotalsOnDefaultPrinter(const xls::Worksheet& sheet, UserDialogs& dialogs, QWidget* parent) {
    if (!QPrinterInfo::defaultPrinter().isNull()) {
        QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
        return printTotals(sheet, printer);
    }
    if (!dialogs.askYesNo(u"Распечатка"_s,
                          u"Принтер не установлен. Сохранить итоги в файл PDF, чтобы отпечатать его позже?"_s,
                          MessageIcon::Question))
        return Status::success();
    const QString path = QFileDialog::getSaveFileName(parent, u"Сохранить итоги в PDF"_s, u"Итоги.pdf"_s,
                                                      u"Документ PDF (*.pdf)"_s);
    if (path.isEmpty()) return Status::success();
    return printTotalsToPdf(sheet, path);
}

} // namespace skyledger
