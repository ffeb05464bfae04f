// Printing the logbook from the viewer: the commands live on Лист1, the choice dialog lists the
// months with flights latest first, a month saved as PDF holds that month only with the pilot's
// header (kept for later prints), selected rows go through the printer, and the workbook shown is
// not changed by printing.
#include "gui/RussianLanguage.h"
#include "support/ModalCatcher.h"
#include "support/TotalsFixture.h"
#include "viewer/WorksheetView.h"
#include "viewer/frmViewer.h"
#include "workbook/edit/CellEditing.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace skyledger;
using skyledger::test::FixtureFlight;
using skyledger::test::LogbookFixture;

namespace {

// A flight on the 5th and the 20th of January to April 2004, the exercise text naming it.
LogbookFixture fourMonths() {
    // Two flights in each month give eight in all, so a test can check both that a chosen month or
    // row range is complete and that its direct neighbours stay out.
    LogbookFixture fx;
    for (int month = 1; month <= 4; ++month)
        for (int day : {5, 20}) {
            FixtureFlight f;
            f.date = QDate(2004, month, day);
            // The label is day-month, so 5 March becomes "вылет 5-3". The tests also check that
            // labels are absent, which works because none is the beginning of another; with a
            // month 10, "вылет 5-1" would also match "вылет 5-10".
            f.exercise = LogbookFixture::exerciseText(month, u"вылет %1-%2"_s.arg(day).arg(month));
            f.totalMinutes = 45;
            f.landings = 1;
            fx.flight(f);
        }
    return fx;
}

// Lets pdftotext write to standard output ("-") and collapses each run of whitespace to one space,
// so a phrase is found whatever the column gaps or line breaks. If the program doesn't run, the
// result holds no text and "does not contain" checks pass, so callers look for the executable
// first and also check for text that must be there.
QString pdfText(const QString& pdf) {
    QProcess p;
    p.start(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// Looks a descendant up by object name and type. The result is null when either differs, and most
// callers use it unchecked, so renaming a control in the dialog breaks these tests.
template <typename T> T* child(QWidget* w, const char* name) {
    return w->findChild<T*>(QString::fromLatin1(name));
}

} // namespace

class tst_ViewerPrint : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function, so every one starts with a new window and with
    // hooks such as askPrinter unset by earlier tests.
    void init();
    void commandsOnTheFlightSheet();
    void monthToPdfWithTheHeaderKept();
    void selectedRowsThroughThePrinter();
    void screenshot();
    void printerDialogIsRussian();

private:
    // Declared before viewer_, so the window is destroyed before the folder holding its file is
    // removed.
    QTemporaryDir dir_;
    std::unique_ptr<frmViewer> viewer_;
};

void tst_ViewerPrint::init() {
    viewer_.reset();
    LogbookFixture fx = fourMonths();
    // The save has to come before the book is moved out of the fixture into the viewer below.
    QVERIFY(fx.save(dir_.path()));
    viewer_ = std::make_unique<frmViewer>(std::move(fx.book()), dir_.filePath(u"Skyledger.xls"_s));
    // dir_ is shared by all test functions, so a header kept by one of them would still be there
    // for the next.
    QFile::remove(dir_.filePath(u"PrintHeader.txt"_s));
    viewer_->show();
    QVERIFY(QTest::qWaitForWindowExposed(viewer_.get()));
}

void tst_ViewerPrint::commandsOnTheFlightSheet() {
    auto* print = child<QAction>(viewer_.get(), "actPrint");
    auto* pdf = child<QAction>(viewer_.get(), "actSavePdf");
    QVERIFY(print && pdf);
    QCOMPARE(print->shortcut(), QKeySequence(QKeySequence::Print));
    QVERIFY(viewer_->showSheet(u"Лист4"_s));
    QVERIFY(!print->isEnabled() && !pdf->isEnabled());
    QVERIFY(viewer_->showSheet(u"Лист1"_s));
    QVERIFY(print->isEnabled() && pdf->isEnabled());

    // Ctrl+P opens the choice: the months with flights, the latest first; Cancel prints nothing.
    ModalCatcher catcher;
    QStringList months;
    bool monthChosen = false;
    // The callback works on the box while it is open and has to close it, here with Escape. What
    // it learns goes into locals captured by reference, which are compared after the box is gone.
    catcher.arm([&](QWidget* box) {
        auto* combo = child<QComboBox>(box, "cboMonth");
        for (int i = 0; combo && i < combo->count(); ++i)
            months << combo->itemText(i);
        monthChosen = child<QRadioButton>(box, "optMonth")->isChecked();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    bool printerAsked = false;
    // The comma expression notes the call and then returns false, so even an unexpected request
    // would not go on to a printer.
    viewer_->askPrinter = [&](QPrinter&, QWidget*) { return printerAsked = true, false; };
    QTest::keySequence(viewer_->sheetView(), QKeySequence::Print);
    QTRY_VERIFY(catcher.seen);
    QCOMPARE(months, (QStringList{u"Апрель 2004"_s, u"Март 2004"_s, u"Февраль 2004"_s, u"Январь 2004"_s}));
    QVERIFY(monthChosen);
    QVERIFY(!printerAsked);
}

void tst_ViewerPrint::monthToPdfWithTheHeaderKept() {
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    const QString pdf = dir_.filePath(u"month.pdf"_s);
    // The path is handed over only for the expected suggested name; with any other, month.pdf is
    // not written and the text checks fail.
    viewer_->askPdfPath = [&](QWidget*, const QString& suggested) {
        return suggested.endsWith(u"Аэротетрадь.pdf"_s) ? pdf : QString();
    };
    ModalCatcher choice, saved;
    choice.arm([&](QWidget* box) {
        // The list runs from the latest month: index 0 is April, 1 is March.
        child<QComboBox>(box, "cboMonth")->setCurrentIndex(1); // March
        child<QLineEdit>(box, "txtHeader")->setText(u"Капитан Сидоров С. С."_s);
        // Armed before the click because the message about the saved file follows from it.
        saved.arm();
        child<QPushButton>(box, "cmdOK")->click();
    });
    viewer_->printLogbook(true);
    QVERIFY(choice.seen && saved.seen);
    QVERIFY2(saved.text.contains(u"Аэротетрадь сохранена в файл"_s), qPrintable(saved.text));
    const QString text = pdfText(pdf);
    QVERIFY(text.contains(u"Капитан Сидоров С. С."_s));
    // Both March flights must be there, while 20 February and 5 April, the nearest on either side,
    // must not.
    QVERIFY(text.contains(u"вылет 5-3"_s) && text.contains(u"вылет 20-3"_s));
    QVERIFY(!text.contains(u"вылет 20-2"_s) && !text.contains(u"вылет 5-4"_s));
    QVERIFY(text.contains(u"Всего за Март 2004 г."_s));
    QVERIFY(text.contains(u"Проверил:"_s));
    // The workbook shown gained nothing and is not marked as edited.
    QCOMPARE(viewer_->workbook().sheetCount(), 4);
    QVERIFY(!viewer_->isWindowModified());
    // The month's total is printed, yet E17 of the totals sheet on screen stays empty.
    QCOMPARE(xls::displayText(*viewer_->workbook().sheet(u"Лист4"), 16, 4), QString());

    // The header is offered again next time.
    QString offered;
    ModalCatcher again;
    again.arm([&](QWidget* box) {
        offered = child<QLineEdit>(box, "txtHeader")->text();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    viewer_->printLogbook(true);
    QCOMPARE(offered, u"Капитан Сидоров С. С."_s);
}

void tst_ViewerPrint::selectedRowsThroughThePrinter() {
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    // From the flight of 20 January (rows 11-12) a Shift move and a Shift click reach the flight of
    // 5 February (rows 15-16), the caption of February between them.
    QVERIFY(viewer_->showSheet(u"Лист1"_s));
    WorksheetView* view = viewer_->sheetView();
    view->setActiveCell({10, 4});
    QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(view->selection().firstRow, 10);
    // Rows count from 0 and a record takes two, so one step from row 10 reaches at least row 12.
    // The exact end is left open here and in the check after the click.
    QVERIFY(view->selection().lastRow >= 12);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, view->cellRect({14, 4}).center());
    QCOMPARE(view->selection().firstRow, 10);
    QVERIFY(view->selection().lastRow >= 14);
    // Kept to show that the same Shift click gives the same range again, and to build the expected
    // caption of the rows choice.
    const int lastRow = view->selection().lastRow;
    // A plain move starts anew.
    QTest::keyClick(view, Qt::Key_Up);
    QVERIFY(!view->hasRangeSelected());
    view->setActiveCell({10, 4});
    QTest::qWait(QApplication::doubleClickInterval() + 50); // the next click is no double click
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, view->cellRect({14, 4}).center());
    QCOMPARE(view->selection().lastRow, lastRow);
    const QString pdf = dir_.filePath(u"rows.pdf"_s);
    QString offeredRows;
    bool rowsChosen = false;
    bool landscape = false;
    // Stands in for the printer dialog: it reads the orientation already set, then sends the
    // output to a PDF file whose text can be checked. Returning true lets the printing go on.
    viewer_->askPrinter = [&](QPrinter& printer, QWidget*) {
        landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    ModalCatcher choice;
    choice.arm([&](QWidget* box) {
        auto* rows = child<QRadioButton>(box, "optRows");
        offeredRows = rows->text();
        rowsChosen = rows->isChecked();
        child<QPushButton>(box, "cmdOK")->click();
    });
    viewer_->printLogbook(false);
    QVERIFY(choice.seen);
    QVERIFY(landscape);
    // The caption counts rows from 1, so firstRow 10 shows as 11 and lastRow needs the + 1.
    QCOMPARE(offeredRows, u"Выделенные строки 11–%1"_s.arg(lastRow + 1));
    QVERIFY(rowsChosen);
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(u"вылет 20-1"_s) && text.contains(u"Февраль 2004 г."_s) &&
                 text.contains(u"вылет 5-2"_s),
             qPrintable(text));
    // These flights lie directly above and below the selection.
    QVERIFY(!text.contains(u"вылет 5-1"_s) && !text.contains(u"вылет 20-2"_s));
    QVERIFY(!text.contains(u"Всего"_s));
    QVERIFY(text.contains(u"Skyledger.xls"_s));
    QVERIFY(text.contains(u"Стр. 1 из 1"_s));
}

void tst_ViewerPrint::screenshot() {
    // Set SKYLEDGER_SCREENSHOT to a PNG path to look at the print dialog over the viewer.
    const QString target = qEnvironmentVariable("SKYLEDGER_SCREENSHOT");
    if (target.isEmpty()) QSKIP("SKYLEDGER_SCREENSHOT not set");
    QVERIFY(viewer_->showSheet(u"Лист1"_s));
    viewer_->resize(1100, 600);
    ModalCatcher catcher;
    bool grabbed = false;
    catcher.arm([&](QWidget* box) {
        QTest::qWait(200);
        QImage picture = viewer_->grab().toImage();
        // The dialog is a window of its own and is missing from the viewer's grab, so it is
        // painted over the middle: a 500 pixel wide dialog on an 1100 pixel picture starts at x =
        // 300.
        QPainter p(&picture);
        const QPixmap dialog = box->grab();
        p.drawPixmap((picture.width() - dialog.width()) / 2, (picture.height() - dialog.height()) / 2,
                     dialog);
        p.end();
        grabbed = picture.save(target);
        QTest::keyClick(box, Qt::Key_Escape);
    });
    viewer_->printLogbook(false);
    QVERIFY(grabbed);
}

// "Печать…" hands over to Qt's print dialog, in Russian like the rest of the program.
void tst_ViewerPrint::printerDialogIsRussian() {
#ifdef Q_OS_WIN
    QSKIP("Windows shows its own print dialog, in the system's language, not Qt's");
#endif
    // Has to run before the dialogs are created, so that they pick up the Russian texts.
    if (!useRussianLanguage()) QSKIP("Qt's Russian translations are not installed");
    QVERIFY(viewer_->showSheet(u"Лист1"_s));
    ModalCatcher choice, printer;
    QString title;
    QStringList buttons;
    choice.arm([&](QWidget* box) {
        // The second catcher is armed inside the first callback, before OK opens the print dialog.
        // askPrinter is not replaced here, so the viewer's own dialog appears.
        printer.arm([&](QWidget* dialog) {
            title = dialog->windowTitle();
            for (const QPushButton* b : dialog->findChildren<QPushButton*>())
                if (b->isVisible()) buttons << b->text().remove(u'&');
            const QString target = qEnvironmentVariable("SKYLEDGER_SCREENSHOT_PRINTER");
            if (!target.isEmpty()) dialog->grab().save(target);
            // Escape cancels the dialog, so nothing is sent to a printer.
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        child<QPushButton>(box, "cmdOK")->click();
    });
    viewer_->printLogbook(false);
    QVERIFY(choice.seen && printer.seen);
    QCOMPARE(title, u"Печать"_s);
    // Only these two buttons are required, since the dialog may show others.
    QVERIFY2(buttons.contains(u"Печать"_s) && buttons.contains(u"Отмена"_s),
             qPrintable(buttons.join(u", "_s)));
}

QTEST_MAIN(tst_ViewerPrint)
#include "tst_ViewerPrint.moc"
