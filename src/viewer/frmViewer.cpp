/*
 * Shows a workbook in a main window and keeps the sheet tabs, the cell line, the print commands
 * and the view in step with each other. A tab change or showSheet leads to showSheetIndex, which
 * hands the view a sheet of book_; the view's signals then refresh the cell line and mark edits in
 * decision_ and in the window title. printLogbook works from book_ but plans its totals on a
 * second workbook read back from written bytes. Closing is left to the owner: closeEvent refuses
 * and emits closeRequested until closeForGood has set closing_.
 */
#include "viewer/frmViewer.h"

#include "gui/HelpWindow.h"
#include "gui/WindowPlacement.h"
#include "logbook/LogbookFlight.h"
#include "viewer/LogbookPrintDialog.h"
#include "viewer/WorksheetView.h"

#include "gui/QtUserDialogs.h"
#include "logbook/LogbookGrid.h"
#include "summaries/LogbookPrint.h"
#include "summaries/print/LogbookPrinting.h"
#include "workbook/biff/XlsReader.h"
#include "workbook/biff/XlsWriter.h"
#include "workbook/edit/CellEditText.h"
#include "workbook/model/CellAddress.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace skyledger {

// The initialisers run in the order the members are declared, so book_ is already filled when
// renderer_ is made from it. From here on only path_ may be read, since the path argument has been
// moved from.
frmViewer::frmViewer(xls::Workbook book, QString path, QWidget* parent)
    : QMainWindow(parent), book_(std::move(book)), path_(std::move(path)),
      renderer_(SheetRenderer::forWorkbook(book_)) {
    setObjectName(u"frmViewer"_s);
    // Qt shows an asterisk in place of [*] while setWindowModified(true) holds, which the
    // cellEdited handler below switches on.
    setWindowTitle(u"Аэротетрадь — %1[*]"_s.arg(QFileInfo(path_).fileName()));
    // Closing only hides the window; the object, with its workbook and save decision, lives on
    // until its owner or parent deletes it.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* toolbar = addToolBar(u"Аэротетрадь"_s);
    toolbar->setObjectName(u"viewerToolBar"_s);
    toolbar->setMovable(false);
    openExternal_ = toolbar->addAction(u"Открыть в табличном редакторе"_s);
    openExternal_->setObjectName(u"actOpenExternal"_s);
    openExternal_->setToolTip(u"Открыть аэротетрадь в табличном редакторе системы"_s);
    connect(openExternal_, &QAction::triggered, this, &frmViewer::openExternallyRequested);
    print_ = toolbar->addAction(u"Печать…"_s);
    print_->setObjectName(u"actPrint"_s);
    print_->setShortcut(QKeySequence::Print);
    print_->setToolTip(u"Отпечатать страницы аэротетради (Ctrl+P)"_s);
    connect(print_, &QAction::triggered, this, [this] { printLogbook(false); });
    savePdf_ = toolbar->addAction(u"Сохранить в PDF…"_s);
    savePdf_->setObjectName(u"actSavePdf"_s);
    savePdf_->setToolTip(u"Сохранить страницы аэротетради в файл PDF"_s);
    connect(savePdf_, &QAction::triggered, this, [this] { printLogbook(true); });
    // These two are plain members that printLogbook calls, so they may be replaced at any time
    // after construction.
    askPrinter = [](QPrinter& printer, QWidget* owner) {
        QPrintDialog dialog(&printer, owner);
        return dialog.exec() == QDialog::Accepted;
    };
    askPdfPath = [](QWidget* owner, const QString& suggested) {
        return QFileDialog::getSaveFileName(owner, u"Сохранить аэротетрадь в PDF"_s, suggested,
                                            u"Документ PDF (*.pdf)"_s);
    };

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* cellLine = new QHBoxLayout;
    cellLine->setContentsMargins(4, 2, 4, 2);
    cellAddress_ = new QLabel(central);
    cellAddress_->setObjectName(u"lblCellAddress"_s);
    // Room for the longest address of a sheet.
    cellAddress_->setMinimumWidth(cellAddress_->fontMetrics().horizontalAdvance(u"WW65536"_s) + 8);
    cellContent_ = new QLineEdit(central);
    cellContent_->setObjectName(u"txtCellContent"_s);
    cellContent_->setReadOnly(true);
    cellContent_->setFocusPolicy(Qt::NoFocus);
    cellLine->addWidget(cellAddress_);
    cellLine->addWidget(cellContent_, 1);
    layout->addLayout(cellLine);

    view_ = new WorksheetView(central);
    layout->addWidget(view_, 1);
    tabs_ = new QTabBar(central);
    tabs_->setObjectName(u"sheetTabs"_s);
    tabs_->setShape(QTabBar::RoundedSouth);
    tabs_->setExpanding(false);
    tabs_->setDrawBase(false);
    layout->addWidget(tabs_);
    setCentralWidget(central);

    for (int i = 0; i < book_.sheetCount(); ++i) {
        if (book_.sheet(i).visibility != 0) continue; // hidden sheets stay hidden, as in a spreadsheet
        // Tab numbers and sheet numbers part ways at a hidden sheet: with sheets 0, 1 and 2 and
        // sheet 1 hidden, tabSheets_ is {0, 2} and tab 1 stands for sheet 2.
        tabSheets_.push_back(i);
        tabs_->addTab(book_.sheet(i).name);
    }
    // Connected only after the tabs are added, so the current-tab change made by the first addTab
    // shows nothing; the showSheet call at the end of the constructor puts up the first sheet. The
    // range check also drops the -1 that Qt sends when no tab is current.
    connect(tabs_, &QTabBar::currentChanged, this, [this](int tab) {
        if (tab >= 0 && tab < static_cast<int>(tabSheets_.size()))
            showSheetIndex(tabSheets_[static_cast<size_t>(tab)]);
    });
    connect(view_, &WorksheetView::activeCellChanged, this, &frmViewer::showActiveCell);
    connect(view_, &WorksheetView::cellEdited, this, [this] {
        decision_.markEdited();
        showActiveCell();
        setWindowModified(true);
    });

    // The active sheet number is used only if it names a sheet of the book; a number such as 7 in
    // a book of three sheets falls back to sheet 0.
    const int active =
        book_.activeSheet >= 0 && book_.activeSheet < book_.sheetCount() ? book_.activeSheet : 0;
    if (book_.sheetCount() > 0) showSheet(book_.sheet(active).name);
    resizeWithinScreen(this, QSize(1000, 700));
}

frmViewer::~frmViewer() = default;

bool frmViewer::showSheet(const QString& name) {
    const int index = book_.sheetIndex(name);
    if (index < 0) return false;
    // A hidden sheet is found by name but has no tab, so it is refused just like an unknown name.
    const auto it = std::find(tabSheets_.begin(), tabSheets_.end(), index);
    if (it == tabSheets_.end()) return false;
    const int tab = static_cast<int>(it - tabSheets_.begin());
    // QTabBar emits currentChanged only on a real change, so a tab that is already current has to
    // be shown directly. This is the path taken at construction when the first tab is the active
    // sheet.
    if (tabs_->currentIndex() == tab)
        showSheetIndex(index);
    else
        tabs_->setCurrentIndex(tab); // shows it through currentChanged
    return true;
}

QString frmViewer::currentSheetName() const {
    return view_->sheet() ? view_->sheet()->name : QString();
}

void frmViewer::showLastFlight() {
    xls::Worksheet* sheet = view_->sheet();
    if (!sheet) return;
    const std::optional<int> row = lastFlightRow(*sheet);
    if (!row) return;
    view_->setActiveCell({*row, 0});
}

void frmViewer::showSheetIndex(int sheetIndex) {
    // The open edit belongs to the sheet still in the view, so it is committed before setSheet
    // puts another one there.
    if (view_->isEditing()) view_->commitEditing();
    view_->setSheet(&book_.sheet(sheetIndex), renderer_);
    // The logbook's pages are printed from the flight sheet.
    const bool flights = book_.sheet(sheetIndex).name.compare(kFlightSheet, Qt::CaseInsensitive) == 0;
    print_->setEnabled(flights);
    savePdf_->setEnabled(flights);
}

// Runs both when the active cell moves and when a cell is edited, since an edit changes the
// content without moving the cell. The text comes from cellEditText, the cell's form for editing.
void frmViewer::showActiveCell() {
    const xls::Worksheet* sheet = view_->sheet();
    if (!sheet) return;
    const xls::CellRef at = view_->activeCell();
    cellAddress_->setText(xls::cellAddress(at));
    cellContent_->setText(cellEditText(*sheet, at.row, at.col));
}

void frmViewer::printLogbook(bool toPdf) {
    // Looked up in book_ and not taken from the view, so the flight sheet is printed whichever
    // sheet is on show.
    const xls::Worksheet* flights = std::as_const(book_).sheet(kFlightSheet);
    if (!flights) return;
    // Text still being typed is not in book_ yet; it is committed first so that it gets printed,
    // and a commit that fails stops the printing.
    if (view_->isEditing() && !view_->commitEditing()) return;
    const QString title = toPdf ? u"Сохранить аэротетрадь в PDF"_s : u"Печать аэротетради"_s;
    QtUserDialogs dialogs(this);
    // The workbook's own folder serves three times: for the stored page header, for the help topic
    // and as the suggested place of the PDF.
    const QString programDir = QFileInfo(path_).absolutePath();
    const QString header = printPageHeader(programDir, path_);

    std::optional<std::pair<int, int>> rows;
    const xls::CellRange selected = view_->selection();
    // Rows are offered only for a range selected on the flight sheet itself. A selection that
    // starts two rows above kFirstEntryRow and ends ten rows below it is cut to begin at
    // kFirstEntryRow; one that lies wholly above it gives no rows.
    if (view_->sheet() == flights && view_->hasRangeSelected() && selected.lastRow >= kFirstEntryRow)
        rows = std::pair{std::max(selected.firstRow, kFirstEntryRow), selected.lastRow};
    LogbookPrintDialog choice(monthsWithFlights(*flights), rows, header, toPdf, this);
    addHelpKey(&choice, programDir, kHelpPrintingTopic);
    if (choice.exec() != QDialog::Accepted) return;
    if (choice.header() != header) {
        // The pilot's header is kept for every later print; the file's name needs no keeping.
        const QString kept = choice.header() == QFileInfo(path_).fileName() ? QString() : choice.header();
        // A header that cannot be stored is reported, but this print still goes ahead with it.
        if (Status saved = savePrintPageHeader(programDir, kept); !saved)
            dialogs.tell(title, saved.error().text(), MessageIcon::Exclamation);
    }

    // Planning and painting a logbook of years take a few seconds: the cursor says so.
    const auto busy = [](auto&& work) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // The guard puts the cursor back on every way out of work(), an exception included.
        const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        return work();
    };
    // The totals are made on a copy, so that the workbook shown stays as it is.
    xls::Workbook copy;
    // `copy` is declared outside this lambda so that it stays alive while the document made from
    // the plan is painted further down.
    const auto plan = busy([&]() -> Result<LogbookPrintPlan> {
        // Writing the book to bytes and reading them back yields a workbook that shares nothing
        // with book_, unsaved edits included.
        auto read = xls::readWorkbook(xls::writeWorkbook(book_));
        if (!read) return read.error();
        copy = std::move(read).value();
        return planLogbookPrint(copy, choice.request());
    });
    if (!plan) return dialogs.tell(title, plan.error().text(), MessageIcon::Information);
    // An empty header is replaced by the file's name, which is why that name can be stored as an
    // empty string above.
    const PagedSheetDocument document = logbookDocument(
        plan.value(), choice.header().isEmpty() ? QFileInfo(path_).fileName() : choice.header());
    if (toPdf) {
        const QString pdf = askPdfPath(this, QDir(programDir).filePath(u"Аэротетрадь.pdf"_s));
        // An empty path means the file dialog was cancelled, so nothing is reported.
        if (pdf.isEmpty()) return;
        const auto written = busy([&] { return writePagedDocumentToPdf(document, pdf); });
        if (!written) return dialogs.tell(title, written.error().text(), MessageIcon::Exclamation);
        return dialogs.tell(
            title,
            u"Аэротетрадь сохранена в файл %1: страниц %2."_s.arg(QDir::toNativeSeparators(pdf))
                .arg(written.value()),
            MessageIcon::Information);
    }
    // Paper, orientation and name are set before askPrinter, so the dialog opens with A4 landscape
    // and the pilot's answer can still change it.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(logbookDocumentTitle());
    if (!askPrinter(printer, this)) return;
    const auto printed = busy([&] { return printPagedDocument(document, printer); });
    if (!printed) dialogs.tell(title, printed.error().text(), MessageIcon::Exclamation);
}

void frmViewer::closeForGood() {
    // Must come before close(), because closeEvent runs inside that call and reads the flag.
    closing_ = true;
    close();
}

void frmViewer::closeEvent(QCloseEvent* event) {
    if (closing_) {
        event->accept();
        return;
    }
    // The owner asks about unsaved edits and closes the window for good when that is the answer.
    event->ignore();
    emit closeRequested();
}

} // namespace skyledger
