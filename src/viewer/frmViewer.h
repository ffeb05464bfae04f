#pragma once

#include "logbook/ViewerSaveDecision.h"
#include "workbook/model/Workbook.h"
#include "workbook/render/SheetRenderer.h"

#include <QMainWindow>
#include <QUrl>

#include <functional>
#include <vector>

class QAction;
class QLabel;
class QPrinter;
class QLineEdit;
class QTabBar;

namespace skyledger {

class WorksheetView;
class UserDialogs;

// The window that shows the logbook workbook in place of a spreadsheet program: sheet tabs in the
// workbook's order, the sheet with its frozen panes, the active cell's address and content, cell
// editing, and a command that hands the file to the system's spreadsheet program instead.
// Closing it (or closeLogbook) asks whether to keep edits; `closeRequested` lets the owner decide.
class frmViewer : public QMainWindow {
    Q_OBJECT
public:
    frmViewer(xls::Workbook book, QString path, QWidget* parent = nullptr);
    ~frmViewer() override;

    // Shows the sheet of that name; false when the workbook has none.
    bool showSheet(const QString& name);
    QString currentSheetName() const;
    // Makes the first cell of the flight written last active, scrolled into view from above (the
    // flights before it stay in the window); nothing on a sheet without flights.
    void showLastFlight();
    xls::Workbook& workbook() { return book_; }
    const QString& path() const { return path_; }
    WorksheetView* sheetView() const { return view_; }
    QTabBar* sheetTabs() const { return tabs_; }
    ViewerSaveDecision& saveDecision() { return decision_; }

    // Lets the window really close (after the owner decided); a close without it asks the owner.
    void closeForGood();

    // "Печать…" and "Сохранить в PDF…" of Лист1: asks what to print and the page header, then
    // prints through the printer dialog or saves a PDF file chosen in the file dialog. The
    // workbook is not changed (the totals are made on a copy).
    void printLogbook(bool toPdf);
    // How the printer and the PDF file are asked for (Qt's print and file dialogs); tests answer
    // them. A printer asked for is set up by the answer; an empty path cancels.
    std::function<bool(QPrinter& printer, QWidget* parent)> askPrinter;
    std::function<QString(QWidget* parent, const QString& suggested)> askPdfPath;

signals:
    // The pilot closed the window or chose to open the file elsewhere; the owner runs the decision.
    void closeRequested();
    void openExternallyRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showSheetIndex(int sheetIndex);
    void showActiveCell();

    xls::Workbook book_;
    QString path_;
    SheetRenderer renderer_;
    ViewerSaveDecision decision_;
    WorksheetView* view_ = nullptr;
    QTabBar* tabs_ = nullptr;
    QLabel* cellAddress_ = nullptr;
    QLineEdit* cellContent_ = nullptr;
    QAction* openExternal_ = nullptr;
    QAction* print_ = nullptr;
    QAction* savePdf_ = nullptr;
    std::vector<int> tabSheets_; // sheet index of each tab (hidden sheets get none)
    bool closing_ = false;
};

} // namespace skyledger
