/*
 * Stores a sheet's cells row by row and converts column widths and row heights between units. The
 * setters share one path: touchCell() finds or creates the cell, releaseContent() drops what it
 * held, then the new kind and payload are written. Numbers, booleans and error codes lie in the
 * cell itself, while texts and formulas lie in strings_ and formulas_ and the cell keeps an index.
 * Readers check bounds and fall back to empty values or defaults without creating anything.
 */
#include "workbook/model/Worksheet.h"

#include <algorithm>
#include <cmath>

namespace skyledger::xls {

// Goes through whole pixels, 7 a character plus 5 of padding, and then to 1/256 of a character:
// 8.43 gives 59 + 5 = 64 pixels and 2341 units. Results above 65535 are capped.
quint16 columnWidthToUnits(double characters) {
    if (characters <= 0) return 0;
    const double px = std::round(characters * 7.0) + 5.0;
    const double units = std::round(256.0 * px / 7.0);
    return units > 65535 ? 65535 : static_cast<quint16>(units);
}

// The way back, rounded to two decimals: 2341 units are 64 pixels, and 59 / 7 gives 8.43. A column
// no wider than its padding counts as 0.
double columnWidthFromUnits(quint16 units) {
    const double px = std::round(units * 7.0 / 256.0);
    if (px <= 5) return 0;
    return std::round((px - 5.0) / 7.0 * 100.0) / 100.0;
}

int columnWidthPixels(quint16 units) {
    return static_cast<int>(std::round(units * 7.0 / 256.0));
}

Worksheet::Worksheet(QString sheetName, WorkbookTables* tables)
    : name(std::move(sheetName)), tables_(tables) {}

CellRange Worksheet::usedRange() const {
    // Starts inside out, so that the first cell found sets all four edges. If none is found the
    // range stays invalid and the top left cell is returned, the same answer as for a sheet with
    // only that cell. Blank cells that exist count as used.
    CellRange used(kMaxRows, kMaxColumns, -1, -1);
    for (int r = 0; r < rowCount(); ++r) {
        const auto& cells = rows_[static_cast<size_t>(r)].cells;
        for (int c = 0; c < static_cast<int>(cells.size()); ++c) {
            if (!cells[static_cast<size_t>(c)].exists()) continue;
            used.firstRow = std::min(used.firstRow, r);
            used.lastRow = std::max(used.lastRow, r);
            used.firstCol = std::min(used.firstCol, c);
            used.lastCol = std::max(used.lastCol, c);
        }
    }
    return used.isValid() ? used : CellRange(0, 0);
}

const std::vector<Cell>& Worksheet::noCells() {
    static const std::vector<Cell> none;
    return none;
}

namespace {

// The cell at `col` of a row's cells; one not stored yet becomes a blank with the format
// `formatOfNew` gives.
template <typename F> Cell& storedCellAt(std::vector<Cell>& cells, int col, F&& formatOfNew) {
    Q_ASSERT(col >= 0 && col < kMaxColumns);
    Cell& c = detail::slotAt(cells, static_cast<size_t>(col));
    // A slot can lie in the row's vector without holding a cell, as a gap left of a stored one.
    // The format is asked for only in this case; an existing cell keeps its own.
    if (!c.exists()) {
        c = Cell{};
        c.format = formatOfNew();
        c.stored = 1;
    }
    return c;
}

} // namespace

// The reference points into the row's vector, so creating another cell may invalidate it.
Cell& Worksheet::touchCell(int row, int col) {
    return storedCellAt(rowStorage(row).cells, col, [&] { return emptyFormatId(row, col); });
}

void Worksheet::reserveCells(int row, int columns) {
    rowStorage(row).cells.reserve(static_cast<size_t>(std::clamp(columns, 0, kMaxColumns)));
}

CellValue Worksheet::value(int row, int col) const {
    const Cell* c = cell(row, col);
    if (!c) return {};
    switch (c->kind) {
    case CellKind::Empty:
        return {};
    case CellKind::Number:
        return CellValue::fromNumber(c->number);
    case CellKind::Text:
        return CellValue::fromText(strings_.text(c->index));
    case CellKind::Boolean:
        return CellValue::fromBoolean(c->number != 0);
    case CellKind::Error:
        // The error code travels as a double in the number field, as setError() stored it.
        return {ValueKind::Error, c->number, {}};
    case CellKind::Formula:
        // The result stored with the formula; nothing is calculated here.
        return formulas_[c->index].cached;
    }
    return {};
}

const QString& Worksheet::text(const Cell& c) const {
    static const QString empty;
    return c.kind == CellKind::Text ? strings_.text(c.index) : empty;
}

const std::vector<TextRun>& Worksheet::textRuns(const Cell& c) const {
    static const std::vector<TextRun> none;
    return c.kind == CellKind::Text ? strings_.runs(c.index) : none;
}

// The pointer is for immediate use: storing another formula can move the array, and clearing this
// cell empties the slot and frees it for reuse.
const Formula* Worksheet::formula(int row, int col) const {
    const Cell* c = cell(row, col);
    return c && c->kind == CellKind::Formula ? &formulas_[c->index] : nullptr;
}

// Must run before a cell's kind is overwritten, because the kind alone tells that a formula slot
// has to be given back. The cell's format stays. A text stays in the pool, where other cells may
// share it.
void Worksheet::releaseContent(Cell& c) {
    if (c.kind == CellKind::Formula) {
        formulas_[c.index] = Formula{};
        freeFormulas_.push_back(c.index);
    }
    c.kind = CellKind::Empty;
    c.number = 0;
    c.index = 0;
}

quint32 Worksheet::storeFormula(Formula f) {
    // Takes the slot freed last: after the formula in slot 3 is cleared, the next one stored gets
    // index 3 and the array doesn't grow.
    if (!freeFormulas_.empty()) {
        const quint32 id = freeFormulas_.back();
        freeFormulas_.pop_back();
        formulas_[id] = std::move(f);
        return id;
    }
    formulas_.push_back(std::move(f));
    return static_cast<quint32>(formulas_.size() - 1);
}

void Worksheet::setNumber(int row, int col, double v) {
    Cell& c = touchCell(row, col);
    releaseContent(c);
    c.kind = CellKind::Number;
    c.number = v;
}

void Worksheet::setText(int row, int col, const QString& t) {
    Cell& c = touchCell(row, col);
    releaseContent(c);
    c.kind = CellKind::Text;
    c.index = strings_.intern(t);
}

// The id must come from this sheet's own string pool. The assertion checks just the range, and
// only in builds that keep assertions.
void Worksheet::setTextId(int row, int col, quint32 textId) {
    Q_ASSERT(textId < static_cast<quint32>(strings_.size()));
    Cell& c = touchCell(row, col);
    releaseContent(c);
    c.kind = CellKind::Text;
    c.index = textId;
}

// With an empty run list the text becomes a shared plain one, as with setText().
void Worksheet::setRichText(int row, int col, const QString& t, std::vector<TextRun> runs) {
    Cell& c = touchCell(row, col);
    releaseContent(c);
    c.kind = CellKind::Text;
    c.index = strings_.add(t, std::move(runs));
}

void Worksheet::setBoolean(int row, int col, bool v) {
    Cell& c = touchCell(row, col);
    releaseContent(c);
    c.kind = CellKind::Boolean;
    c.number = v ? 1 : 0;
}

void Worksheet::setError(int row, int col, ErrorCode code) {
    Cell& c = touchCell(row, col);
    releaseContent(c);
    c.kind = CellKind::Error;
    c.number = static_cast<double>(code);
}

void Worksheet::setValue(int row, int col, const CellValue& v) {
    switch (v.kind) {
    case ValueKind::Empty:
        // An empty value keeps an existing cell and its format, and creates no cell where there is
        // none.
        clearContent(row, col);
        return;
    case ValueKind::Number:
        setNumber(row, col, v.number);
        return;
    case ValueKind::Text:
        setText(row, col, v.text);
        return;
    case ValueKind::Boolean:
        setBoolean(row, col, v.boolean());
        return;
    case ValueKind::Error:
        setError(row, col, v.error());
        return;
    }
}

void Worksheet::setFormula(int row, int col, Formula f) {
    Cell& c = touchCell(row, col);
    releaseContent(c);
    c.kind = CellKind::Formula;
    c.index = storeFormula(std::move(f));
}

// Looks the cell up without touchCell(), which would create one just to empty it.
void Worksheet::clearContent(int row, int col) {
    if (row < 0 || row >= rowCount()) return;
    auto& cells = rows_[static_cast<size_t>(row)].cells;
    if (col < 0 || col >= static_cast<int>(cells.size()) || !cells[static_cast<size_t>(col)].exists()) return;
    releaseContent(cells[static_cast<size_t>(col)]);
}

void Worksheet::removeCell(int row, int col) {
    if (row < 0 || row >= rowCount()) return;
    auto& cells = rows_[static_cast<size_t>(row)].cells;
    if (col < 0 || col >= static_cast<int>(cells.size())) return;
    // Gives back a formula slot before the cell is overwritten; afterwards its index would be
    // lost.
    releaseContent(cells[static_cast<size_t>(col)]);
    cells[static_cast<size_t>(col)] = Cell{};
    // Keeps the row's vector ending at an existing cell: with cells in columns 0 and 5, removing
    // column 5 also drops the gaps 4 to 1 and leaves one entry.
    while (!cells.empty() && !cells.back().exists())
        cells.pop_back();
}

quint16 Worksheet::formatId(int row, int col) const {
    if (const Cell* c = cell(row, col)) return c->format;
    return emptyFormatId(row, col);
}

// The format a position without a cell shows: its row's, else its column's.
quint16 Worksheet::emptyFormatId(int row, int col) const {
    // A row can be present without a format of its own, for instance with only a height set; the
    // column then decides.
    if (const RowInfo* ri = rowInfo(row); ri && ri->hasFormat) return ri->format;
    if (col >= 0 && col < static_cast<int>(columns_.size())) {
        const ColumnInfo& ci = columns_[static_cast<size_t>(col)];
        if (ci.present) return ci.format;
    }
    return 0;
}

void Worksheet::setFormatId(int row, int col, quint16 id) {
    // A new cell takes `id` at once: the format its position would show is not needed.
    storedCellAt(rowStorage(row).cells, col, [id] { return id; }).format = id;
}

// Marks the row as present even if the caller changes nothing; use rowInfo() just to look.
RowInfo& Worksheet::row(int r) {
    RowInfo& info = rowStorage(r).info;
    info.present = true;
    return info;
}

const RowInfo* Worksheet::rowInfo(int r) const {
    if (r < 0 || r >= rowCount()) return nullptr;
    const RowInfo& info = rows_[static_cast<size_t>(r)].info;
    return info.present ? &info : nullptr;
}

ColumnInfo& Worksheet::column(int c) {
    Q_ASSERT(c >= 0 && c < kMaxColumns);
    // All columns are allocated at once, so a reference returned here isn't moved when another
    // column is set up.
    if (columns_.empty()) columns_.resize(kMaxColumns);
    ColumnInfo& info = columns_[static_cast<size_t>(c)];
    if (!info.present) {
        info.present = true;
        info.widthUnits = columnWidthUnits(c);
    }
    return info;
}

const ColumnInfo& Worksheet::columnInfo(int c) const {
    static const ColumnInfo none;
    if (c < 0 || c >= static_cast<int>(columns_.size())) return none;
    return columns_[static_cast<size_t>(c)];
}

void Worksheet::setRowInfo(int r, const RowInfo& info) {
    // An absent entry isn't worth creating a row for, but on a stored row it does replace the
    // settings and so resets them.
    if (!info.present && r >= rowCount()) return;
    rowStorage(r).info = info;
}

void Worksheet::setColumnInfo(int c, const ColumnInfo& info) {
    Q_ASSERT(c >= 0 && c < kMaxColumns);
    if (!info.present && columns_.empty()) return;
    if (columns_.empty()) columns_.resize(kMaxColumns);
    columns_[static_cast<size_t>(c)] = info;
}

// The column's own width comes first, then the sheet's standard width, then the default in
// characters.
quint16 Worksheet::columnWidthUnits(int c) const {
    const ColumnInfo& info = columnInfo(c);
    if (info.present) return info.widthUnits;
    if (standardWidthUnits) return *standardWidthUnits;
    // DEFCOLWIDTH counts characters; the column adds 5 pixels of padding and rounds up to 8 pixels
    // (8 characters give the familiar 64 pixels, 8.43 characters).
    const int px = (defaultColumnWidth * 7 + 5 + 7) / 8 * 8;
    // The division drops the fraction: 64 pixels give 2340 units, where columnWidthToUnits(8.43)
    // rounds to 2341. Both read back as 64 pixels.
    return static_cast<quint16>(px * 256 / 7);
}

double Worksheet::rowHeightPoints(int r) const {
    const RowInfo* info = rowInfo(r);
    // Twenty twips make a point, so 255 twips are 12.75 points.
    return info ? info->heightPoints(defaultRowHeightTwips) : defaultRowHeightTwips / 20.0;
}

} // namespace skyledger::xls
