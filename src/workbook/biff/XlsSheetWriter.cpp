/*
 * Writes one worksheet as a BIFF8 substream, from BOF to EOF, in a fixed order of records. Records
 * made from the model alternate with the raw ones kept with the sheet, which go out at the anchor
 * where they were stored. INDEX comes near the start but holds positions of later records, so room
 * for it is left first and filled in last. The row extent is worked out once, before any record
 * that needs it, and serves INDEX, the cell table and DIMENSIONS. The cells themselves are left to
 * CellTableWriter.
 */
#include "workbook/biff/XlsSheetWriter.h"

#include "workbook/biff/BiffRecordBody.h"
#include "workbook/biff/BiffRecordIds.h"
#include "workbook/biff/XlsAnchors.h"
#include "workbook/biff/XlsCellWriter.h"
#include "workbook/biff/XlsPageSetup.h"
#include "workbook/biff/XlsRawPlaces.h"
#include "workbook/biff/XlsWriter.h"

#include <array>

namespace skyledger::xls {

namespace {

namespace s = anchor::sheet;

// A full record has a body of 2 + 8 * 1026 = 8210 bytes, which stays within the 8224 bytes BIFF8
// allows for one record body.
constexpr int kMaxMergesPerRecord = 1026;

// Made for a single write(): it holds references to the workbook, the tables and the stream, so
// all of them must outlive it.
class SheetWriter {
public:
    // raws_ is built from sheet_.records, so sheet_ must stay declared before it: members are
    // initialised in order of declaration, not in the order of this list.
    SheetWriter(const Workbook& book, int index, const FormatTables& formats,
                const std::vector<quint32>& strings, BiffStreamWriter& out)
        : book_(book), index_(index), sheet_(book.sheet(index)), formats_(formats), strings_(strings),
          out_(out), raws_(sheet_.records, s::Count) {}

    void write() {
        // These records are then all that is written: no BOF, INDEX or EOF is added around them,
        // and the model's cells and settings are not used.
        if (!raws_.whole().empty()) {
            writeRaws(out_, raws_.whole());
            return;
        }
        const SheetRows rows = sheetRows(sheet_);
        out_.record(rec::Bof, bofBody(0x0010));
        // The size is fixed here, as every later record lies behind it: 3 row blocks need 16 + 4 *
        // 3 = 28 bytes. patchIndex must fill exactly this room.
        const qsizetype indexAt = out_.placeholder(rec::Index, 16 + 4 * qsizetype(rows.blockCount));
        writeCalculation();
        writeRaws(out_, raws_.at(s::AfterBof));
        // Also writes the raw records of AfterDefaultRowHeight and AfterDefColWidth, which is why
        // those two anchors are missing from this list.
        const qsizetype defColWidthAt = writeDefaults();
        writeColumns();
        writeRaws(out_, raws_.at(s::AfterColumns));
        writeDimensions(rows);
        writeRaws(out_, raws_.at(s::AfterDimensions));
        const std::vector<quint32> dbCells =
            CellTableWriter(sheet_, formats_, strings_, raws_, out_).write(rows.rows);
        writeRaws(out_, raws_.at(s::AfterCells));
        writeWindow2();
        writeRaws(out_, raws_.at(s::AfterWindow2));
        // PANE goes before SELECTION, and its active pane is handed on so that a selection made up
        // by writeSelections falls in a pane that exists.
        const quint8 pane = writePane();
        writeRaws(out_, raws_.at(s::AfterPane));
        writeSelections(pane);
        writeRaws(out_, raws_.at(s::AfterSelection));
        writeMerges();
        writeRaws(out_, raws_.at(s::AfterMerges));
        writeConditionalFormats();
        writeRaws(out_, raws_.at(s::AfterConditionalFormats));
        out_.record(rec::Eof, {});
        // Can only run now: the DEFCOLWIDTH and DBCELL positions are known once those records are
        // written.
        patchIndex(indexAt, rows, defColWidthAt, dbCells);
    }

private:
    void writeCalculation();
    qsizetype writeDefaults();
    void writeColumns();
    void writeColumnRange(int first, int last, const ColumnInfo& info);
    void writeDimensions(const SheetRows& rows);
    void writeWindow2();
    quint8 writePane();
    void writeSelection(const PaneSelection& selection);
    void writeSelections(quint8 pane);
    void writeMerges();
    void writeConditionalFormat(size_t i, const ConditionalFormat& format);
    void writeConditionalFormats();
    void patchIndex(qsizetype at, const SheetRows& rows, qsizetype defColWidthAt,
                    const std::vector<quint32>& dbCells);

    const Workbook& book_;
    const int index_;
    const Worksheet& sheet_;
    const FormatTables& formats_;
    const std::vector<quint32>& strings_;
    BiffStreamWriter& out_;
    const RawPlaces raws_;
};

// The calculation and print settings of a sheet of ours; a sheet read from a file has its own.
void SheetWriter::writeCalculation() {
    // A single kept record of any kind skips the whole group; otherwise settings the sheet already
    // carries would be written twice.
    if (!raws_.empty()) return;
    u16Record(out_, rec::CalcMode, 1);
    u16Record(out_, rec::CalcCount, 100);
    u16Record(out_, rec::RefMode, 1);
    u16Record(out_, rec::Iteration, 0);
    out_.record(rec::Delta, body([](ByteWriter& w) { w.f64(0.001); }));
    u16Record(out_, rec::SaveRecalc, 1);
    u16Record(out_, rec::PrintHeaders, 0);
    u16Record(out_, rec::PrintGridlines, 0);
    u16Record(out_, rec::GridSet, 1);
    out_.record(rec::Guts, QByteArray(8, '\0'));
}

// DEFAULTROWHEIGHT, WSBOOL and DEFCOLWIDTH; returns where DEFCOLWIDTH lies, for the INDEX.
qsizetype SheetWriter::writeDefaults() {
    out_.record(rec::DefaultRowHeight, body([&](ByteWriter& w) {
                    w.u16(sheet_.defaultRowOptions);
                    w.u16(sheet_.defaultRowHeightTwips);
                }));
    const std::optional<PageSetup>& setup = sheet_.pageSetup;
    // With kept records no default is added here, since the loop below passes on the sheet's own
    // WSBOOL.
    if (raws_.empty()) u16Record(out_, rec::WsBool, setup ? wsBoolWithPageSetup(0x04C1, *setup) : 0x04C1);
    // Stands in for writeRaws so that one record can be altered on its way out; a WSBOOL whose
    // body is not two bytes long goes out untouched.
    for (const RawRecord* r : raws_.at(s::AfterDefaultRowHeight)) {
        // A sheet given a page setup of ours keeps its own WSBOOL with the fit flag set to match.
        if (setup && r->type == rec::WsBool && r->data.size() == 2)
            u16Record(out_, rec::WsBool,
                      wsBoolWithPageSetup(quint16(quint8(r->data[0]) | quint8(r->data[1]) << 8), *setup));
        else
            out_.record(r->type, r->data);
    }
    if (setup) writePageSetup(out_, *setup);
    // Taken before the record is written, so that INDEX points at its start.
    const qsizetype defColWidthAt = out_.pos();
    u16Record(out_, rec::DefColWidth, sheet_.defaultColumnWidth);
    writeRaws(out_, raws_.at(s::AfterDefColWidth));
    return defColWidthAt;
}

// One COLINFO per run of alike columns, then STANDARDWIDTH.
void SheetWriter::writeColumns() {
    int c = 0;
    while (c < kMaxColumns) {
        const ColumnInfo& info = sheet_.columnInfo(c);
        // A column without settings gets no COLINFO and also ends a run, so columns 0–2 and 4
        // alike with 3 absent make two records, 0–2 and 4–4.
        if (!info.present) {
            ++c;
            continue;
        }
        int last = c;
        while (last + 1 < kMaxColumns) {
            const ColumnInfo& next = sheet_.columnInfo(last + 1);
            // Every field writeColumnRange writes must be compared here; one left out would give
            // the whole run the first column's value.
            if (!next.present || next.widthUnits != info.widthUnits || next.format != info.format ||
                next.hidden != info.hidden || next.outlineLevel != info.outlineLevel ||
                next.collapsed != info.collapsed)
                break;
            ++last;
        }
        writeColumnRange(c, last, info);
        c = last + 1;
    }
    if (sheet_.standardWidthUnits) u16Record(out_, rec::StandardWidth, *sheet_.standardWidthUnits);
}

void SheetWriter::writeColumnRange(int first, int last, const ColumnInfo& info) {
    out_.record(rec::ColInfo, body([&](ByteWriter& w) {
                    w.u16(unsigned(first));
                    w.u16(unsigned(last));
                    w.u16(info.widthUnits);
                    w.u16(formats_.cellXf(info.format));
                    // The bits readColInfo takes apart, with 0x0002 set for every run. A hidden
                    // column of outline level 2 gives 0x0001 | 0x0002 | 0x0200 = 0x0203.
                    w.u16((info.hidden ? 0x0001 : 0) | 0x0002 | (unsigned(info.outlineLevel & 0x07) << 8) |
                          (info.collapsed ? 0x1000 : 0));
                    w.u16(0);
                }));
}

void SheetWriter::writeDimensions(const SheetRows& rows) {
    out_.record(rec::Dimensions, body([&](ByteWriter& w) {
                    // A negative first row means a sheet without rows to declare, stored as zeros.
                    // Otherwise the ends are one past the last: rows 0 to 9 are stored as 0 and
                    // 10.
                    const bool any = rows.firstRow >= 0;
                    w.u32(any ? quint32(rows.firstRow) : 0);
                    w.u32(any ? quint32(rows.lastRow + 1) : 0);
                    w.u16(any ? unsigned(rows.firstCol) : 0);
                    w.u16(any ? unsigned(rows.lastCol + 1) : 0);
                    w.u16(0);
                }));
}

// WINDOW2, and SCL when the sheet is zoomed.
void SheetWriter::writeWindow2() {
    const bool active = index_ == book_.activeSheet;
    const SheetView& v = sheet_.view;
    out_.record(rec::Window2, body([&](ByteWriter& w) {
                    const bool frozen = sheet_.panes.frozen;
                    // Frozen panes set two bits, 0x0008 and 0x0100. The active sheet is marked
                    // selected even if its own flag is off, while other selected sheets keep
                    // theirs. An active sheet with gridlines, headings, zeros, default grid colour
                    // and outline symbols gives 0x06B6.
                    w.u16((v.showFormulas ? 0x0001 : 0) | (v.showGridlines ? 0x0002 : 0) |
                          (v.showHeadings ? 0x0004 : 0) | (frozen ? 0x0008 : 0) | (v.showZeros ? 0x0010 : 0) |
                          (v.defaultGridColor ? 0x0020 : 0) | (v.rightToLeft ? 0x0040 : 0) |
                          (v.showOutlineSymbols ? 0x0080 : 0) | (frozen ? 0x0100 : 0) |
                          (v.tabSelected || active ? 0x0200 : 0) | (active ? 0x0400 : 0) |
                          (v.pageBreakPreview ? 0x0800 : 0));
                    w.u16(unsigned(v.firstVisible.row));
                    w.u16(unsigned(v.firstVisible.col));
                    w.u32(v.gridColorIndex);
                    w.u16(v.zoomPageBreakPreview);
                    w.u16(v.zoomNormal);
                    w.u32(0);
                }));
    // The zoom is written as a fraction over 100, so 75 becomes 75/100 and readScl gets 75 back.
    // Neither 100 nor an unset 0 needs a record.
    if (v.zoomPercent != 100 && v.zoomPercent != 0)
        out_.record(0x00A0, body([&](ByteWriter& w) {
                        w.u16(v.zoomPercent);
                        w.u16(100);
                    }));
}

// PANE for a frozen or split window; returns the active pane (3, top left, for none).
quint8 SheetWriter::writePane() {
    const PaneLayout& p = sheet_.panes;
    if (!p.frozen && !p.split) return 3;
    quint8 active = p.activePane;
    quint16 x = p.splitXTwips, y = p.splitYTwips;
    int top = p.scrollTopLeft.row, left = p.scrollTopLeft.col;
    // Frozen wins if both flags are set: x and y then count columns and rows instead of twips.
    if (p.frozen) {
        x = quint16(p.frozenCols);
        y = quint16(p.frozenRows);
        // The stored active pane is ignored here, since it may name a pane this layout lacks. Rows
        // and columns frozen give 0 (bottom right), rows alone 2 (bottom left), columns alone 1
        // (top right).
        active = p.frozenRows > 0 && p.frozenCols > 0 ? 0 : p.frozenRows > 0 ? 2 : p.frozenCols > 0 ? 1 : 3;
        // The scrolling part cannot start inside the frozen one: with 3 frozen rows and a stored
        // top row of 0, 3 is written.
        top = std::max(top, p.frozenRows);
        left = std::max(left, p.frozenCols);
    }
    out_.record(rec::Pane, body([&](ByteWriter& w) {
                    w.u16(x);
                    w.u16(y);
                    w.u16(unsigned(top));
                    w.u16(unsigned(left));
                    w.u8(active);
                    w.u8(0);
                }));
    return active;
}

void SheetWriter::writeSelection(const PaneSelection& sel) {
    out_.record(rec::Selection, body([&](ByteWriter& w) {
                    // At 6 bytes an area, 1000 areas keep the body at 9 + 6000 bytes, within one
                    // record.
                    const size_t count = std::min<size_t>(sel.ranges.size(), 1000);
                    const unsigned activeCol = unsigned(std::min(sel.active.col, kMaxColumns - 1));
                    w.u8(sel.pane);
                    w.u16(unsigned(sel.active.row));
                    w.u16(activeCol);
                    // Must point at an area that is really written: with 1200 areas and a stored
                    // index of 1100, it becomes 999.
                    w.u16(unsigned(count == 0 ? 0 : std::min<int>(sel.activeRange, int(count) - 1)));
                    w.u16(unsigned(std::max<size_t>(count, 1)));
                    // A selection without areas still needs one, so the active cell stands as the
                    // only area and the count above is 1.
                    if (count == 0) {
                        w.u16(unsigned(sel.active.row));
                        w.u16(unsigned(sel.active.row));
                        w.u8(activeCol);
                        w.u8(activeCol);
                    }
                    for (size_t i = 0; i < count; ++i) {
                        const CellRange& r = sel.ranges[i];
                        w.u16(unsigned(r.firstRow));
                        w.u16(unsigned(r.lastRow));
                        // Columns take one byte here, unlike the two of MERGEDCELLS, hence the
                        // clamp.
                        w.u8(unsigned(std::clamp(r.firstCol, 0, kMaxColumns - 1)));
                        w.u8(unsigned(std::clamp(r.lastCol, 0, kMaxColumns - 1)));
                    }
                }));
}

// The sheet's SELECTION records, or one on the active cell of the active pane.
void SheetWriter::writeSelections(quint8 pane) {
    // Stored selections keep their own pane numbers; the `pane` argument serves only the one made
    // up below.
    if (!sheet_.selections.empty()) {
        for (const PaneSelection& sel : sheet_.selections)
            writeSelection(sel);
        return;
    }
    PaneSelection sel;
    sel.pane = pane;
    // The first cell of the scrolling part: one frozen row and no frozen columns give row 1,
    // column 0, in pane 2.
    if (sheet_.panes.frozen) sel.active = CellRef{sheet_.panes.frozenRows, sheet_.panes.frozenCols};
    writeSelection(sel);
}

// MERGEDCELLS records of up to kMaxMergesPerRecord areas each, filled as the index is walked.
void SheetWriter::writeMerges() {
    // A record's body is built on the stack: a logbook has 200,000 areas.
    std::array<CellRange, kMaxMergesPerRecord> batch;
    size_t filled = 0;
    const auto flush = [&] {
        SmallBody<2 + 8 * kMaxMergesPerRecord> w;
        w.u16(unsigned(filled));
        for (size_t k = 0; k < filled; ++k) {
            w.u16(unsigned(batch[k].firstRow));
            w.u16(unsigned(batch[k].lastRow));
            w.u16(unsigned(batch[k].firstCol));
            w.u16(unsigned(batch[k].lastCol));
        }
        out_.record(rec::MergedCells, w.view());
        filled = 0;
    };
    sheet_.merges.forEachArea([&](const CellRange& area) {
        batch[filled++] = area;
        // Emptied as soon as it is full, so the next area never lands past the end of the batch.
        // 2500 areas make records of 1026, 1026 and 448.
        if (filled == batch.size()) flush();
    });
    // A sheet without merged areas, or with an exact multiple of the batch, gets no empty record.
    if (filled > 0) flush();
}

// CONDFMT with the bounds of its areas, then a CF per rule.
void SheetWriter::writeConditionalFormat(size_t i, const ConditionalFormat& format) {
    // Needs at least one area, which writeConditionalFormats checks. The bounds cover all areas,
    // even those past the 1000 written below.
    CellRange bound = format.ranges.front();
    for (const CellRange& r : format.ranges) {
        bound.firstRow = std::min(bound.firstRow, r.firstRow);
        bound.firstCol = std::min(bound.firstCol, r.firstCol);
        bound.lastRow = std::max(bound.lastRow, r.lastRow);
        bound.lastCol = std::max(bound.lastCol, r.lastCol);
    }
    // Excel 97 shows three rules per area; later versions and LibreOffice write and read more.
    const size_t ruleCount = format.rules.size();
    out_.record(rec::CondFmt, body([&](ByteWriter& w) {
                    w.u16(unsigned(ruleCount));
                    // 0 stands for no number of its own, so one is made from the place in the
                    // list: the third format gets (2 + 1) << 1 = 6. readCondFmt turns a number
                    // that matches its place back into 0.
                    w.u16(format.options ? format.options : unsigned((i + 1) << 1));
                    auto ref = [&w](const CellRange& r) {
                        w.u16(unsigned(r.firstRow));
                        w.u16(unsigned(r.lastRow));
                        w.u16(unsigned(r.firstCol));
                        w.u16(unsigned(r.lastCol));
                    };
                    ref(bound);
                    // 1000 areas make a body of 14 + 8000 bytes, within one record.
                    const size_t count = std::min<size_t>(format.ranges.size(), 1000);
                    w.u16(unsigned(count));
                    for (size_t k = 0; k < count; ++k)
                        ref(format.ranges[k]);
                }));
    // A kept raw record wins over the rule's fields. Code that changes the fields must empty `raw`
    // too, or the old rule is written.
    for (const ConditionalRule& rule : format.rules)
        out_.record(rec::Cf, rule.raw.isEmpty() ? conditionalRuleBody(rule) : rule.raw);
}

void SheetWriter::writeConditionalFormats() {
    for (size_t i = 0; i < sheet_.conditionalFormats.size(); ++i) {
        const ConditionalFormat& format = sheet_.conditionalFormats[i];
        // A format without areas or without rules is skipped, but still counts in `i`.
        if (!format.ranges.empty() && !format.rules.empty()) writeConditionalFormat(i, format);
    }
}

// INDEX: the rows with cells and where each row block's DBCELL is.
void SheetWriter::patchIndex(qsizetype at, const SheetRows& rows, qsizetype defColWidthAt,
                             const std::vector<quint32>& dbCells) {
    const bool any = rows.firstRow >= 0;
    out_.patch32(at, 0);
    out_.patch32(at + 4, any ? quint32(rows.firstRow) : 0);
    // One past the last row, as in DIMENSIONS.
    out_.patch32(at + 8, any ? quint32(rows.lastRow + 1) : 0);
    out_.patch32(at + 12, quint32(defColWidthAt));
    // One slot per row block, so the third block's position goes to at + 24; a block without a
    // DBCELL position gets 0. On reading, finish() compares the number of slots with the DBCELL
    // records met and reports a difference.
    for (int i = 0; i < rows.blockCount; ++i)
        out_.patch32(at + 16 + 4 * i, i < int(dbCells.size()) ? dbCells[size_t(i)] : 0);
}

} // namespace

// `index` picks the sheet and also decides, against the book's activeSheet, whether it is written
// as the active one.
void writeSheet(const Workbook& book, int index, const FormatTables& formats,
                const std::vector<quint32>& strings, BiffStreamWriter& out) {
    SheetWriter(book, index, formats, strings, out).write();
}

} // namespace skyledger::xls
