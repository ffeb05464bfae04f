// A worksheet's row blocks, INDEX and DIMENSIONS as the cells are checked against them, and its
// columns, rows, window, panes, merged areas and conditional formats (SheetReader's layout records).
#include "workbook/biff/XlsSheetReader.h"
#include "workbook/biff/XlsWriter.h"

using namespace Qt::StringLiterals;

namespace skyledger::xls {

namespace {

// The font part of a rule's formatting: its colour and strikethrough, for the viewer.
void readDifferentialFont(ByteReader& in, ConditionalRule& rule) {
    try {
        const quint32 flags = in.u32();
        const quint16 flags2 = in.u16();
        if (flags & 0x02000000) { // number format part
            if (flags2 & 0x0001)
                in.skip(in.u16() - 2);
            else
                in.skip(2);
        }
        if (!(flags & 0x04000000)) return;
        const QByteArrayView font = in.bytes(118);
        ByteReader f(font);
        f.seek(68);
        const quint32 style = f.u32();
        f.seek(80);
        const qint32 color = f.i32();
        f.seek(88);
        const quint32 styleUnchanged = f.u32();
        if (color != -1) rule.fontColor = quint16(color);
        if (!(styleUnchanged & 0x80)) rule.fontStrike = (style & 0x80) != 0;
    } catch (const BiffError&) {
        // The formatting stays in the raw record; only the viewer's hints are missing.
    }
}

} // namespace

// A ROW record opens a block of rows when none is open; the cells that follow belong to them.
void SheetReader::readRowBlockStart(const BiffRecord& r) {
    usesRows_ = true;
    if (!inBlock_) {
        blockRows_.clear();
        inBlock_ = true;
        blockStart_ = r.offset;
        lastCell_.reset();
    }
    blockRows_.push_back(quint16(quint8(r.data[0]) | (quint8(r.data[1]) << 8)));
}

// DBCELL closes a block: it points back at the block's first ROW record, and a block holds at
// most 32 rows in ascending order, below those of the block before.
void SheetReader::readDbCell(const BiffRecord& r) {
    ++dbCells_;
    ByteReader in(r.data);
    const quint32 back = in.u32();
    if (in.remaining() % 2 != 0) throw BiffError(u"запись DBCELL неверной длины %1"_s.arg(r.data.size()));
    if (!inBlock_) return; // Excel writes one for a block of rows without ROW records too
    inBlock_ = false;
    lastCell_.reset();
    if (r.offset - qsizetype(back) != blockStart_)
        throw BiffError(u"индекс блока строк (DBCELL) указывает на смещение %1, а блок начинается на %2"_s
                            .arg(r.offset - qsizetype(back))
                            .arg(blockStart_));
    checkBlockRows();
    previousBlockEnd_ = blockRows_.back();
}

void SheetReader::checkBlockRows() const {
    if (blockRows_.size() > 32 || !std::is_sorted(blockRows_.begin(), blockRows_.end()) ||
        std::adjacent_find(blockRows_.begin(), blockRows_.end()) != blockRows_.end())
        throw BiffError(
            u"записи ROW блока строк не идут по возрастанию (строки %1…%2)"_s.arg(blockRows_.front() + 1)
                .arg(blockRows_.back() + 1));
    if (blockRows_.front() <= previousBlockEnd_)
        throw BiffError(
            u"блок строк %1…%2 идёт после блока, кончившегося строкой %3"_s.arg(blockRows_.front() + 1)
                .arg(blockRows_.back() + 1)
                .arg(previousBlockEnd_ + 1));
}

void SheetReader::readIndex(ByteReader& in) {
    if ((in.size() - 16) % 4 != 0 || in.size() < 16)
        throw BiffError(u"запись INDEX неверной длины %1"_s.arg(in.size()));
    in.u32();
    RowSpan span;
    span.firstRow = int(in.u32());
    span.lastRow = int(std::min<quint32>(in.u32(), kMaxRows));
    indexBlocks_ = int((in.size() - 16) / 4);
    index_ = span;
}

void SheetReader::readDimensions(ByteReader& in) {
    Dimensions d;
    d.firstRow = int(std::min<quint32>(in.u32(), kMaxRows));
    d.lastRow = int(std::min<quint32>(in.u32(), kMaxRows));
    d.firstCol = in.u16();
    d.lastCol = in.u16();
    dims_ = d;
    sheet_.reserveRows(d.lastRow); // one past the last row
    reach(anchor::sheet::AfterDimensions);
}

void SheetReader::finish(qsizetype eofOffset) {
    if (indexBlocks_ && *indexBlocks_ != dbCells_)
        problems_.flaw(
            u"индекс строк (INDEX) называет %1 блоков строк, а записей DBCELL %2 (%3)"_s.arg(*indexBlocks_)
                .arg(dbCells_)
                .arg(sheetPlace(sheet_.name, eofOffset)));
}

void SheetReader::readDefaultRowHeight(ByteReader& in) {
    sheet_.defaultRowOptions = in.u16();
    sheet_.defaultRowHeightTwips = in.u16();
    reach(anchor::sheet::AfterDefaultRowHeight);
}

void SheetReader::readDefColWidth(ByteReader& in) {
    sheet_.defaultColumnWidth = in.u16();
    reach(anchor::sheet::AfterDefColWidth);
}

void SheetReader::readStandardWidth(ByteReader& in) {
    sheet_.standardWidthUnits = in.u16();
    reach(anchor::sheet::AfterColumns);
}

void SheetReader::readColInfo(ByteReader& in) {
    const int first = in.u16();
    const int last = std::min<int>(in.u16(), kMaxColumns - 1);
    const quint16 width = in.u16();
    const quint16 xf = in.u16();
    const quint16 options = in.remaining() >= 2 ? in.u16() : 0;
    for (int c = first; c <= last; ++c) {
        ColumnInfo& column = sheet_.column(c);
        column.widthUnits = width;
        column.format = formats_.formatOf(xf);
        column.hidden = options & 0x0001;
        column.outlineLevel = quint8((options >> 8) & 0x07);
        column.collapsed = options & 0x1000;
        column.present = true;
    }
    reach(anchor::sheet::AfterColumns);
}

void SheetReader::readRow(ByteReader& in) {
    const int r = in.u16();
    in.u16();
    const int columnsEnd = in.u16(); // one past the row's last cell
    sheet_.reserveCells(r, columnsEnd);
    const quint16 height = in.u16();
    in.u16();
    in.u16();
    const quint16 options = in.u16();
    const quint16 xf = in.u16();
    RowInfo& row = sheet_.row(r);
    row.heightTwips = height & 0x7FFF;
    row.defaultHeightFlag = height & 0x8000;
    row.outlineLevel = quint8(options & 0x07);
    row.collapsed = options & 0x0010;
    row.hidden = options & 0x0020;
    row.customHeight = options & 0x0040;
    row.hasFormat = options & 0x0080;
    row.format = row.hasFormat ? formats_.formatOf(xf & 0x0FFF) : 0;
    row.present = true;
    reach(anchor::sheet::AfterCells);
}

void SheetReader::readMergedCells(const BiffRecord& r, BiffRecordStream& records) {
    if (stagedMerges_ == 0) reserveMerges(r, records);
    ByteReader in(r.data);
    readMerges(in, r.offset);
    reach(anchor::sheet::AfterMerges);
}

// Room for the areas of `first` and of the MERGEDCELLS records right after it (a sheet keeps
// them together), counted by what their lengths can hold: the list of 200,000 areas of a big
// logbook then never grows by copying, which left the old copies behind in memory.
void SheetReader::reserveMerges(const BiffRecord& first, BiffRecordStream records) {
    const auto areasIn = [](const BiffRecord& r) { return std::max<qsizetype>(r.data.size() - 2, 0) / 8; };
    qsizetype areas = areasIn(first);
    try {
        while (records.peekType() == rec::MergedCells)
            areas += areasIn(records.next());
    } catch (const BiffError&) {
        // a damaged record ends the count; reading it reports it
    }
    sheet_.merges.reserveStaged(size_t(areas));
}

// Every area within the sheet and clear of the others; single cells (some writers list them)
// merge nothing and are dropped.
void SheetReader::readMerges(ByteReader& in, qsizetype offset) {
    const quint16 count = in.u16();
    if (in.remaining() != 8 * qsizetype(count))
        throw BiffError(
            u"запись MERGEDCELLS объявляет %1 областей, а её длина %2 байт"_s.arg(count).arg(in.size()));
    // The length is checked: the areas are read straight from the body.
    const auto* field = reinterpret_cast<const uchar*>(in.rest().data());
    const auto next = [&field] {
        const int value = field[0] | (field[1] << 8);
        field += 2;
        return value;
    };
    for (quint16 i = 0; i < count; ++i) {
        CellRange area;
        area.firstRow = next();
        area.lastRow = next();
        area.firstCol = next();
        area.lastCol = next();
        if (!area.isValid())
            throw BiffError(u"объединённая область №%1 (строки %2–%3, столбцы %4–%5) неверна"_s.arg(i + 1)
                                .arg(area.firstRow + 1)
                                .arg(area.lastRow + 1)
                                .arg(area.firstCol + 1)
                                .arg(area.lastCol + 1));
        if (area.isSingleCell()) continue;
        sheet_.merges.stage(area);
        if (mergeRecords_.empty() || mergeRecords_.back().second != offset)
            mergeRecords_.emplace_back(stagedMerges_, offset);
        ++stagedMerges_;
    }
}

// The sheet's areas are indexed once, when all are read: an area that overlaps one listed
// before it is refused, named with the place of its record.
void SheetReader::indexMerges() {
    for (const MergeIndex::Refused& refused : sheet_.merges.indexStaged()) {
        const auto record = std::prev(std::upper_bound(
            mergeRecords_.begin(), mergeRecords_.end(), refused.position,
            [](size_t at, const std::pair<size_t, qsizetype>& rec) { return at < rec.first; }));
        problems_.flaw(u"объединённая область %1 перекрывает другую (%2)"_s.arg(
            rangeAddress(refused.area), sheetPlace(sheet_.name, record->second)));
    }
}

void SheetReader::readWindow2(ByteReader& in) {
    const quint16 options = in.u16();
    reach(anchor::sheet::AfterWindow2);
    SheetView& view = sheet_.view;
    view.showFormulas = options & 0x0001;
    view.showGridlines = options & 0x0002;
    view.showHeadings = options & 0x0004;
    sheet_.panes.frozen = options & 0x0008;
    view.showZeros = options & 0x0010;
    view.defaultGridColor = options & 0x0020;
    view.rightToLeft = options & 0x0040;
    view.showOutlineSymbols = options & 0x0080;
    view.tabSelected = options & 0x0200;
    view.pageBreakPreview = options & 0x0800;
    if (in.remaining() < 4) return;
    view.firstVisible.row = in.u16();
    view.firstVisible.col = in.u16();
    if (in.remaining() < 4) return;
    view.gridColorIndex = quint16(in.u32() & 0xFFFF);
    if (in.remaining() < 4) return;
    view.zoomPageBreakPreview = in.u16();
    view.zoomNormal = in.u16();
}

// SCL: the zoom as a fraction.
void SheetReader::readScl(ByteReader& in) {
    const quint16 numerator = in.u16();
    const quint16 denominator = in.u16();
    if (denominator != 0 && numerator != 0)
        sheet_.view.zoomPercent = quint16(std::clamp(numerator * 100 / denominator, 10, 400));
    reach(anchor::sheet::AfterWindow2);
}

void SheetReader::readPane(ByteReader& in) {
    PaneLayout& panes = sheet_.panes;
    const quint16 x = in.u16();
    const quint16 y = in.u16();
    panes.scrollTopLeft.row = in.u16();
    panes.scrollTopLeft.col = in.u16();
    panes.activePane = in.u8() & 0x03;
    if (panes.frozen) {
        panes.frozenCols = x;
        panes.frozenRows = y;
    } else {
        panes.split = true;
        panes.splitXTwips = x;
        panes.splitYTwips = y;
    }
    reach(anchor::sheet::AfterPane);
}

void SheetReader::readSelection(ByteReader& in) {
    PaneSelection selection;
    selection.pane = in.u8() & 0x03;
    selection.active.row = in.u16();
    selection.active.col = in.u16();
    selection.activeRange = in.u16();
    const quint16 count = in.u16();
    for (quint16 i = 0; i < count; ++i) {
        CellRange range;
        range.firstRow = in.u16();
        range.lastRow = in.u16();
        range.firstCol = in.u8();
        range.lastCol = in.u8();
        selection.ranges.push_back(range);
    }
    sheet_.selections.push_back(std::move(selection));
    reach(anchor::sheet::AfterSelection);
}

void SheetReader::readCondFmt(ByteReader& in) {
    ConditionalFormat format;
    in.u16(); // number of CF records: the ones that follow are counted as they come
    format.options = in.u16();
    in.skip(8); // bounding range, recomputed when written
    const quint16 count = in.u16();
    for (quint16 i = 0; i < count; ++i) {
        CellRange range;
        range.firstRow = in.u16();
        range.lastRow = in.u16();
        range.firstCol = in.u16();
        range.lastCol = in.u16();
        format.ranges.push_back(range);
    }
    // The number a writer gives by the format's place is no setting of its own.
    if (format.options == (sheet_.conditionalFormats.size() + 1) << 1) format.options = 0;
    sheet_.conditionalFormats.push_back(std::move(format));
    inConditionalFormat_ = true;
    reach(anchor::sheet::AfterConditionalFormats);
}

void SheetReader::readCf(QByteArrayView data) {
    if (sheet_.conditionalFormats.empty() || !inConditionalFormat_) {
        keep(BiffRecord{rec::Cf, data, 0}, place_);
        reach(anchor::sheet::AfterConditionalFormats);
        return;
    }
    ByteReader in(data);
    ConditionalRule rule;
    const quint8 kind = in.u8();
    rule.kind = kind == 2 ? ConditionKind::Formula : ConditionKind::CellValue;
    const quint8 op = in.u8();
    rule.op = op <= 8 ? ConditionOperator(op) : ConditionOperator::None;
    const quint16 length1 = in.u16();
    const quint16 length2 = in.u16();
    readDifferentialFont(in, rule);
    // The formulas sit at the end of the record, after the formatting.
    if (data.size() >= length1 + length2 + 6) {
        ByteReader tail(data.sliced(data.size() - length1 - length2));
        rule.formula1 = tail.bytes(length1).toByteArray();
        rule.formula2 = tail.bytes(length2).toByteArray();
    }
    // A rule whose record is what its fields make keeps nothing more: it is the same rule
    // as one made anew with those fields.
    if (data != QByteArrayView(conditionalRuleBody(rule))) rule.raw = data.toByteArray();
    sheet_.conditionalFormats.back().rules.push_back(std::move(rule));
    reach(anchor::sheet::AfterConditionalFormats);
}

} // namespace skyledger::xls
