/*
 * Turns a worksheet's grid of cells into the row blocks of a BIFF sheet. A first pass picks the
 * rows that need a record and measures the used area. The writer then takes those rows in groups,
 * putting out the ROW records of a group, then its cells, then a DBCELL that points back at both.
 * The positions it returns match in number the block count of the first pass, because both passes
 * divide the row number by the same constant; the row list must stay in ascending order for that.
 */
#include "workbook/biff/XlsCellWriter.h"

#include "workbook/biff/BiffRecordBody.h"
#include "workbook/biff/BiffRecordIds.h"

#include <cmath>

namespace skyledger::xls {

namespace {

constexpr int kRowsPerBlock = 32;

// Decides whether a row without cells still gets a ROW record. A row that is only collapsed, or
// only has defaultHeightFlag set, does not.
bool rowInfoNeedsRecord(const RowInfo& info) {
    return info.present || info.customHeight || info.hidden || info.hasFormat || info.outlineLevel ||
           info.heightTwips;
}

// The RK form of a number when it has one that gives back exactly the same value.
std::optional<quint32> rkEncode(double value) {
    if (std::isfinite(value)) {
        // The low two bits of an RK are flags, which leaves 30 signed bits for an integer: -2^29
        // to 2^29 - 1. Flag 2 marks an integer, so 5 becomes 5 * 4 + 2 = 22.
        if (value == std::floor(value) && value >= -536870912.0 && value <= 536870911.0)
            return (quint32(qint32(value)) << 2) | 0x02;
        // Flag 1 added to flag 2 means the integer is to be divided by 100: 1.5 gives 150, stored
        // as 150 * 4 + 3 = 603. The division back is checked because the product may have been
        // rounded to a whole number that does not return the same double.
        const double hundred = value * 100;
        if (hundred == std::floor(hundred) && hundred >= -536870912.0 && hundred <= 536870911.0 &&
            double(qint32(hundred)) / 100 == value)
            return (quint32(qint32(hundred)) << 2) | 0x03;
    }
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    // With both flags clear, an RK holds the top 30 bits of a double, so the 34 bits below must be
    // zero. 2^30 is too large for the integer form but passes here as 0x41D00000.
    if ((bits & 0x3FFFFFFFFull) == 0) return quint32(bits >> 32);
    return std::nullopt;
}

// The row, column and XF that begin every cell record, with room for the longest value (NUMBER).
SmallBody<14> cellHead(int r, int c, quint16 xf) {
    SmallBody<14> w;
    w.u16(unsigned(r));
    w.u16(unsigned(c));
    w.u16(xf);
    return w;
}

// A FORMULA record's cached result: a number, or a type byte with 0xFFFF in the top bytes.
void cachedResult(ByteWriter& w, const CellValue& cached, bool stringResult) {
    // Every branch must fill exactly 8 bytes, since the flags of the FORMULA record follow
    // directly.
    switch (cached.kind) {
    case ValueKind::Number:
        w.f64(cached.number);
        break;
    case ValueKind::Boolean:
    case ValueKind::Error:
        w.u8(cached.kind == ValueKind::Boolean ? 1 : 2);
        w.u8(0);
        w.u8(unsigned(quint8(cached.number)));
        w.u8(0);
        w.u8(0);
        w.u8(0);
        w.u16(0xFFFF);
        break;
    case ValueKind::Text:
    case ValueKind::Empty:
        // Type 0 tells the reader that a STRING record with the text follows; type 3 is an empty
        // string with none. The same stringResult decides in writeFormula whether that record is
        // written, so the two cannot disagree.
        w.u8(stringResult ? 0 : 3);
        w.zeros(5);
        w.u16(0xFFFF);
        break;
    }
}

} // namespace

SheetRows sheetRows(const Worksheet& sheet) {
    SheetRows out;
    out.rows.reserve(size_t(sheet.rowCount()));
    for (int r = 0; r < sheet.rowCount(); ++r) {
        const std::vector<Cell>& cells = sheet.rowCells(r);
        int rowFirst = -1, rowLast = -1;
        for (int c = 0; c < int(cells.size()) && c < kMaxColumns; ++c)
            if (cells[size_t(c)].exists()) {
                if (rowFirst < 0) rowFirst = c;
                rowLast = c;
            }
        const RowInfo* info = sheet.rowInfo(r);
        if (rowFirst >= 0) {
            if (out.firstRow < 0) out.firstRow = r;
            out.lastRow = r;
            out.firstCol = std::min(out.firstCol, rowFirst);
            out.lastCol = std::max(out.lastCol, rowLast);
        }
        // A row kept only for its height or format has -1 for both columns and does not widen the
        // used area.
        if (rowFirst >= 0 || (info && rowInfoNeedsRecord(*info))) out.rows.push_back({r, rowFirst, rowLast});
    }
    // One DBCELL per group of rows that has any, so INDEX lists exactly the DBCELLs written.
    const std::vector<RowSpan>& rows = out.rows;
    // Rows 3, 40, 41 and 100 fall into blocks 0, 1, 1 and 3, which makes three blocks.
    for (size_t k = 0; k < rows.size(); ++k)
        out.blockCount += k == 0 || rows[k].row / kRowsPerBlock != rows[k - 1].row / kRowsPerBlock;
    return out;
}

std::vector<quint32> CellTableWriter::write(const std::vector<RowSpan>& rows) {
    std::vector<quint32> dbCells;
    size_t i = 0;
    // Where each row's first cell starts, for the DBCELL offsets: at most a block's rows.
    std::vector<qsizetype> rowStarts;
    rowStarts.reserve(kRowsPerBlock);
    while (i < rows.size()) {
        const int block = rows[i].row / kRowsPerBlock;
        size_t end = i;
        // Only neighbours in the list are grouped, so rows out of order would split a block and
        // yield an extra DBCELL.
        while (end < rows.size() && rows[end].row / kRowsPerBlock == block)
            ++end;
        const qsizetype firstRowRecord = out_.pos();
        for (size_t k = i; k < end; ++k)
            writeRowRecord(rows[k]);
        rowStarts.clear();
        for (size_t k = i; k < end; ++k) {
            // A row without cells gets an entry too; the next row then starts at the same position
            // and its offset is 0.
            rowStarts.push_back(out_.pos());
            writeRowCells(rows[k].row);
        }
        const qsizetype dbCellAt = out_.pos();
        dbCells.push_back(quint32(dbCellAt));
        out_.record(rec::DbCell, body([&](ByteWriter& w) {
                        w.u32(quint32(dbCellAt - firstRowRecord));
                        // 20 is a 4-byte record header plus the 16-byte ROW body. With ROW records
                        // at 1000 and 1020 and cells starting at 1040 and 1068, the entries are
                        // 1040 - 1020 = 20 and 1068 - 1040 = 28.
                        qsizetype previous = firstRowRecord + 20; // the end of the first ROW record
                        for (qsizetype start : rowStarts) {
                            w.u16(unsigned(start - previous));
                            previous = start;
                        }
                    }));
        i = end;
    }
    return dbCells;
}

void CellTableWriter::writeRowRecord(const RowSpan& span) {
    const int r = span.row, first = span.firstCol, last = span.lastCol;
    const RowInfo* info = sheet_.rowInfo(r);
    const RowInfo plain;
    const RowInfo& row = info ? *info : plain;
    SmallBody<16> w;
    w.u16(unsigned(r));
    w.u16(first >= 0 ? unsigned(first) : 0);
    // The last column is stored as one past the end; a row without cells stores 0 for both bounds.
    w.u16(first >= 0 ? unsigned(last + 1) : 0);
    if (row.defaultHeightFlag)
        w.u16(0x8000 | row.heightTwips);
    else
        w.u16(row.heightTwips ? row.heightTwips : sheet_.defaultRowHeightTwips);
    w.u16(0);
    w.u16(0);
    w.u16((row.outlineLevel & 0x07) | (row.collapsed ? 0x0010 : 0) | (row.hidden ? 0x0020 : 0) |
          (row.customHeight ? 0x0040 : 0) | (row.hasFormat ? 0x0080 : 0) | 0x0100);
    w.u16(row.hasFormat ? formats_.cellXf(row.format) : FormatTables::kStyleSlots);
    out_.record(rec::Row, w.view());
}

void CellTableWriter::writeRowCells(int r) {
    const std::vector<Cell>& cells = sheet_.rowCells(r);
    // The same column limit as in sheetRows, so the cells written agree with the bounds in the ROW
    // record.
    const int count = std::min<int>(int(cells.size()), kMaxColumns);
    int c = 0;
    while (c < count) {
        const Cell& cell = cells[size_t(c)];
        if (!cell.exists()) {
            ++c;
            continue;
        }
        const quint16 xf = formats_.cellXf(cell.format);
        switch (cell.kind) {
        case CellKind::Empty:
            // writeBlanks has already moved past the whole run, so the loop continues without the
            // increment below.
            c = writeBlanks(r, c, count);
            continue;
        case CellKind::Number:
            writeNumber(r, c, xf, cell.number);
            break;
        case CellKind::Text: {
            auto w = cellHead(r, c, xf);
            w.u32(strings_[cell.index]);
            out_.record(rec::LabelSst, w.view());
            break;
        }
        case CellKind::Boolean:
        case CellKind::Error: {
            auto w = cellHead(r, c, xf);
            w.u8(unsigned(quint8(cell.number)));
            w.u8(cell.kind == CellKind::Error ? 1 : 0);
            out_.record(rec::BoolErr, w.view());
            break;
        }
        case CellKind::Formula:
            writeFormula(r, c, xf, sheet_.formulaOf(cell));
            break;
        }
        ++c;
    }
}

// The run of formatted blanks from column c as one BLANK or MULBLANK; returns the column after it.
Q_ALWAYS_INLINE int CellTableWriter::writeBlanks(int r, int c, int count) {
    const std::vector<Cell>& cells = sheet_.rowCells(r);
    int last = c;
    // A missing cell or one with content ends the run. Blanks in columns 2 to 4 become one
    // MULBLANK with first column 2, three XFs and last column 4, and the result is 5.
    while (last + 1 < count && cells[size_t(last + 1)].exists() &&
           cells[size_t(last + 1)].kind == CellKind::Empty)
        ++last;
    if (last == c) {
        out_.record(rec::Blank, cellHead(r, c, formats_.cellXf(cells[size_t(c)].format)).view());
    } else {
        // At most 256 columns: 6 bytes and two per cell fit on the stack.
        SmallBody<6 + 2 * kMaxColumns> w;
        w.u16(unsigned(r));
        w.u16(unsigned(c));
        for (int k = c; k <= last; ++k)
            w.u16(formats_.cellXf(cells[size_t(k)].format));
        w.u16(unsigned(last));
        out_.record(rec::MulBlank, w.view());
    }
    return last + 1;
}

// Written inline in the loop over a row's cells: a logbook has hundreds of thousands of them.
Q_ALWAYS_INLINE void CellTableWriter::writeNumber(int r, int c, quint16 xf, double number) {
    auto w = cellHead(r, c, xf);
    if (const auto rk = rkEncode(number)) {
        w.u32(*rk);
        out_.record(rec::Rk, w.view());
    } else {
        w.f64(number);
        out_.record(rec::Number, w.view());
    }
}

void CellTableWriter::writeFormula(int r, int c, quint16 xf, const Formula& formula) {
    const std::vector<const RawRecord*>* cellRaws = raws_.atCell(r, c);
    QByteArray extra;
    if (cellRaws)
        for (const RawRecord* raw : *cellRaws)
            if (raw->type == rec::Formula) extra += raw->data;
    const CellValue& cached = formula.cached;
    const bool stringResult = cached.kind == ValueKind::Text && !cached.text.isEmpty();
    // A leading 0x01 token refers to a formula kept in another record, so the shared flag stays
    // only then; other formulas carry their own tokens and have it cleared.
    const bool shared = !formula.tokens.isEmpty() && quint8(formula.tokens[0]) == 0x01;
    QByteArray data;
    data.reserve(6 + 16 + formula.tokens.size() + extra.size());
    ByteWriter w(data);
    w.u16(unsigned(r));
    w.u16(unsigned(c));
    w.u16(xf);
    cachedResult(w, cached, stringResult);
    w.u16(shared ? formula.flags : (formula.flags & ~kFormulaShared));
    w.u32(0);
    // The length counts the tokens alone; the extra data after them is covered only by the
    // record's size.
    w.u16(unsigned(formula.tokens.size()));
    w.bytes(formula.tokens);
    w.bytes(extra);
    out_.record(rec::Formula, data);
    // ARRAY, TABLE and SHRFMLA records must follow their FORMULA directly, ahead of the STRING
    // with the cached text.
    if (cellRaws)
        for (const RawRecord* raw : *cellRaws)
            if (raw->type != rec::Formula) out_.record(raw->type, raw->data);
    if (stringResult)
        out_.record(rec::String, body([&](ByteWriter& s) { appendUnicodeString(s, cached.text); }));
}

} // namespace skyledger::xls
