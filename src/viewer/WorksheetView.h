#pragma once

#include "workbook/model/CellAddress.h"
#include "workbook/render/SheetGeometry.h"
#include "workbook/render/SheetRenderer.h"

#include <QAbstractScrollArea>

#include <memory>
#include <optional>

class QLineEdit;

namespace skyledger::xls {
class Worksheet;
}

namespace skyledger {

class UserDialogs;

// One worksheet on screen as a spreadsheet shows it: column letters and row numbers, frozen rows
// and columns that stay in view while the rest scrolls, an active cell moved by mouse and keys, and
// a cell editor (double-click, F2 or typing; Enter commits as typed input, Escape cancels). Only
// the visible rows and columns are painted, so a sheet of 10,000 flights scrolls as fast as one.
class WorksheetView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit WorksheetView(QWidget* parent = nullptr);
    ~WorksheetView() override;

    // Shows a sheet (nullptr: none) with its frozen panes, its active cell and first visible row.
    void setSheet(xls::Worksheet* sheet, const SheetRenderer& renderer);
    xls::Worksheet* sheet() const { return sheet_; }
    // Where a failed edit is reported.
    void setDialogs(UserDialogs* dialogs) { dialogs_ = dialogs; }

    xls::CellRef activeCell() const { return active_; }
    void setActiveCell(xls::CellRef cell);
    // The cells selected: from the anchor (where the selection began) to the active cell, merged
    // areas taken whole. Shift with a click or a move key extends it; any other move starts anew.
    xls::CellRange selection() const;
    // Whether more than the active cell (or its merged area) is selected.
    bool hasRangeSelected() const { return selection() != areaOf(active_); }
    // The last row and column that hold a value (0 for an empty sheet): Ctrl+End goes there and the
    // vertical scroll range ends with that row at the bottom of the window.
    xls::CellRef lastUsedCell() const { return lastUsed_; }
    // The first scrolled row and column (the top-left cell of the lower-right pane).
    xls::CellRef scrollPosition() const;
    void scrollTo(xls::CellRef topLeft);

    double scale() const { return scale_; }
    void setScale(double scale);

    // Opens the editor on the active cell with `text`, or with the cell's own content.
    void startEditing(const std::optional<QString>& text = std::nullopt);
    // Commits the editor's text into the cell; false (editor stays open) when it was refused.
    bool commitEditing();
    void cancelEditing();
    bool isEditing() const;
    QLineEdit* editor() const { return editor_; }

    // Where a cell (or the merged area it belongs to) is drawn in the viewport, or an empty rectangle.
    QRect cellRect(xls::CellRef cell) const;
    // The cell under a viewport point, or nullopt over the headers.
    std::optional<xls::CellRef> cellAt(QPoint pos) const;

signals:
    void activeCellChanged(skyledger::xls::CellRef cell);
    // A cell was changed by the editor (the top-left cell of a merged area).
    void cellEdited(int row, int col);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Pane {
        xls::CellRange range;
        QRect rect; // in viewport coordinates
    };

    int headerWidth() const;
    int headerHeight() const { return 20; }
    int frozenRows() const;
    int frozenCols() const;
    int firstScrolledRow() const;
    int firstScrolledCol() const;
    double frozenWidth() const;
    double frozenHeight() const;
    // Viewport position of a column's left edge and a row's top edge (frozen or scrolled part).
    double columnLeft(int col) const;
    double rowTop(int row) const;
    int lastVisibleRow() const;
    int lastVisibleCol() const;
    std::vector<Pane> panes() const;
    xls::CellRange areaOf(xls::CellRef cell) const;
    void updateScrollBars();
    void ensureVisible(xls::CellRef cell);
    void moveActive(int dRows, int dCols);
    // Where Ctrl with an arrow key goes from the active cell, as in a spreadsheet program: to the
    // end of the run of filled cells, or else to the next filled cell (or the sheet's edge).
    xls::CellRef dataEdge(int dRows, int dCols) const;
    bool holdsValue(xls::CellRef cell) const;
    void findLastUsedCell();
    void placeEditor();
    void paintHeaders(QPainter& painter);

    xls::Worksheet* sheet_ = nullptr;
    SheetRenderer renderer_;
    std::unique_ptr<SheetGeometry> geometry_;
    UserDialogs* dialogs_ = nullptr;
    xls::CellRef active_;
    xls::CellRef anchor_;
    bool extending_ = false; // the move under way extends the selection
    xls::CellRef lastUsed_;
    double scale_ = 1.0;
    QLineEdit* editor_ = nullptr;
    xls::CellRef editing_;
};

} // namespace skyledger
