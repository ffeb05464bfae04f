#include "summaries/TotalsBlock.h"

#include "base/Progress.h"
#include "logbook/LogbookLayout.h"
#include "summaries/FlightSelection.h"
#include "workbook/edit/CellEditing.h"
#include "workbook/edit/SheetClipboard.h"
#include "workbook/edit/SheetFormatting.h"
#include "workbook/formula/ConditionalFormatting.h"
#include "workbook/model/CellAddress.h"
#include "workbook/model/Worksheet.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {

// Palette index of white: a zero total written in white does not show on the page.
constexpr quint16 kWhite = 9;

// The width in characters (of the sheet's 10-point digit, 7 pixels, with 5 pixels of margins) that
// a figure needs in its cell's font. Where "Arial Cyr" is missing, DejaVu Sans stands in for it
// (our renderer and LibreOffice on Linux), the widest of the fonts met: a digit takes 0.64 of the
// font's height in pixels, a colon 0.34 (bold 0.70 and 0.40), where Arial takes 0.56 and 0.28. The
// cell keeps 2 pixels free on either side, and a tenth more leaves room for the programs' own ways
// of fitting.
double figureWidth(const QString& figure, const xls::Font& font) {
    const double em = font.points() * 96.0 / 72.0;
    double pixels = 0;
    for (const QChar c : figure)
        pixels += em * (c.isDigit() ? (font.bold() ? 0.70 : 0.64) : (font.bold() ? 0.40 : 0.34));
    return (1.1 * pixels + 4 - 5) / 7;
}

// The figure columns of the totals as wide as the logbook has them, or wider where a figure of
// rows 7-17 needs it, so that a year of more than 100 hours (258:16) or a count of 100 and more
// reads whole on the screen, on paper and in any spreadsheet program, at the size of the rest.
void fitFigureColumns(xls::Worksheet& totals) {
    for (const auto* columns : {u"F:J", u"O:O", u"Q:S"}) {
        const xls::CellRange area = xls::a1(columns);
        for (int col = area.firstCol; col <= area.lastCol; ++col) {
            double width = logbookColumnWidth(col);
            for (int row = kFirstEntryRow; row <= kFirstEntryRow + 10; ++row)
                width = std::max(
                    width, figureWidth(xls::displayText(totals, row, col), totals.format(row, col).font));
            xls::setColumnWidth(totals, col, col, width);
        }
    }
}

} // namespace

QString totalsPdfSavedText(const QString& pdfPath) {
    return u"Итоги сохранены в файл "_s + QDir::toNativeSeparators(QFileInfo(pdfPath).absoluteFilePath()) +
           u". Отпечатайте его, когда принтер будет установлен."_s;
}

void emptySelectionSheet(xls::Worksheet& selection) {
    // The maximum keeps the range from turning upside down: on a sheet with nothing below the
    // header it still covers one row, the first entry row.
    const int last = std::max(selection.rowCount(), kFirstEntryRow + 1) - 1;
    xls::deleteRange(selection, xls::CellRange(kFirstEntryRow, 0, last, xls::kMaxColumns - 1));
}

void buildTotalsBlock(xls::Worksheet& selection, xls::Worksheet& totals, int selectedRows,
                      const QString& totalsLabel, Progress& progress) {
    const int blockTop = kFirstEntryRow + selectedRows;
    const xls::CopiedBlock block = xls::copyBlock(selection, xls::CellRange(blockTop, 0, blockTop + 9, 20));
    xls::pasteBlock(totals, block, xls::CellRef{kFirstEntryRow, 0});
    xls::setFont(totals, xls::CellRange(kFirstEntryRow, 0, kFirstEntryRow + 9, 20),
                 xls::FontChange{.points = 8});
    emptySelectionSheet(selection);

    for (const auto* col : {u"G:G", u"H:H", u"I:I", u"J:J"})
        xls::setNumberFormat(totals, xls::a1(col), u"[h]:mm"_s);
    xls::setNumberFormat(totals, xls::a1(u"F:F"), u"0"_s);

    for (const auto* range : {u"F7:F17", u"F7:J17", u"O7:O17", u"Q7:S17"}) {
        const xls::CellRange area = xls::a1(range);
        auto rule = xls::cellValueRule(xls::ConditionOperator::Equal, u"0",
                                       xls::CellRef{area.firstRow, area.firstCol}, kWhite, false);
        if (rule) xls::replaceConditionalFormat(totals, area, rule.value());
    }

    const int totalRow = kFirstEntryRow + 10;
    totals.setText(totalRow, 4, totalsLabel);
    int step = 0;
    for (const auto* cell : {u"F17", u"G17", u"H17", u"I17", u"J17", u"O17", u"Q17", u"R17", u"S17"}) {
        const xls::CellRange at = xls::a1(cell);
        // Both notations compile to the same tokens; the text is the one the sheet always had.
        (void)xls::setFormulaText(totals, at.firstRow, at.firstCol, u"=SUM(R[-6]C,R[-1]C)",
                                  xls::FormulaNotation::R1C1);
        progress.setValue(++step);
    }
    fitFigureColumns(totals);
    xls::select(totals, totalsPrintRange(), xls::CellRef{kFirstEntryRow, 12});
}

} // namespace skyledger
