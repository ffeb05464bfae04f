// A worksheet's formula cells and the records that follow them (SheetReader's formulas).
#include "workbook/biff/XlsSharedFormula.h"
#include "workbook/biff/XlsSheetReader.h"

using namespace Qt::StringLiterals;

namespace skyledger::xls {

namespace {

// A FORMULA record's cached result; `stringFollows` when it is a text that a STRING record gives.
CellValue cachedResult(QByteArrayView result, bool& stringFollows) {
    stringFollows = false;
    if (quint8(result[6]) != 0xFF || quint8(result[7]) != 0xFF)
        return CellValue::fromNumber(ByteReader(result).f64());
    switch (quint8(result[0])) {
    case 0:
        stringFollows = true;
        return CellValue::fromText(QString());
    case 1:
        return CellValue::fromBoolean(result[2] != 0);
    case 2:
        return CellValue::fromError(ErrorCode(quint8(result[2])));
    default:
        return CellValue::fromText(QString());
    }
}

} // namespace

void SheetReader::readFormula(const BiffRecord& r, BiffRecordStream& records) {
    ByteReader in(r.data);
    const int row = in.u16(), col = in.u16();
    const quint16 xf = in.u16();
    const QByteArrayView result = in.bytes(8);
    Formula formula;
    formula.flags = in.u16();
    in.u32();
    const quint16 tokenLength = in.u16();
    formula.tokens = in.bytes(tokenLength).toByteArray();
    const QByteArrayView extra = in.rest();
    bool stringFollows = false;
    formula.cached = cachedResult(result, stringFollows);
    const quint32 here = anchor::atCell(row, col);
    if (readFormulaFollowers(records, formula, here, stringFollows))
        throw BiffError(u"за формулой в ячейке %1 нет записи STRING с её текстовым результатом"_s.arg(
            cellAddress(row, std::min(col, kMaxColumns - 1))));
    checkCell(row, col, col);
    expandShared(formula, row, col);
    if (!extra.isEmpty()) sheet_.records.push_back(RawRecord{rec::Formula, extra.toByteArray(), here});
    sheet_.setFormula(row, col, std::move(formula));
    sheet_.setFormatId(row, col, formats_.formatOf(xf));
    reach(anchor::sheet::AfterCells);
}

// The records that belong to a formula follow it directly: STRING (its text result), SHRFMLA, ARRAY,
// TABLE. Returns whether the STRING it needs is still missing.
bool SheetReader::readFormulaFollowers(BiffRecordStream& records, Formula& formula, quint32 here,
                                       bool stringFollows) {
    while (true) {
        const std::optional<quint16> next = records.peekType();
        if (next == rec::String && stringFollows) {
            BiffRecord head;
            BiffCursor cursor(records.nextWithContinues(head));
            formula.cached = CellValue::fromText(cursor.unicodeString().text);
            stringFollows = false;
        } else if (next == rec::ShrFmla) {
            readSharedFormula(records.next(), here);
        } else if (next == rec::Array || next == rec::Table) {
            keep(records.next(), here);
        } else {
            return stringFollows;
        }
    }
}

// A cell that uses a shared formula gets its own copy of the tokens.
void SheetReader::expandShared(Formula& formula, int row, int col) {
    if (formula.tokens.size() != 5 || quint8(formula.tokens[0]) != 0x01) return;
    ByteReader exp(formula.tokens);
    exp.u8();
    const int baseRow = exp.u16(), baseCol = exp.u16();
    const auto it = shared_.find({baseRow, baseCol});
    if (it == shared_.end() || !it->second.range.contains(row, col)) return;
    const SharedFormula& group = it->second;
    if (!group.expandable) return;
    if (auto tokens = expandSharedFormula(group.tokens, row, col)) formula.tokens = *tokens;
}

void SheetReader::readSharedFormula(const BiffRecord& r, quint32 here) {
    ByteReader in(r.data);
    SharedFormula group;
    group.range.firstRow = in.u16();
    group.range.lastRow = in.u16();
    group.range.firstCol = in.u8();
    group.range.lastCol = in.u8();
    in.u8();
    in.u8();
    const quint16 tokenLength = in.u16();
    group.tokens = in.bytes(tokenLength).toByteArray();
    group.expandable = in.atEnd() && expandSharedFormula(group.tokens, 0, 0).has_value();
    const auto cell = anchor::cellOf(here);
    // Formulas that cannot be given their own tokens stay shared: the SHRFMLA goes back after
    // the first formula, and every cell keeps its reference to it.
    if (!group.expandable) keep(r, here);
    // The first formula names the group by its own position, which is the range's top left
    // in files from Excel; index it under both to be safe.
    shared_[{group.range.firstRow, group.range.firstCol}] = group;
    if (cell && (cell->first != group.range.firstRow || cell->second != group.range.firstCol))
        shared_[{cell->first, cell->second}] = group;
}

} // namespace skyledger::xls
