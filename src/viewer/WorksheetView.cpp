/*
 * Draws a worksheet grid with headers and frozen panes, and turns keys and mouse input into cell
 * moves, range selections and edits. The scroll bars count rows and columns past the frozen ones
 * instead of pixels, and the geometry helpers turn their values, the sheet's own sizes and scale_
 * into viewport positions for painting and hit testing. Key and mouse moves end in
 * setActiveCell(), which commits an open edit, places the selection anchor, scrolls the cell into
 * view and emits the change. An edit runs from startEditing() to commitEditing() or
 * cancelEditing() and remembers its cell in editing_, apart from active_. A new sheet has to come
 * in through setSheet(), which rebuilds the geometry and the last used cell that the scroll range
 * and Ctrl moves depend on.
 */
#include "viewer/WorksheetView.h"

#include "base/UserDialogs.h"
#include "workbook/edit/CellEditText.h"
#include "workbook/edit/SheetFormatting.h"
#include "workbook/model/Worksheet.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {
const QColor kHeaderBackground(0xF3, 0xF3, 0xF3);
const QColor kHeaderActive(0xD2, 0xD2, 0xD2);
const QColor kHeaderLine(0xC0, 0xC0, 0xC0);
const QColor kFreezeLine(0x80, 0x80, 0x80);
const QColor kActiveFrame(0x21, 0x73, 0x46);
// The fourth number is alpha: 0x30 of 0xFF is about a fifth, so the text painted before the tint
// still shows through it.
const QColor kSelectionTint(0x21, 0x73, 0x46, 0x30);
} // namespace

WorksheetView::WorksheetView(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName(u"sheetView"_s);
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background with this attribute, so paintEvent() has to cover the
    // whole viewport itself; its white fill does that before anything else.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // The viewport passes focus on to the view, whose keyPressEvent() handles the keys.
    viewport()->setFocusProxy(this);
    // The editor is a child of the viewport, so the rectangle from cellRect() can serve as its
    // geometry directly, and Qt deletes it with its parent.
    editor_ = new QLineEdit(viewport());
    editor_->setObjectName(u"cellEditor"_s);
    editor_->setFrame(false);
    editor_->hide();
    editor_->installEventFilter(this);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

WorksheetView::~WorksheetView() = default;

// The view keeps the raw pointer and does not own the sheet, so the sheet must stay alive until
// another call replaces it. With nullptr the geometry is dropped, the active cell becomes a
// default CellRef and the signal is still emitted.
void WorksheetView::setSheet(xls::Worksheet* sheet, const SheetRenderer& renderer) {
    // Text still in the editor belongs to the old sheet's cell and is dropped, not committed.
    cancelEditing();
    sheet_ = sheet;
    renderer_ = renderer;
    geometry_ = sheet ? std::make_unique<SheetGeometry>(*sheet) : nullptr;
    active_ = sheet ? xls::activeCell(*sheet) : xls::CellRef{};
    anchor_ = active_;
    findLastUsedCell();
    // A zoom outside 10 to 400 percent counts as unset: 0 gives scale 1.0, while 85 gives 0.85.
    // This and the active and last used cells must be set before updateScrollBars(), which
    // computes the range from them.
    scale_ = sheet && sheet->view.zoomPercent >= 10 && sheet->view.zoomPercent <= 400
                 ? sheet->view.zoomPercent / 100.0
                 : 1.0;
    updateScrollBars();
    if (sheet) {
        const xls::CellRef top = sheet->panes.frozen ? sheet->panes.scrollTopLeft : sheet->view.firstVisible;
        scrollTo(top);
        ensureVisible(active_);
    }
    viewport()->update();
    emit activeCellChanged(active_);
}

int WorksheetView::frozenRows() const {
    // The upper limit leaves at least one row outside the frozen part, so the scrolled pane has a
    // row to start from.
    return sheet_ && sheet_->panes.frozen ? std::clamp(sheet_->panes.frozenRows, 0, xls::kMaxRows - 1) : 0;
}

int WorksheetView::frozenCols() const {
    return sheet_ && sheet_->panes.frozen ? std::clamp(sheet_->panes.frozenCols, 0, xls::kMaxColumns - 1) : 0;
}

int WorksheetView::firstScrolledRow() const {
    // The bar's value 0 stands for the first row below the frozen ones: with 2 frozen rows and
    // value 5 the scrolled pane starts at row index 7.
    return std::min(frozenRows() + verticalScrollBar()->value(), xls::kMaxRows - 1);
}

int WorksheetView::firstScrolledCol() const {
    return std::min(frozenCols() + horizontalScrollBar()->value(), xls::kMaxColumns - 1);
}

xls::CellRef WorksheetView::scrollPosition() const {
    return {firstScrolledRow(), firstScrolledCol()};
}

void WorksheetView::scrollTo(xls::CellRef topLeft) {
    updateScrollBars();
    // The frozen rows are taken off because the bar counts from below them; a target inside the
    // frozen part gives 0. The bar also cuts the value to the range just computed, so a target
    // past it ends at the maximum.
    verticalScrollBar()->setValue(std::max(0, topLeft.row - frozenRows()));
    horizontalScrollBar()->setValue(std::max(0, topLeft.col - frozenCols()));
}

int WorksheetView::headerWidth() const {
    // Row numbers are painted from 1, hence the added one: a last visible index of 9998 needs four
    // digits and 9999 needs five. The floor of 1000 keeps the width at four digits for small row
    // numbers, so the grid does not shift sideways while scrolling there.
    const int digits = QString::number(std::max(lastVisibleRow(), 1000) + 1).size();
    return fontMetrics().horizontalAdvance(u'0') * digits + 12;
}

double WorksheetView::frozenWidth() const {
    // The left edge of the first column that is not frozen equals the total width of the frozen
    // ones, so no frozen columns give 0.
    return geometry_ ? geometry_->columnX(frozenCols()) * scale_ : 0;
}

double WorksheetView::frozenHeight() const {
    return geometry_ ? geometry_->rowY(frozenRows()) * scale_ : 0;
}

double WorksheetView::columnLeft(int col) const {
    if (!geometry_) return 0;
    if (col < frozenCols()) return headerWidth() + geometry_->columnX(col) * scale_;
    // With a header of 40, a frozen width of 50 and scale 1, if the first scrolled column starts
    // at 300 in the sheet, a column starting at 360 lands at 40 + 50 + 60 = 150. A column scrolled
    // out of view gets a position left of the freeze line, possibly negative, so painting code
    // must clip to its pane.
    return headerWidth() + frozenWidth() +
           (geometry_->columnX(col) - geometry_->columnX(firstScrolledCol())) * scale_;
}

double WorksheetView::rowTop(int row) const {
    if (!geometry_) return 0;
    if (row < frozenRows()) return headerHeight() + geometry_->rowY(row) * scale_;
    return headerHeight() + frozenHeight() +
           (geometry_->rowY(row) - geometry_->rowY(firstScrolledRow())) * scale_;
}

int WorksheetView::lastVisibleRow() const {
    if (!geometry_) return 0;
    // Viewport pixels are divided by the scale because the geometry works in unscaled units: 600
    // free pixels at scale 2 hold 300 units of rows. If the frozen part fills the window the room
    // is cut to 0, and the first scrolled row is still returned.
    const double room = (viewport()->height() - headerHeight() - frozenHeight()) / scale_;
    return std::clamp(geometry_->rowAt(geometry_->rowY(firstScrolledRow()) + std::max(0.0, room)),
                      firstScrolledRow(), xls::kMaxRows - 1);
}

int WorksheetView::lastVisibleCol() const {
    if (!geometry_) return 0;
    const double room = (viewport()->width() - headerWidth() - frozenWidth()) / scale_;
    return std::clamp(geometry_->columnAt(geometry_->columnX(firstScrolledCol()) + std::max(0.0, room)),
                      firstScrolledCol(), xls::kMaxColumns - 1);
}

// Splits the viewport into at most four panes, frozen or scrolled in each direction. Frozen sizes
// are rounded to whole pixels here, and the freeze lines and headers round the same way so that
// their edges meet.
std::vector<WorksheetView::Pane> WorksheetView::panes() const {
    std::vector<Pane> out;
    if (!sheet_) return out;
    const int fr = frozenRows();
    const int fc = frozenCols();
    const int hw = headerWidth();
    const int hh = headerHeight();
    const int fw = static_cast<int>(std::round(frozenWidth()));
    const int fh = static_cast<int>(std::round(frozenHeight()));
    const QRect view = viewport()->rect();
    // Without frozen rows the first range ends at -1, before its start, and the loop skips it; the
    // columns work the same way.
    const xls::CellRange rows[2] = {{0, 0, fr - 1, 0}, {firstScrolledRow(), 0, lastVisibleRow(), 0}};
    const xls::CellRange cols[2] = {{0, 0, 0, fc - 1}, {0, firstScrolledCol(), 0, lastVisibleCol()}};
    for (int i = 0; i < 2; ++i) {
        if (rows[i].lastRow < rows[i].firstRow) continue;
        for (int j = 0; j < 2; ++j) {
            if (cols[j].lastCol < cols[j].firstCol) continue;
            Pane pane;
            pane.range = {rows[i].firstRow, cols[j].firstCol, rows[i].lastRow, cols[j].lastCol};
            const int left = j == 0 ? hw : hw + fw;
            const int top = i == 0 ? hh : hh + fh;
            const int right = j == 0 ? hw + fw : view.right() + 1;
            const int bottom = i == 0 ? hh + fh : view.bottom() + 1;
            // A QRect built from two points includes both corners, so one is taken off the right
            // and bottom edges to keep neighbouring panes from overlapping. A pane pushed out of
            // the view by a large frozen part becomes empty and is left out.
            pane.rect = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).intersected(view);
            if (!pane.rect.isEmpty()) out.push_back(pane);
        }
    }
    return out;
}

xls::CellRange WorksheetView::areaOf(xls::CellRef cell) const {
    if (sheet_)
        if (const auto area = sheet_->merges.areaAt(cell.row, cell.col)) return *area;
    return xls::CellRange(cell.row, cell.col);
}

QRect WorksheetView::cellRect(xls::CellRef cell) const {
    if (!geometry_) return {};
    // A cell inside a merged area gives the rectangle of the whole area, which is why the editor
    // and the active frame cover it completely.
    const xls::CellRange a = areaOf(cell);
    const double x1 = columnLeft(a.firstCol);
    const double y1 = rowTop(a.firstRow);
    // Spans over the freeze line keep their own widths on each side.
    const double x2 = x1 + (geometry_->columnX(a.lastCol + 1) - geometry_->columnX(a.firstCol)) * scale_;
    const double y2 = y1 + (geometry_->rowY(a.lastRow + 1) - geometry_->rowY(a.firstRow)) * scale_;
    return QRectF(QPointF(x1, y1), QPointF(x2, y2)).toAlignedRect();
}

std::optional<xls::CellRef> WorksheetView::cellAt(QPoint pos) const {
    if (!geometry_ || pos.x() < headerWidth() || pos.y() < headerHeight()) return std::nullopt;
    const double fx = pos.x() - headerWidth();
    const double fy = pos.y() - headerHeight();
    int col;
    int row;
    // This is the reverse of columnLeft(). With a header of 40, a frozen width of 50, scale 1 and
    // a first scrolled column starting at 300, x = 150 gives fx = 110 and looks up the column at
    // 300 + 60 = 360.
    if (fx < frozenWidth())
        col = geometry_->columnAt(fx / scale_);
    else
        col = geometry_->columnAt(geometry_->columnX(firstScrolledCol()) + (fx - frozenWidth()) / scale_);
    if (fy < frozenHeight())
        row = geometry_->rowAt(fy / scale_);
    else
        row = geometry_->rowAt(geometry_->rowY(firstScrolledRow()) + (fy - frozenHeight()) / scale_);
    return xls::CellRef{row, col};
}

// Row and column are found separately, so the result need not hold a value itself: values in C10
// and F3 give F10. The scan goes from the bottom up, so the first row with a value settles the
// row, while the remaining rows can still raise the column.
void WorksheetView::findLastUsedCell() {
    lastUsed_ = {};
    if (!sheet_) return;
    bool rowFound = false;
    for (int row = sheet_->rowCount() - 1; row >= 0; --row) {
        const auto& cells = sheet_->rowCells(row);
        for (int col = static_cast<int>(cells.size()) - 1; col >= 0; --col) {
            if (!cells[static_cast<size_t>(col)].exists() || sheet_->value(row, col).isEmpty()) continue;
            // A value at the top of a merged area uses the area's rows too.
            if (!rowFound) lastUsed_.row = areaOf({row, col}).lastRow;
            rowFound = true;
            lastUsed_.col = std::max(lastUsed_.col, col);
            break;
        }
    }
}

void WorksheetView::updateScrollBars() {
    if (!sheet_ || !geometry_) {
        verticalScrollBar()->setRange(0, 0);
        horizontalScrollBar()->setRange(0, 0);
        return;
    }
    // The range ends where the last used row (or the active cell, or what is in view now) is the
    // last row in the window.
    const int lastRow = std::max({lastUsed_.row, areaOf(active_).lastRow, frozenRows() - 1});
    const double room = std::max(1.0, (viewport()->height() - headerHeight() - frozenHeight()) / scale_);
    const double lastEdge = geometry_->rowY(lastRow + 1);
    // Finds the first row from which the last one still fits. With rows 20 high, nothing frozen,
    // last row index 99 and room for 310, the last edge is 2000; 1690 falls in row 84, so the
    // window starts at 85 and rows 85 to 99 take 300.
    int maxFirst = lastEdge - geometry_->rowY(frozenRows()) <= room
                       ? frozenRows()
                       : std::min(lastRow, geometry_->rowAt(lastEdge - room) + 1);
    // The range must not end before the current position, or the bar would cut its value and the
    // view would jump, for instance after an edit empties the last used row.
    maxFirst = std::max({maxFirst, firstScrolledRow(), frozenRows()});
    const int visibleRows = std::max(1, lastVisibleRow() - firstScrolledRow());
    verticalScrollBar()->setRange(0, maxFirst - frozenRows());
    verticalScrollBar()->setPageStep(visibleRows);
    verticalScrollBar()->setSingleStep(1);
    const int visibleCols = std::max(1, lastVisibleCol() - firstScrolledCol());
    // Unlike the rows, the columns can be scrolled up to the sheet's last column, whatever is
    // filled.
    horizontalScrollBar()->setRange(0, std::max(0, xls::kMaxColumns - frozenCols() - visibleCols));
    horizontalScrollBar()->setPageStep(visibleCols);
    horizontalScrollBar()->setSingleStep(1);
}

void WorksheetView::ensureVisible(xls::CellRef cell) {
    if (!sheet_ || !geometry_) return;
    updateScrollBars();
    // A cell below or right of the window becomes the last one in view.
    const xls::CellRange area = areaOf(cell);
    // A cell in a frozen row is in view whatever the scroll position, so the vertical bar is left
    // alone; frozen columns are treated likewise below.
    if (cell.row >= frozenRows()) {
        const double room = std::max(1.0, (viewport()->height() - headerHeight() - frozenHeight()) / scale_);
        const int bottom = std::max(cell.row, area.lastRow);
        int first = firstScrolledRow();
        // A cell above the window becomes its first row. In the branch below, the limit at
        // cell.row keeps the top of a merged area in view when the area is taller than the window.
        if (cell.row < first)
            first = cell.row;
        else if (geometry_->rowY(bottom + 1) - geometry_->rowY(first) > room)
            first = std::min(cell.row, geometry_->rowAt(geometry_->rowY(bottom + 1) - room) + 1);
        // A bar cuts its value to its maximum, so the maximum has to grow first when the cell lies
        // past the used range.
        if (first - frozenRows() > verticalScrollBar()->maximum())
            verticalScrollBar()->setMaximum(first - frozenRows());
        verticalScrollBar()->setValue(first - frozenRows());
    }
    if (cell.col >= frozenCols()) {
        const double room = std::max(1.0, (viewport()->width() - headerWidth() - frozenWidth()) / scale_);
        int first = firstScrolledCol();
        if (cell.col < first)
            first = cell.col;
        else if (geometry_->columnX(cell.col + 1) - geometry_->columnX(first) > room)
            first = std::min(cell.col, geometry_->columnAt(geometry_->columnX(cell.col + 1) - room) + 1);
        if (first - frozenCols() > horizontalScrollBar()->maximum())
            horizontalScrollBar()->setMaximum(first - frozenCols());
        horizontalScrollBar()->setValue(first - frozenCols());
    }
}

void WorksheetView::setActiveCell(xls::CellRef cell) {
    if (!sheet_) return;
    // Callers may pass positions outside the sheet, such as row -1 from moving up in the first
    // row; they stop at the edge here.
    cell.row = std::clamp(cell.row, 0, xls::kMaxRows - 1);
    cell.col = std::clamp(cell.col, 0, xls::kMaxColumns - 1);
    cell = areaOf(cell).topLeft();
    if (isEditing()) commitEditing();
    // The anchor moves even if the active cell stays the same. With B2 to D4 selected and D4
    // active, a plain click on D4 reduces the selection to D4, and the early return below then
    // skips the signal.
    if (!extending_ && anchor_ != cell) {
        anchor_ = cell;
        viewport()->update();
    }
    if (cell == active_) return ensureVisible(active_);
    active_ = cell;
    ensureVisible(active_);
    viewport()->update();
    emit activeCellChanged(active_);
}

// A merged area is judged by its top-left cell, whichever of its cells is asked about. The sheet
// must be set.
bool WorksheetView::holdsValue(xls::CellRef cell) const {
    const xls::CellRange a = areaOf(cell);
    return !sheet_->value(a.firstRow, a.firstCol).isEmpty();
}

// With A1 to A5 and A9 filled and nothing below, Ctrl+Down from A1 stops at A5, the next one at A9
// and a third at the sheet's last row. The first case needs both the active cell and its neighbour
// filled; otherwise the search crosses the empty cells.
xls::CellRef WorksheetView::dataEdge(int dRows, int dCols) const {
    // One step from a cell to the next, over a merged area as one cell; nullopt at the sheet's edge.
    const auto step = [&](xls::CellRef at) -> std::optional<xls::CellRef> {
        const xls::CellRange a = areaOf(at);
        xls::CellRef next = at;
        if (dRows > 0) next.row = a.lastRow + 1;
        if (dRows < 0) next.row = a.firstRow - 1;
        if (dCols > 0) next.col = a.lastCol + 1;
        if (dCols < 0) next.col = a.firstCol - 1;
        if (next.row < 0 || next.col < 0 || next.row >= xls::kMaxRows || next.col >= xls::kMaxColumns)
            return std::nullopt;
        return next;
    };
    // Past the last used row or column nothing is filled: the search goes straight to the edge.
    const auto beyondData = [&](xls::CellRef at) {
        return (dRows > 0 && at.row > lastUsed_.row) || (dCols > 0 && at.col > lastUsed_.col);
    };
    const xls::CellRef edge{dRows > 0   ? xls::kMaxRows - 1
                            : dRows < 0 ? 0
                                        : active_.row,
                            dCols > 0   ? xls::kMaxColumns - 1
                            : dCols < 0 ? 0
                                        : active_.col};
    xls::CellRef at = active_;
    std::optional<xls::CellRef> next = step(at);
    if (!next) return at;
    if (holdsValue(at) && holdsValue(*next)) {
        while (next && holdsValue(*next)) {
            at = *next;
            next = step(at);
        }
        return at;
    }
    while (next) {
        at = *next;
        if (holdsValue(at)) return at;
        // Without this check the loop would step through the empty rows or columns one by one up
        // to the end of the sheet.
        if (beyondData(at)) return edge;
        next = step(at);
    }
    return at;
}

xls::CellRange WorksheetView::selection() const {
    // The anchor can lie on either side of the active cell, so the corners are sorted: anchor D4
    // and active B2 give B2 to D4.
    const xls::CellRange a = areaOf(anchor_), b = areaOf(active_);
    return xls::CellRange(std::min(a.firstRow, b.firstRow), std::min(a.firstCol, b.firstCol),
                          std::max(a.lastRow, b.lastRow), std::max(a.lastCol, b.lastCol));
}

void WorksheetView::moveActive(int dRows, int dCols) {
    const xls::CellRange a = areaOf(active_);
    xls::CellRef next = active_;
    // Steps count from the far edge of a merged area. From an area over rows 2 to 4, one step down
    // goes to row 5 and one up to row 1; counting from the active cell could land inside the area,
    // and setActiveCell() would snap back to its top-left cell.
    if (dRows > 0) next.row = a.lastRow + dRows;
    if (dRows < 0) next.row = a.firstRow + dRows;
    if (dCols > 0) next.col = a.lastCol + dCols;
    if (dCols < 0) next.col = a.firstCol + dCols;
    setActiveCell(next);
}

void WorksheetView::setScale(double scale) {
    scale_ = std::clamp(scale, 0.25, 4.0);
    updateScrollBars();
    placeEditor();
    viewport()->update();
}

bool WorksheetView::isEditing() const {
    // The editor's visibility is the editing state, so hiding the editor is what ends an edit.
    return editor_->isVisible();
}

void WorksheetView::startEditing(const std::optional<QString>& text) {
    if (!sheet_) return;
    // placeEditor() reads editing_ and the editor's text and font, so these are set before it is
    // called.
    editing_ = active_;
    ensureVisible(active_);
    editor_->setText(text ? *text : cellEditText(*sheet_, active_.row, active_.col));
    QFont font = editor_->font();
    font.setPointSizeF(std::max(6.0, sheet_->format(active_.row, active_.col).font.points() * scale_));
    editor_->setFont(font);
    placeEditor();
    editor_->show();
    editor_->setFocus();
    editor_->end(false);
}

void WorksheetView::placeEditor() {
    QRect r = cellRect(editing_);
    // The editor may grow past its cell so that the whole starting text and one line of its font
    // fit, even in a narrow or flat cell.
    r.setWidth(std::max(r.width(), editor_->fontMetrics().horizontalAdvance(editor_->text()) + 16));
    r.setHeight(std::max(r.height(), editor_->fontMetrics().height() + 4));
    editor_->setGeometry(r);
}

bool WorksheetView::commitEditing() {
    // With no edit open there is nothing to refuse, so the result is true and callers may go on to
    // move.
    if (!isEditing() || !sheet_) return true;
    const Status status = commitCellText(*sheet_, editing_.row, editing_.col, editor_->text());
    if (!status) {
        if (dialogs_)
            dialogs_->tell(u"Аэротетрадь"_s, u"Значение не принято: %1"_s.arg(status.error().text()),
                           MessageIcon::Exclamation);
        // After a refusal the editor keeps its text and takes the focus back so the input can be
        // corrected. The move keys in eventFilter() check the result and stay on the cell.
        editor_->setFocus();
        return false;
    }
    const xls::CellRef at = areaOf(editing_).topLeft();
    // The edit may have filled a cell past the old last used one or emptied that one, so it is
    // searched again before the scroll range is computed. Both are up to date when cellEdited goes
    // out.
    findLastUsedCell();
    editor_->hide();
    setFocus();
    updateScrollBars();
    viewport()->update();
    emit cellEdited(at.row, at.col);
    return true;
}

void WorksheetView::cancelEditing() {
    if (!isEditing()) return;
    // Hiding comes before setFocus(): a focus-out event arriving while the editor is still shown
    // would make eventFilter() commit the text being dropped.
    editor_->hide();
    setFocus();
    viewport()->update();
}

bool WorksheetView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (commitEditing()) moveActive(key->modifiers() & Qt::ShiftModifier ? -1 : 1, 0);
                // Returning true keeps the key from the line edit, and for Tab also from Qt's own
                // focus switching, even when the commit was refused.
                return true;
            case Qt::Key_Tab:
                if (commitEditing()) moveActive(0, 1);
                return true;
            case Qt::Key_Backtab:
                if (commitEditing()) moveActive(0, -1);
                return true;
            case Qt::Key_Escape:
                cancelEditing();
                return true;
            default:
                break;
            }
        } else if (event->type() == QEvent::FocusOut && isEditing()) {
            // Clicking elsewhere keeps what was typed, as a spreadsheet does.
            auto* focus = static_cast<QFocusEvent*>(event);
            // A context menu over the editor or a switch to another window takes the focus only
            // for a while, so the edit stays open in these cases.
            if (focus->reason() != Qt::PopupFocusReason && focus->reason() != Qt::ActiveWindowFocusReason)
                commitEditing();
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void WorksheetView::keyPressEvent(QKeyEvent* event) {
    if (!sheet_) return QAbstractScrollArea::keyPressEvent(event);
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // A page is one less than the rows in view, counting a partly shown one. With rows 0 to 15 in
    // view it is 15, so the row that may be cut off at the bottom comes first on the next page.
    const int page = std::max(1, lastVisibleRow() - firstScrolledRow());
    // Shift with a move key extends the selection from its anchor.
    static const int kMoveKeys[] = {Qt::Key_Up,     Qt::Key_Down,     Qt::Key_Left, Qt::Key_Right,
                                    Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End};
    // Enter is not among the move keys, so Shift+Enter moves up and starts a new selection instead
    // of extending the old one.
    extending_ = (event->modifiers() & Qt::ShiftModifier) &&
                 std::find(std::begin(kMoveKeys), std::end(kMoveKeys), event->key()) != std::end(kMoveKeys);
    // The cases below return from many places; the guard clears the flag on each of them, so a
    // later plain move does not extend the selection.
    const auto done = qScopeGuard([this] { extending_ = false; });
    switch (event->key()) {
    case Qt::Key_Up:
        return ctrl ? setActiveCell(dataEdge(-1, 0)) : moveActive(-1, 0);
    case Qt::Key_Down:
        return ctrl ? setActiveCell(dataEdge(1, 0)) : moveActive(1, 0);
    case Qt::Key_Left:
        return ctrl ? setActiveCell(dataEdge(0, -1)) : moveActive(0, -1);
    case Qt::Key_Right:
        return ctrl ? setActiveCell(dataEdge(0, 1)) : moveActive(0, 1);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return moveActive(event->modifiers() & Qt::ShiftModifier ? -1 : 1, 0);
    case Qt::Key_Tab:
        return moveActive(0, 1);
    case Qt::Key_Backtab:
        return moveActive(0, -1);
    case Qt::Key_PageDown:
        // Scrolling comes first so that the active cell normally keeps its place in the window.
        // Near the end of the range the bar may stop short, and ensureVisible() then scrolls the
        // rest of the way.
        verticalScrollBar()->setValue(verticalScrollBar()->value() + page);
        return setActiveCell({active_.row + page, active_.col});
    case Qt::Key_PageUp:
        verticalScrollBar()->setValue(verticalScrollBar()->value() - page);
        return setActiveCell({active_.row - page, active_.col});
    case Qt::Key_Home:
        // Ctrl+Home goes to the first cell past the frozen part; Home alone goes to column 0 even
        // if that column is frozen.
        return setActiveCell(ctrl ? xls::CellRef{frozenRows(), frozenCols()} : xls::CellRef{active_.row, 0});
    case Qt::Key_End:
        if (ctrl) return setActiveCell(lastUsed_);
        break;
    case Qt::Key_F2:
        return startEditing();
    case Qt::Key_Delete:
        // Deleting runs as an edit with empty text, so it gets the same refusal message, last used
        // cell update and cellEdited signal as typed input.
        startEditing(QString());
        commitEditing();
        return;
    default:
        break;
    }
    const QString text = event->text();
    // The typed character replaces the cell's content, since it becomes the editor's starting
    // text. Control characters and keys without text go to the base class.
    if (!ctrl && !text.isEmpty() && text.at(0).isPrint()) return startEditing(text);
    QAbstractScrollArea::keyPressEvent(event);
}

void WorksheetView::mousePressEvent(QMouseEvent* event) {
    // Taking the focus makes an open editor lose it, so eventFilter() tries to commit the typed
    // text before the active cell moves.
    setFocus();
    extending_ = event->modifiers() & Qt::ShiftModifier;
    if (const auto cell = cellAt(event->position().toPoint())) setActiveCell(*cell);
    extending_ = false;
}

void WorksheetView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (const auto cell = cellAt(event->position().toPoint())) {
        // extending_ is false here, so a double-click with Shift held still reduces the selection
        // to the cell to be edited.
        setActiveCell(*cell);
        startEditing();
    }
}

void WorksheetView::wheelEvent(QWheelEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        const double steps = event->angleDelta().y() / 120.0;
        // One wheel notch is 120 units and changes the scale by 0.1. Rounding to tenths brings an
        // odd zoom onto round steps: 0.87 and one notch up give 0.97, which becomes 1.0.
        setScale(std::round((scale_ + steps * 0.1) * 10) / 10);
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

// The bars' steps are rows and columns of varying size, so the offsets are no pixel distances and
// the viewport is repainted instead of shifted. An open editor has to follow its cell.
void WorksheetView::scrollContentsBy(int, int) {
    if (isEditing()) placeEditor();
    viewport()->update();
}

void WorksheetView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
    if (isEditing()) placeEditor();
}

// Needs a sheet with its geometry, which paintEvent() checks first. Headers are marked for the
// active cell's merged area, not for the whole selection.
void WorksheetView::paintHeaders(QPainter& p) {
    const int hw = headerWidth();
    const int hh = headerHeight();
    const QRect view = viewport()->rect();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(0, 0, view.width(), hh), kHeaderBackground);
    p.fillRect(QRect(0, 0, hw, view.height()), kHeaderBackground);
    const xls::CellRange activeArea = areaOf(active_);
    p.setFont(font());
    const auto columns = [&](int first, int last, int clipLeft, int clipRight) {
        for (int c = first; c <= last; ++c) {
            const double x1 = columnLeft(c);
            const double x2 = x1 + geometry_->columnWidth(c) * scale_;
            // A column of zero width has no header; without this its letters would be drawn over
            // its neighbours.
            if (x2 <= x1) continue;
            QRectF r(QPointF(x1, 0), QPointF(x2, hh));
            r = r.intersected(QRectF(clipLeft, 0, clipRight - clipLeft, hh));
            if (r.isEmpty()) continue;
            if (c >= activeArea.firstCol && c <= activeArea.lastCol) p.fillRect(r, kHeaderActive);
            p.setPen(kHeaderLine);
            p.drawLine(QPointF(x2 - 1, 0), QPointF(x2 - 1, hh - 1));
            p.setPen(Qt::black);
            // The text is centred in the full column, not in the clipped part, so the letters of a
            // column cut off by the window edge slide out of view with it.
            p.drawText(QRectF(QPointF(x1, 0), QPointF(x2, hh)), Qt::AlignCenter, xls::columnLetters(c));
        }
    };
    const int fw = hw + static_cast<int>(std::round(frozenWidth()));
    p.save();
    p.setClipRect(QRect(hw, 0, view.width() - hw, hh));
    columns(0, frozenCols() - 1, hw, fw);
    columns(firstScrolledCol(), lastVisibleCol(), fw, view.width());
    p.restore();
    const auto rows = [&](int first, int last, int clipTop, int clipBottom) {
        for (int r = first; r <= last; ++r) {
            const double y1 = rowTop(r);
            const double y2 = y1 + geometry_->rowHeight(r) * scale_;
            if (y2 <= y1) continue;
            QRectF rr(QPointF(0, y1), QPointF(hw, y2));
            rr = rr.intersected(QRectF(0, clipTop, hw, clipBottom - clipTop));
            if (rr.isEmpty()) continue;
            if (r >= activeArea.firstRow && r <= activeArea.lastRow) p.fillRect(rr, kHeaderActive);
            p.setPen(kHeaderLine);
            p.drawLine(QPointF(0, y2 - 1), QPointF(hw - 1, y2 - 1));
            p.setPen(Qt::black);
            p.drawText(QRectF(QPointF(0, y1), QPointF(hw - 4, y2)), Qt::AlignRight | Qt::AlignVCenter,
                       QString::number(r + 1));
        }
    };
    const int fh = hh + static_cast<int>(std::round(frozenHeight()));
    p.save();
    p.setClipRect(QRect(0, hh, hw, view.height() - hh));
    rows(0, frozenRows() - 1, hh, fh);
    rows(firstScrolledRow(), lastVisibleRow(), fh, view.height());
    p.restore();
    p.setPen(kHeaderLine);
    p.drawLine(hw - 1, 0, hw - 1, view.height());
    p.drawLine(0, hh - 1, view.width(), hh - 1);
}

void WorksheetView::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), Qt::white);
    if (!sheet_ || !geometry_) return;
    const bool grid = sheet_->view.showGridlines;
    const std::vector<Pane> all = panes();
    for (const Pane& pane : all) {
        p.save();
        p.setClipRect(pane.rect);
        // The renderer gets the viewport position of the range's top-left cell, taken from the
        // same helpers as the tint, the frame and the headers, so they line up at any scale.
        const QPointF origin(columnLeft(pane.range.firstCol), rowTop(pane.range.firstRow));
        renderer_.paint(p, *sheet_, *geometry_, pane.range, origin, scale_, grid);
        // The selection, when it is more than the active cell, is tinted.
        const xls::CellRange selected = selection();
        if (hasRangeSelected() && selected.intersects(pane.range)) {
            // The rectangle may reach beyond this pane; the clip set above keeps the tint inside
            // it.
            p.fillRect(QRectF(QPointF(columnLeft(selected.firstCol), rowTop(selected.firstRow)),
                              QPointF(columnLeft(selected.lastCol + 1), rowTop(selected.lastRow + 1))),
                       kSelectionTint);
        }
        // The active cell's frame, in every pane that shows part of it.
        const xls::CellRange a = areaOf(active_);
        if (a.intersects(pane.range)) {
            const QRect r = cellRect(active_);
            p.setPen(QPen(kActiveFrame, 2));
            p.setBrush(Qt::NoBrush);
            // QPainter draws a rectangle's outline one pixel past its right and bottom sides,
            // which the adjustment takes back.
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
        p.restore();
    }
    // The freeze lines.
    p.setPen(kFreezeLine);
    if (frozenCols() > 0) {
        // The line takes the last pixel of the frozen part, so it does not cover the first
        // scrolled column.
        const int x = headerWidth() + static_cast<int>(std::round(frozenWidth())) - 1;
        p.drawLine(x, headerHeight(), x, viewport()->height());
    }
    if (frozenRows() > 0) {
        const int y = headerHeight() + static_cast<int>(std::round(frozenHeight())) - 1;
        p.drawLine(headerWidth(), y, viewport()->width(), y);
    }
    // Headers come last and cover anything that reached into their strips.
    paintHeaders(p);
}

} // namespace skyledger
