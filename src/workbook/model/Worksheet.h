#pragma once

#include "workbook/model/Cell.h"
#include "workbook/model/CellAddress.h"
#include "workbook/model/CellFormat.h"
#include "workbook/model/CellValue.h"
#include "workbook/model/MergeIndex.h"
#include "workbook/model/RawRecord.h"
#include "workbook/model/StringPool.h"
#include "workbook/model/WorkbookTables.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <optional>
#include <vector>

namespace skyledger::xls {

// FORMULA record option bits.
inline constexpr quint16 kFormulaAlwaysCalc = 0x0001;
inline constexpr quint16 kFormulaCalcOnLoad = 0x0002;
inline constexpr quint16 kFormulaShared = 0x0008;

// A cell formula: its BIFF8 tokens kept verbatim, and the result it had when last computed.
struct Formula {
    QByteArray tokens; // rgce, with absolute row/column numbers as in a FORMULA record (no ptgExp)
    CellValue cached;  // Empty when the result was an empty text... never; an empty cached text is Text ""
    quint16 flags = 0; // FORMULA record grbit
};

// Height, visibility and format of a row (ROW record).
struct RowInfo {
    quint16 heightTwips = 0; // 0: the sheet's default height
    bool customHeight = false;
    bool defaultHeightFlag = false; // the ROW record's top height bit (POI marks default-height rows so)
    bool hidden = false;
    bool hasFormat = false; // `format` applies to the empty cells of the row
    quint16 format = 0;
    quint8 outlineLevel = 0;
    bool collapsed = false;
    bool present = false; // the file had, or the writer should write, a ROW record

    double heightPoints(quint16 defaultTwips) const {
        return (heightTwips ? heightTwips : defaultTwips) / 20.0;
    }
};

// Width, visibility and format of a column (COLINFO record).
struct ColumnInfo {
    quint16 widthUnits = 0; // 1/256 of the width of "0" in the default font, padding included
    bool hidden = false;
    quint16 format = 0; // id in the FormatTable; applies to the empty cells of the column
    quint8 outlineLevel = 0;
    bool collapsed = false;
    bool present = false; // a COLINFO covers the column; otherwise the default width applies
};

// Column width in characters as the user sees it to the file's units and back: the width takes
// round(w * 7) + 5 pixels (maximum digit width 7 px plus padding), stored as 256 * px / 7, so 2.29
// is stored as 768.
quint16 columnWidthToUnits(double characters);
double columnWidthFromUnits(quint16 units);
// The pixel width of a column of `units` at the default font, as the viewer draws it.
int columnWidthPixels(quint16 units);

// Frozen or split panes (PANE record and WINDOW2 flags).
struct PaneLayout {
    bool frozen = false;
    bool split = false;      // an unfrozen split, kept as read
    int frozenRows = 0;      // frozen: rows above the bottom pane (M7 freezes 6 rows)
    int frozenCols = 0;      // frozen: columns left of the right pane (M7 freezes 12 columns)
    quint16 splitXTwips = 0; // unfrozen split position, as PANE stores it
    quint16 splitYTwips = 0;
    CellRef scrollTopLeft; // first visible cell of the bottom-right pane
    quint8 activePane = 3; // 0 bottom-right, 1 top-right, 2 bottom-left, 3 top-left

    // The top-left cell of the bottom-right pane (M7), or nullopt when not frozen.
    std::optional<CellRef> freezeCell() const {
        if (!frozen) return std::nullopt;
        return CellRef{frozenRows, frozenCols};
    }
};

// The selection of one pane (SELECTION record).
struct PaneSelection {
    quint8 pane = 3;
    CellRef active;
    int activeRange = 0; // index into ranges of the range holding the active cell
    std::vector<CellRange> ranges;
};

// How a sheet goes to paper in a spreadsheet program (the page settings records and the fit flag
// of WSBOOL), for a sheet of ours; a sheet read from a file keeps its own records as they are.
// Margins are in inches; the header and footer hold the spreadsheet's codes ("&L&F", "&P").
struct PageSetup {
    bool landscape = true;
    bool fitToPages = true;
    quint16 fitWidth = 1;  // pages across
    quint16 fitHeight = 0; // pages down; 0: as many as it takes
    quint16 paperSize = 9; // A4
    double leftMargin = 0.4, rightMargin = 0.4, topMargin = 0.6, bottomMargin = 0.6;
    double headerMargin = 0.3, footerMargin = 0.3;
    QString header;
    QString footer;
};

// Display settings of the sheet's window (WINDOW2, SCL).
struct SheetView {
    bool showFormulas = false;
    bool showGridlines = true;
    bool showHeadings = true;
    bool showZeros = true;
    bool defaultGridColor = true;
    bool rightToLeft = false;
    bool showOutlineSymbols = true;
    bool tabSelected = false;
    bool pageBreakPreview = false;
    CellRef firstVisible; // top-left visible cell of the top-left pane
    quint16 gridColorIndex = kAutomaticColor;
    quint16 zoomPercent = 100; // 100 when the file has no SCL record
    quint16 zoomPageBreakPreview = 0;
    quint16 zoomNormal = 0;
};

// Conditional format rule kinds and comparison operators, with their CF record codes.
enum class ConditionKind : quint8 { CellValue = 1, Formula = 2 };
enum class ConditionOperator : quint8 {
    None = 0,
    Between = 1,
    NotBetween = 2,
    Equal = 3,
    NotEqual = 4,
    Greater = 5,
    Less = 6,
    GreaterOrEqual = 7,
    LessOrEqual = 8,
};

// One rule of a conditional format (CF record). The model interprets the font colour and the
// strikethrough; any other formatting of a rule read from a file is kept in `raw`.
struct ConditionalRule {
    ConditionKind kind = ConditionKind::CellValue;
    ConditionOperator op = ConditionOperator::Equal;
    QByteArray formula1; // tokens, relative references taken from the top-left cell of the first range
    QByteArray formula2;
    std::optional<quint16> fontColor;
    std::optional<bool> fontStrike;
    // The CF record body as read when the rule carries formatting the model does not take apart;
    // when not empty the writer writes it unchanged and the fields above are informational.
    QByteArray raw;
};

// A conditional format: the ranges it covers and its rules (CONDFMT with its CF records).
struct ConditionalFormat {
    std::vector<CellRange> ranges;
    std::vector<ConditionalRule> rules;
    quint16 options = 0; // CONDFMT flags as read
};

namespace detail {
template <typename T> Q_NEVER_INLINE T& grownToHold(std::vector<T>& items, size_t at) {
    items.resize(at + 1);
    return items[at];
}
// Element `at` of a vector that grows to hold it. A reader fills rows and cells left to right, so
// the usual growth is by one into room already there: that stays inline, a reallocation does not.
template <typename T> T& slotAt(std::vector<T>& items, size_t at) {
    if (at < items.size()) return items[at];
    if (at == items.size() && at < items.capacity()) return items.emplace_back();
    return grownToHold(items, at);
}
} // namespace detail

// One worksheet: its cells with their texts and formulas, row and column settings, merged areas,
// panes, selection, conditional formats and the records passed through unread.
// Sheets are made by Workbook::addSheet and share the workbook's formats.
class Worksheet {
public:
    Worksheet(QString name, WorkbookTables* tables);
    Worksheet(const Worksheet&) = delete;
    Worksheet& operator=(const Worksheet&) = delete;

    QString name;
    quint8 visibility = 0; // BOUNDSHEET state: 0 visible, 1 hidden, 2 very hidden
    quint8 sheetType = 0;  // BOUNDSHEET type: 0 worksheet, 2 chart, 6 VB module (kept for pass-through)

    WorkbookTables& tables() { return *tables_; }
    const WorkbookTables& tables() const { return *tables_; }
    bool date1904() const { return tables_->date1904; }

    // --- cells -------------------------------------------------------------------------------
    // One past the last row that holds cells or row settings.
    int rowCount() const { return static_cast<int>(rows_.size()); }
    // The smallest range holding every stored cell (A1 alone for an empty sheet).
    CellRange usedRange() const;
    // The stored cells of a row, indexed by column (a gap is a Cell that does not exist).
    const std::vector<Cell>& rowCells(int row) const {
        if (row < 0 || row >= rowCount()) return noCells();
        return rows_[static_cast<size_t>(row)].cells;
    }
    // The stored cell, or nullptr when there is none.
    const Cell* cell(int row, int col) const {
        const auto& cells = rowCells(row);
        if (col < 0 || col >= static_cast<int>(cells.size())) return nullptr;
        const Cell& c = cells[static_cast<size_t>(col)];
        return c.exists() ? &c : nullptr;
    }
    // The stored cell, created with the format the position shows when there is none.
    Cell& touchCell(int row, int col);
    bool hasCell(int row, int col) const { return cell(row, col) != nullptr; }

    // For a reader filling the sheet: the cell at `row`, `col` created empty with the format id
    // `format`, for the caller to give its value (a kind with its number, or a text id from
    // internText); nullptr when the sheet holds that cell already.
    Cell* newCell(int row, int col, quint16 format) {
        Q_ASSERT(col >= 0 && col < kMaxColumns);
        Cell& c = detail::slotAt(rowStorage(row).cells, static_cast<size_t>(col));
        if (c.exists()) return nullptr;
        c.format = format;
        c.stored = 1;
        return &c;
    }

    // Room for `rows` rows (a reader that knows the sheet's extent), and some more for rows added
    // afterwards; more than the sheet's rows is taken as all of them.
    void reserveRows(int rows) {
        rows = std::clamp(rows, 0, kMaxRows);
        rows_.reserve(static_cast<size_t>(std::min(rows + rows / 8 + 64, kMaxRows)));
    }

    // Room for `columns` cells in the row, so a reader that knows a row's extent (its ROW record)
    // fills the row without regrowing it; more than the sheet's columns is taken as all of them.
    void reserveCells(int row, int columns);

    // The cell's value; a formula gives its cached result; an absent cell is Empty.
    CellValue value(int row, int col) const;
    CellValue value(CellRef r) const { return value(r.row, r.col); }
    // The text of a Text cell (empty otherwise) and its rich-text runs.
    const QString& text(const Cell& cell) const;
    const std::vector<TextRun>& textRuns(const Cell& cell) const;
    // The formula of a Formula cell, or nullptr.
    const Formula* formula(int row, int col) const;
    const Formula& formulaOf(const Cell& cell) const { return formulas_[cell.index]; }
    Formula& formulaOf(const Cell& cell) { return formulas_[cell.index]; }

    // Setting a value keeps the cell's format; a formula is replaced by the value.
    void setNumber(int row, int col, double value);
    void setText(int row, int col, const QString& text);
    void setRichText(int row, int col, const QString& text, std::vector<TextRun> runs);
    // A plain text's id in the sheet's string pool, and a text cell given by that id: a reader interns
    // each shared string once instead of once per cell that shows it.
    quint32 internText(const QString& text) { return strings_.intern(text); }
    void setTextId(int row, int col, quint32 textId);
    void setBoolean(int row, int col, bool value);
    void setError(int row, int col, ErrorCode code);
    void setValue(int row, int col, const CellValue& value);
    void setFormula(int row, int col, Formula formula);
    // Empties the cell's value and keeps its format (a formatted blank).
    void clearContent(int row, int col);
    // Removes the cell with its format: the position shows its row's or column's format again.
    void removeCell(int row, int col);

    // The format id the position shows: the cell's, else its row's, else its column's, else 0.
    quint16 formatId(int row, int col) const;
    const CellFormat& format(int row, int col) const { return tables_->formats.at(formatId(row, col)); }
    // Gives the cell (creating it blank when absent) the format id.
    void setFormatId(int row, int col, quint16 id);

    // --- rows and columns --------------------------------------------------------------------
    // The row's settings, created when absent.
    RowInfo& row(int r);
    // The row's settings, or nullptr when it has none.
    const RowInfo* rowInfo(int r) const;
    ColumnInfo& column(int c);
    const ColumnInfo& columnInfo(int c) const;
    // Replaces a row's or column's settings (a paste of whole rows or columns; `present` false removes them).
    void setRowInfo(int r, const RowInfo& info);
    void setColumnInfo(int c, const ColumnInfo& info);

    quint16 defaultColumnWidth = 8;            // DEFCOLWIDTH, characters
    std::optional<quint16> standardWidthUnits; // STANDARDWIDTH, when the file has it
    quint16 defaultRowHeightTwips = 255;       // DEFAULTROWHEIGHT
    quint16 defaultRowOptions = 0;             // DEFAULTROWHEIGHT flags

    // The width of a column in the file's units: its own or the default.
    quint16 columnWidthUnits(int c) const;
    // The height of a row in points: its own or the default.
    double rowHeightPoints(int r) const;

    // --- sheet-wide settings -----------------------------------------------------------------
    MergeIndex merges;
    std::vector<ConditionalFormat> conditionalFormats;
    PaneLayout panes;
    std::vector<PaneSelection> selections; // one per pane that has one; empty: A1
    SheetView view;
    std::optional<PageSetup> pageSetup; // written for a sheet without page settings of its own
    std::vector<RawRecord> records;     // records of the sheet the model does not interpret

    // The number of formula slots (for a codec that walks the formula table); some may be free.
    int formulaSlotCount() const { return static_cast<int>(formulas_.size()); }
    // The sheet's string pool (the codec reads runs and texts through it).
    const StringPool& strings() const { return strings_; }

private:
    struct Row {
        std::vector<Cell> cells;
        RowInfo info;
    };

    Row& rowStorage(int r) {
        Q_ASSERT(r >= 0 && r < kMaxRows);
        return detail::slotAt(rows_, static_cast<size_t>(r));
    }
    static const std::vector<Cell>& noCells();
    quint16 emptyFormatId(int row, int col) const;
    void releaseContent(Cell& cell);
    quint32 storeFormula(Formula formula);

    WorkbookTables* tables_;
    std::vector<Row> rows_;
    std::vector<ColumnInfo> columns_;
    StringPool strings_;
    std::vector<Formula> formulas_;
    std::vector<quint32> freeFormulas_;
};

} // namespace skyledger::xls
