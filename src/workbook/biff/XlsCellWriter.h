#pragma once

#include "workbook/biff/BiffStreamWriter.h"
#include "workbook/biff/XlsFormatWriter.h"
#include "workbook/biff/XlsRawPlaces.h"
#include "workbook/model/Worksheet.h"

#include <vector>

namespace skyledger::xls {

// A row that gets a ROW record, with its first and last cell's columns (-1 for none).
struct RowSpan {
    int row;
    int firstCol;
    int lastCol;
};

// The rows of a sheet that get a ROW record, and the extent of its cells (firstRow -1 for none).
struct SheetRows {
    std::vector<RowSpan> rows;
    int firstRow = -1, lastRow = -1, firstCol = kMaxColumns, lastCol = -1;
    int blockCount = 0; // groups of 32 rows with any row, each with its DBCELL
};
SheetRows sheetRows(const Worksheet& sheet);

// The cell table of one sheet: each block of 32 rows as its ROW records, its cells and a DBCELL.
class CellTableWriter {
public:
    CellTableWriter(const Worksheet& sheet, const FormatTables& formats, const std::vector<quint32>& strings,
                    const RawPlaces& raws, BiffStreamWriter& out)
        : sheet_(sheet), formats_(formats), strings_(strings), raws_(raws), out_(out) {}

    // Returns where each DBCELL was written, for the sheet's INDEX.
    std::vector<quint32> write(const std::vector<RowSpan>& rows);

private:
    void writeRowRecord(const RowSpan& span);
    void writeRowCells(int r);
    int writeBlanks(int r, int c, int count);
    void writeNumber(int r, int c, quint16 xf, double number);
    void writeFormula(int r, int c, quint16 xf, const Formula& formula);

    const Worksheet& sheet_;
    const FormatTables& formats_;
    const std::vector<quint32>& strings_;
    const RawPlaces& raws_;
    BiffStreamWriter& out_;
};

} // namespace skyledger::xls
