/*
 * Turns the state of a sheet or a whole workbook into a digest by feeding its fields, in a fixed
 * order, to one hasher per call. The add() overloads break values down to raw bytes, which collect
 * in a buffer before they reach the ContentHasher, and result() closes the stream. Lists of
 * varying length inside a sheet go in behind their length or end with a marker, so that an entry
 * can't pass for part of what follows. A field that isn't added here can change without changing
 * the digest, and reordering the add() calls gives other digests for the same state.
 */
#include "workbook/model/StateHash.h"

#include "base/ContentHasher.h"

#include "workbook/model/Workbook.h"
#include "workbook/model/Worksheet.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <type_traits>

namespace skyledger::xls {

namespace {

// Every field goes in with its size, so that two different runs of fields never read alike. Fields
// are gathered in a buffer and hashed a few kilobytes at a time: a logbook has half a million cells.
class StateHasher {
public:
    void addBytes(const void* data, size_t size) {
        // More than 4096 bytes skip the buffer. What is already gathered must be flushed first, or
        // the bytes would reach the hash out of order.
        if (size > kBuffer / 4) {
            flush();
            hash_.add(data, size);
            return;
        }
        // Keeps used_ within kBuffer: with 16380 bytes gathered, 8 more would end at 16388, so the
        // buffer is emptied and they go in at offset 0.
        if (used_ + size > kBuffer) flush();
        std::memcpy(buffer_ + used_, data, size);
        used_ += size;
    }
    // Takes the value's bytes as they lie in memory, so the width of the type counts (an int adds
    // 4 bytes, a quint16 adds 2), and 0.0 and -0.0 hash differently although they compare equal.
    template <typename T> std::enable_if_t<std::is_arithmetic_v<T> || std::is_enum_v<T>> add(T value) {
        addBytes(&value, sizeof value);
    }
    void add(const QString& text) {
        // The length goes first so that neighbouring texts can't trade characters: "ab", "c" and
        // "a", "bc" would otherwise give the same bytes.
        add(text.size());
        addBytes(text.constData(), size_t(text.size()) * sizeof(QChar));
    }
    void add(const QByteArray& bytes) {
        add(bytes.size());
        addBytes(bytes.constData(), size_t(bytes.size()));
    }
    template <typename T> void add(const std::optional<T>& value) {
        // The flag tells a missing value from one that is present and zero.
        add(value.has_value());
        if (value) add(*value);
    }
    void add(const CellRef& ref) {
        add(ref.row);
        add(ref.col);
    }
    void add(const CellRange& range) {
        add(range.firstRow);
        add(range.firstCol);
        add(range.lastRow);
        add(range.lastCol);
    }
    void add(const RawRecord& record) {
        add(record.type);
        add(record.data);
        add(record.anchor);
    }

    QByteArray result() {
        // The last fields may still be in the buffer and would otherwise be missing from the
        // digest.
        flush();
        return hash_.digest();
    }

private:
    void flush() {
        hash_.add(buffer_, used_);
        used_ = 0;
    }

    static constexpr size_t kBuffer = 16384;
    ContentHasher hash_;
    // Not initialised; only the first used_ bytes hold data.
    unsigned char buffer_[kBuffer];
    size_t used_ = 0;
};

// Must compare the same fields that addRowInfo() hashes: addSheetContents() leaves out a row
// without cells when this finds its settings plain, so a difference in a field not compared here
// would go unnoticed.
bool sameRowInfo(const RowInfo& a, const RowInfo& b) {
    return a.heightTwips == b.heightTwips && a.customHeight == b.customHeight &&
           a.defaultHeightFlag == b.defaultHeightFlag && a.hidden == b.hidden && a.hasFormat == b.hasFormat &&
           a.format == b.format && a.outlineLevel == b.outlineLevel && a.collapsed == b.collapsed &&
           a.present == b.present;
}

void addRowInfo(StateHasher& h, const RowInfo& row) {
    h.add(row.heightTwips);
    h.add(row.customHeight);
    h.add(row.defaultHeightFlag);
    h.add(row.hidden);
    h.add(row.hasFormat);
    h.add(row.format);
    h.add(row.outlineLevel);
    h.add(row.collapsed);
    h.add(row.present);
}

// The cells of a row that exist, each with its column: how the row's storage happens to be laid
// out (room left by a removed cell) makes no difference.
void addCells(StateHasher& h, const Worksheet& sheet, const std::vector<Cell>& cells) {
    for (size_t c = 0; c < cells.size(); ++c) {
        const Cell& cell = cells[c];
        if (!cell.exists()) continue;
        // The column number makes the gaps count: the same value moved from column 2 to column 3
        // gives another digest.
        h.add(c);
        h.add(cell.kind);
        h.add(cell.format);
        switch (cell.kind) {
        case CellKind::Text:
            // The text itself is hashed and not its pool id, because ids depend on the order in
            // which texts were added and may differ between sheets that show the same.
            h.add(sheet.text(cell));
            h.add(sheet.textRuns(cell).size());
            for (const TextRun& run : sheet.textRuns(cell)) {
                h.add(run.firstChar);
                h.add(run.font);
            }
            break;
        case CellKind::Formula: {
            // Likewise the formula's content and not its slot, which may be one reused from a
            // cleared formula. The cached result is included, so a recalculation that changes it
            // changes the digest.
            const Formula& formula = sheet.formulaOf(cell);
            h.add(formula.tokens);
            h.add(formula.cached.kind);
            h.add(formula.cached.number);
            h.add(formula.cached.text);
            h.add(formula.flags);
            break;
        }
        // A blank cell still counts through its column, kind and format.
        case CellKind::Empty:
            break;
        default:
            // Numbers, booleans and errors share this field. The number 1 and TRUE both hold 1.0
            // here; the kind added above keeps them apart.
            h.add(cell.number);
            break;
        }
    }
    // Can't be mistaken for another cell, since no column number begins with four 0xFF bytes.
    h.add(-1); // the row's end
}

void addView(StateHasher& h, const Worksheet& sheet) {
    const SheetView& v = sheet.view;
    h.add(v.showFormulas);
    h.add(v.showGridlines);
    h.add(v.showHeadings);
    h.add(v.showZeros);
    h.add(v.defaultGridColor);
    h.add(v.rightToLeft);
    h.add(v.showOutlineSymbols);
    h.add(v.tabSelected);
    h.add(v.pageBreakPreview);
    h.add(v.firstVisible);
    h.add(v.gridColorIndex);
    h.add(v.zoomPercent);
    h.add(v.zoomPageBreakPreview);
    h.add(v.zoomNormal);
}

// What a sheet shows and how, apart from its contents: name, defaults, panes, selections, view.
void addSheetSettings(StateHasher& h, const Worksheet& sheet) {
    h.add(sheet.name);
    h.add(sheet.visibility);
    h.add(sheet.sheetType);
    h.add(sheet.defaultColumnWidth);
    h.add(sheet.standardWidthUnits);
    h.add(sheet.defaultRowHeightTwips);
    h.add(sheet.defaultRowOptions);
    const PaneLayout& p = sheet.panes;
    h.add(p.frozen);
    h.add(p.split);
    h.add(p.frozenRows);
    h.add(p.frozenCols);
    h.add(p.splitXTwips);
    h.add(p.splitYTwips);
    h.add(p.scrollTopLeft);
    h.add(p.activePane);
    h.add(sheet.selections.size());
    for (const PaneSelection& s : sheet.selections) {
        h.add(s.pane);
        h.add(s.active);
        h.add(s.activeRange);
        h.add(s.ranges.size());
        for (const CellRange& range : s.ranges)
            h.add(range);
    }
    addView(h, sheet);
}

// The sheet's contents: rows and their cells, columns, merged areas, conditional formats, records.
void addSheetContents(StateHasher& h, const Worksheet& sheet) {
    // Only rows that hold something, each with its number: rows made and emptied again leave none.
    const RowInfo plain;
    for (int r = 0; r < sheet.rowCount(); ++r) {
        const RowInfo* info = sheet.rowInfo(r);
        const std::vector<Cell>& cells = sheet.rowCells(r);
        const bool hasCells =
            std::any_of(cells.begin(), cells.end(), [](const Cell& c) { return c.exists(); });
        const bool hasSettings = info && !sameRowInfo(*info, plain);
        if (!hasCells && !hasSettings) continue;
        h.add(r);
        // A row can have cells but no settings of its own; it then hashes the plain ones, so the
        // same number of bytes comes before its cells.
        addRowInfo(h, info ? *info : plain);
        addCells(h, sheet, cells);
    }
    // Ends the list of rows, whose count isn't known beforehand; row numbers are never negative.
    h.add(-1);
    // Goes over the full width and not just the stored columns: columnInfo() gives an absent entry
    // for those not stored, so it makes no difference whether the sheet has allocated its columns
    // yet.
    for (int c = 0; c < kMaxColumns; ++c) {
        const ColumnInfo& column = sheet.columnInfo(c);
        h.add(column.present);
        if (!column.present) continue;
        h.add(column.widthUnits);
        h.add(column.hidden);
        h.add(column.format);
        h.add(column.outlineLevel);
        h.add(column.collapsed);
    }
    h.add(sheet.merges.count());
    // Areas come in insertion order, so the same areas added in another order give another digest.
    sheet.merges.forEachArea([&](const CellRange& area) { h.add(area); });
    h.add(sheet.conditionalFormats.size());
    for (const ConditionalFormat& format : sheet.conditionalFormats) {
        h.add(format.ranges.size());
        for (const CellRange& range : format.ranges)
            h.add(range);
        h.add(format.options);
        h.add(format.rules.size());
        for (const ConditionalRule& rule : format.rules) {
            h.add(rule.kind);
            h.add(rule.op);
            h.add(rule.formula1);
            h.add(rule.formula2);
            h.add(rule.fontColor);
            h.add(rule.fontStrike);
            h.add(rule.raw);
        }
    }
    h.add(sheet.records.size());
    for (const RawRecord& record : sheet.records)
        h.add(record);
}

} // namespace

QByteArray sheetStateHash(const Worksheet& sheet) {
    StateHasher h;
    addSheetSettings(h, sheet);
    addSheetContents(h, sheet);
    return h.result();
}

// Two digests can be compared only when both were made with the same list in the same order: {0,
// 1} and {1, 0} differ for an unchanged workbook. A cell value changed on a sheet that isn't
// listed doesn't show.
QByteArray workbookStateHash(const Workbook& book, const std::vector<int>& sheetsWithContents) {
    StateHasher h;
    h.add(book.activeSheet);
    h.add(book.firstVisibleTab);
    h.add(book.selectedTabCount);
    h.add(book.window.x);
    h.add(book.window.y);
    h.add(book.window.width);
    h.add(book.window.height);
    h.add(book.window.options);
    h.add(book.window.tabRatio);
    h.add(book.date1904());
    // The tables only grow: a format or font is added once, and never changed.
    h.add(book.formats().size());
    h.add(book.fonts().size());
    h.add(book.styleFormats.size());
    for (const CellFormat& style : book.styleFormats)
        h.add(qHash(style)); // 64 bits a style: styles are few and seldom change
    h.add(book.palette.size());
    for (quint32 colour : book.palette)
        h.add(colour);
    h.add(book.codepage);
    h.add(book.names.size());
    for (const DefinedName& name : book.names) {
        h.add(name.name);
        h.add(name.builtin);
        h.add(name.sheetIndex);
        h.add(name.tokens);
        h.add(name.options);
        h.add(name.shortcut);
        h.add(name.extra);
    }
    h.add(book.externSheets.size());
    for (const ExternSheetRef& ref : book.externSheets) {
        h.add(ref.supbook);
        h.add(ref.firstSheet);
        h.add(ref.lastSheet);
    }
    h.add(book.records.size());
    for (const RawRecord& record : book.records)
        h.add(record);
    h.add(book.sheetCount());
    for (int i = 0; i < book.sheetCount(); ++i)
        addSheetSettings(h, book.sheet(i));
    for (int i : sheetsWithContents) {
        h.add(i);
        // An index outside the workbook adds just its number, so a list may name a sheet that
        // doesn't exist.
        if (i >= 0 && i < book.sheetCount()) addSheetContents(h, book.sheet(i));
    }
    return h.result();
}

} // namespace skyledger::xls
