/*
 * Moves the finished breakdown from the selection sheet to the totals sheet and completes it there
 * with formats, zero-hiding rules and the sum row. It expects the ten breakdown rows to stand
 * directly under the selected flights. Rows are counted from 0 in the ranges built from
 * kFirstEntryRow and from 1 in the A1 texts, so both spellings of an area must change together.
 */
#include "summaries/TotalsBlock.h"

#include "base/Progress.h"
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
    // Three flights take six rows, so with the first entry at index 6 the block begins at index
    // 12, row 13.
    const int blockTop = kFirstEntryRow + selectedRows;
    const xls::CopiedBlock block = xls::copyBlock(selection, xls::CellRange(blockTop, 0, blockTop + 9, 20));
    xls::pasteBlock(totals, block, xls::CellRef{kFirstEntryRow, 0});
    xls::setFont(totals, xls::CellRange(kFirstEntryRow, 0, kFirstEntryRow + 9, 20),
                 xls::FontChange{.points = 8});
    // Must follow the copy, as it wipes the rows the block came from.
    emptySelectionSheet(selection);

    for (const auto* col : {u"G:G", u"H:H", u"I:I", u"J:J"})
        xls::setNumberFormat(totals, xls::a1(col), u"[h]:mm"_s);
    xls::setNumberFormat(totals, xls::a1(u"F:F"), u"0"_s);

    for (const auto* range : {u"F7:F17", u"F7:J17", u"O7:O17", u"Q7:S17"}) {
        const xls::CellRange area = xls::a1(range);
        // The rule is anchored at the top left cell of its own area.
        auto rule = xls::cellValueRule(xls::ConditionOperator::Equal, u"0",
                                       xls::CellRef{area.firstRow, area.firstCol}, kWhite, false);
        if (rule) xls::replaceConditionalFormat(totals, area, rule.value());
    }

    // Index 16, the same row 17 that the cells below name.
    const int totalRow = kFirstEntryRow + 10;
    totals.setText(totalRow, 4, totalsLabel);
    int step = 0;
    // From row 17 the formula reaches rows 11 and 16, the fifth and tenth breakdown rows.
    for (const auto* cell : {u"F17", u"G17", u"H17", u"I17", u"J17", u"O17", u"Q17", u"R17", u"S17"}) {
        const xls::CellRange at = xls::a1(cell);
        // Both notations compile to the same tokens; the text is the one the sheet always had.
        (void)xls::setFormulaText(totals, at.firstRow, at.firstCol, u"=SUM(R[-6]C,R[-1]C)",
                                  xls::FormulaNotation::R1C1);
        progress.setValue(++step);
    }
    xls::select(totals, totalsPrintRange(), xls::CellRef{kFirstEntryRow, 12});
}

} // namespace skyledger
