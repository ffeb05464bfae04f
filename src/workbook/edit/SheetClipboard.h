#pragma once

#include "workbook/model/Cell.h"
#include "workbook/model/CellAddress.h"
#include "workbook/model/StringPool.h"
#include "workbook/model/Worksheet.h"

#include <QString>

#include <vector>

namespace skyledger::xls {

// One cell of a copied block, with its content and the format it showed.
struct CopiedCell {
    int rowOffset = 0; // from the block's top-left cell
    int colOffset = 0;
    bool exists = false;
    CellKind kind = CellKind::Empty;
    double number = 0;
    QString text;
    quint32 textId = 0; // the text's id in the source sheet's string pool
    std::vector<TextRun> runs;
    Formula formula;
    quint16 format = 0;
};

// A block copied from a sheet, as the spreadsheet clipboard holds it: values, formulas, formats,
// merges inside the block and, for whole rows or columns, their heights, widths and formats.
struct CopiedBlock {
    CellRange source;
    std::vector<CopiedCell> cells;   // every position of the used part of the block, row by row
    std::vector<CellRange> merges;   // relative to the block's top-left cell
    std::vector<RowInfo> rows;       // whole rows only: one per row of the block
    std::vector<ColumnInfo> columns; // whole columns only: one per column of the block
    int rowCount = 0;                // the used part of the block
    int columnCount = 0;
};

// Copies a block (or whole rows "7:8", or whole columns) of a sheet.
CopiedBlock copyBlock(const Worksheet& sheet, const CellRange& range);

// Pastes a block with its top-left cell at `at` (whole rows paste at row at.row), overwriting what
// was there: values, formulas with relative references moved, formats, merges, and for whole rows
// the row heights. Pastes only into sheets of the workbook the block was copied from (format ids).
void pasteBlock(Worksheet& sheet, const CopiedBlock& block, CellRef at);

// Copies `range` and pastes it at `at` on the same sheet.
void copyAndPaste(Worksheet& sheet, const CellRange& range, CellRef at);

// Empties the values and formulas of the range; formats and merges stay.
void clearContents(Worksheet& sheet, const CellRange& range);

// Deletes the cells of the range: values and formats gone, merged areas inside it removed; the
// rest of the sheet does not move.
void deleteRange(Worksheet& sheet, const CellRange& range);

} // namespace skyledger::xls
