/*
 * Drives the real main window through filling in a flight, viewing the logbook and asking for
 * help, and checks which window is visible after each step. Menu actions and buttons are found by
 * object name and triggered as a user would. Questions open as modal dialogs that block the
 * triggering call, so a ModalCatcher is armed with the answer beforehand. Most cases use one
 * temporary folder and one SharedState prepared for the whole class; those that need another
 * logbook or Help folder make a folder of their own.
 */
#include "support/ModalCatcher.h"

#include "entry/ui/FrmSmu.h"
#include "gui/HelpWindow.h"
#include "shell/WindowRegistry.h"
#include "shell/frmGlavnaja.h"
#include "support/LogbookFixture.h"
#include "support/ReferenceFixture.h"

#include "entry/FlightEntry.h"
#include "logbook/LogbookFlight.h"
#include "support/GeneratedLogbook.h"
#include "support/TestPaths.h"
#include "viewer/WorksheetView.h"
#include "viewer/frmExcel.h"
#include "viewer/frmViewer.h"
#include "workbook/biff/XlsReader.h"
#include "workbook/biff/XlsSave.h"
#include "workbook/edit/CellEditing.h"

#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>

using namespace Qt::StringLiterals;
using namespace skyledger;

namespace {

// Cancels the next input dialog once it is the active modal window. It looks again every 10 ms
// through a timer rather than in a loop, because the dialog can only appear while events are being
// processed. With 200 tries it gives up silently after about two seconds. A modal window of
// another kind is left alone.
void rejectNextInput(int triesLeft) {
    if (auto* input = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
        input->reject();
        return;
    }
    if (triesLeft > 0) QTimer::singleShot(10, [triesLeft] { rejectNextInput(triesLeft - 1); });
}

} // namespace

// "Заполнение" on the main window: the entry form instead of the main window, and back.
class TestFillBook : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Carried from one test to the next, so a test must not count on finding it fresh.
    SharedState state;

    // Must be called before the action that asks, because the box keeps that action from returning
    // until it is answered. The answer is captured by value, as the handler runs after this
    // function has returned.
    void answerYesNo(ModalCatcher& catcher, bool yes) {
        catcher.arm([yes](QWidget* box) {
            qobject_cast<QMessageBox*>(box)->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
        });
    }

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        QCOMPARE(test::buildSampleReferenceDatabase(dir.path()), QString());
        QCOMPARE(test::writeNewLogbook(dir.path()), QString());
    }

    void entryFormReplacesTheMainWindow() {
        WindowRegistry windows;
        auto* w = new frmGlavnaja(state, windows, dir.path());
        w->show();
        ModalCatcher catcher;
        answerYesNo(catcher, true); // "Полёты выполнялись сегодня?"
        // Returns only after the question has been answered, so the entry form can be examined
        // right away.
        w->findChild<QAction*>(u"mnuFillBookItem"_s)->trigger();
        QVERIFY(catcher.seen);
        FrmSmu* entry = w->entryForm();
        QVERIFY(entry);
        QVERIFY(entry->isVisible());
        QVERIFY(!w->isVisible());
        // Answering Yes sets the date in the shared state, and the form has to show that same
        // date. The check for an empty date below keeps two empty strings from passing as a match.
        QCOMPARE(entry->entryForm().txtDate, state.FlightDate);
        QVERIFY(!state.FlightDate.isEmpty());

        // "Помощь": the help at its contents topic; without a Help folder beside the tests, a message.
        catcher.arm();
        entry->findChild<QPushButton*>(u"cmdHelp"_s)->click();
        QVERIFY(catcher.seen);
        QVERIFY(catcher.text.contains(u"Help"_s));

        entry->findChild<QPushButton*>(u"cmdQuit"_s)->click(); // "Выход"
        QVERIFY(w->isVisible());
        // The form may go away only after further events have run, so this waits for it instead of
        // checking once.
        QTRY_VERIFY(!w->entryForm());
        windows.unloadAllExcept(nullptr);
    }

    // "Просмотр" after a recording opens the daily records at the flight just recorded, far below
    // the first page of a logbook of years.
    void viewerOpensAtTheFlightJustRecorded() {
        QTemporaryDir big;
        QVERIFY(big.isValid());
        QCOMPARE(test::buildSampleReferenceDatabase(big.path()), QString());
        QVERIFY(xls::saveWorkbook(test::monthlyLogbook(400), big.filePath(u"Skyledger.xls"_s)).ok());
        SharedState bigState;
        WindowRegistry windows;
        auto* w = new frmGlavnaja(bigState, windows, big.path());
        w->show();
        ModalCatcher catcher;
        answerYesNo(catcher, true); // flown today
        w->findChild<QAction*>(u"mnuFillBookItem"_s)->trigger();
        FrmSmu* entry = w->entryForm();
        QVERIFY(entry && entry->isVisible());
        EntryForm typed = entry->entryForm();
        // Each item is a field name and its value, split at the first equals sign: "txtTpolMin=05"
        // gives txtTpolMin and 05. enterField returns an empty text when it accepts the value.
        for (const auto& field :
             {u"cboTyp=Л-39"_s, u"txtTpolChas=1"_s, u"txtTpolMin=05"_s, u"txtHpol=1500"_s, u"txtPol=1"_s,
              u"txtUpr=5"_s, u"optDSMU=1"_s, u"optForward=1"_s, u"optPrivate=1"_s})
            QVERIFY(enterField(typed, bigState, field.section(u'=', 0, 0), field.section(u'=', 1)).isEmpty());
        // The fields were filled in a copy, and the form knows nothing of them until the copy is
        // handed back.
        entry->setEntryForm(typed);
        // cmdOK comes before cmdWrite, and the test expects cmdWrite to be enabled once it has
        // been clicked.
        entry->findChild<QPushButton*>(u"cmdOK"_s)->click();
        auto* write = entry->findChild<QPushButton*>(u"cmdWrite"_s);
        QVERIFY(write->isEnabled());
        write->click();
        const auto recorded = xls::loadWorkbook(big.filePath(u"Skyledger.xls"_s));
        QVERIFY(recorded.ok());
        // The row is taken from the saved file, so the viewer is compared with what was really
        // written.
        const std::optional<int> row = lastFlightRow(*recorded->sheet(u"Лист1"_s));
        QVERIFY(row && *row > 800);
        QCOMPARE(xls::displayText(*recorded->sheet(u"Лист1"_s), *row, 1), u"Л-39"_s);

        entry->findChild<QPushButton*>(u"cmdShow"_s)->click();
        frmViewer* viewer = w->logbookViewing().viewer();
        QVERIFY(viewer && viewer->isVisible());
        WorksheetView* view = viewer->sheetView();
        QCOMPARE(view->activeCell(), (xls::CellRef{*row, 0}));
        // An active cell may still be scrolled out of sight. The whole rectangle of the cell has
        // to lie inside the viewport.
        QVERIFY(view->viewport()->rect().contains(view->cellRect({*row, 0})));
        w->logbookViewing().excelWindow()->findChild<QPushButton*>(u"cmdCloseExcel"_s)->click();
        entry->findChild<QPushButton*>(u"cmdQuit"_s)->click();
        // The window was given bigState and the registry, which are locals, so it is deleted
        // before they go out of scope.
        delete w;
    }

    // "Просмотр" from the entry form, then closing the viewer: the entry form comes back with
    // everything typed, and the main window (whose "Заполнение" would start afresh) stays hidden.
    void viewerReturnsToTheEntryForm() {
        WindowRegistry windows;
        auto* w = new frmGlavnaja(state, windows, dir.path());
        w->show();
        ModalCatcher catcher;
        answerYesNo(catcher, true);
        w->findChild<QAction*>(u"mnuFillBookItem"_s)->trigger();
        FrmSmu* entry = w->entryForm();
        QVERIFY(entry && entry->isVisible());
        EntryForm typed = entry->entryForm();
        for (const auto& field :
             {u"cboTyp=Л-39"_s, u"txtTpolChas=1"_s, u"txtTpolMin=05"_s, u"txtHpol=1500"_s, u"txtUpr=5"_s})
            QVERIFY(enterField(typed, state, field.section(u'=', 0, 0), field.section(u'=', 1)).isEmpty());
        // No cmdOK or cmdWrite follows, so these values exist only in the form and would be lost
        // if it were built anew.
        entry->setEntryForm(typed);

        entry->findChild<QPushButton*>(u"cmdShow"_s)->click();
        frmViewer* viewer = w->logbookViewing().viewer();
        QVERIFY(viewer && viewer->isVisible());
        QVERIFY(!entry->isVisible());
        QVERIFY(!w->isVisible());
        // frmExcel stands clear of the viewer's toolbar.
        auto* toolbar = viewer->findChild<QToolBar*>(u"viewerToolBar"_s);
        // The toolbar's position is relative to its parent, while frameGeometry of a separate
        // window is in screen coordinates, so the bar is mapped to the screen before the two are
        // compared.
        const QRect bar(toolbar->mapToGlobal(QPoint(0, 0)), toolbar->size());
        QVERIFY(!w->logbookViewing().excelWindow()->frameGeometry().intersects(bar));

        w->logbookViewing().excelWindow()->findChild<QPushButton*>(u"cmdCloseExcel"_s)->click();
        QVERIFY(entry->isVisible());
        QVERIFY(!w->isVisible());
        // The same object has to come back: the form was only hidden while the viewer was open.
        QCOMPARE(w->entryForm(), entry);
        const EntryForm back = entry->entryForm();
        QCOMPARE(back.txtTpolMin, u"05"_s);
        QCOMPARE(back.txtHpol, u"1500"_s);
        QCOMPARE(back.txtUpr, u"5"_s);
        QCOMPARE(back.cboTyp.text, u"Л-39"_s);
        // Compared with the copy taken before viewing, because the date came from the question and
        // not from the list of typed fields.
        QCOMPARE(back.txtDate, typed.txtDate);

        // Viewing from the main window afterwards brings the main window back, not the form.
        entry->findChild<QPushButton*>(u"cmdQuit"_s)->click();
        QVERIFY(w->isVisible());
        // This time the viewer is opened from the main window, so closing it has to lead back
        // there.
        w->findChild<QAction*>(u"mnuFlightShift"_s)->trigger();
        QVERIFY(!w->isVisible());
        w->logbookViewing().excelWindow()->findChild<QPushButton*>(u"cmdCloseExcel"_s)->click();
        QVERIFY(w->isVisible());
        windows.unloadAllExcept(nullptr);
    }

    // "Помощь" of the entry form opens the entry page, not the contents.
    void helpOpensTheEntryPage() {
        QTemporaryDir program;
        QCOMPARE(test::writeNewLogbook(program.path()), QString());
        QVERIFY(QDir(program.path()).mkdir(u"Help"_s));
        // Only the topic map and the entry page are copied. The contents page does not exist in
        // this folder, so it cannot be what opens.
        for (const auto& file : {u"topics.map"_s, u"entry.html"_s})
            QVERIFY(QFile::copy(test::sourceDir() + u"/data/Help/"_s + file,
                                program.filePath(u"Help/"_s + file)));
        QCOMPARE(test::buildSampleReferenceDatabase(program.path()), QString());
        WindowRegistry windows;
        auto* w = new frmGlavnaja(state, windows, program.path());
        w->show();
        ModalCatcher catcher;
        answerYesNo(catcher, true);
        w->findChild<QAction*>(u"mnuFillBookItem"_s)->trigger();
        FrmSmu* entry = w->entryForm();
        QVERIFY(entry);
        entry->findChild<QPushButton*>(u"cmdHelp"_s)->click();
        // The help window is looked up among the children of the entry form, the window that asked
        // for it.
        auto* help = entry->findChild<HelpWindow*>();
        QVERIFY(help && help->isVisible());
        QCOMPARE(help->browser()->source().fileName(), u"entry.html"_s);
        windows.unloadAllExcept(nullptr);
    }

    void cancelledDateBringsTheMainWindowBack() {
        WindowRegistry windows;
        auto* w = new frmGlavnaja(state, windows, dir.path());
        w->show();
        ModalCatcher catcher;
        // Two dialogs follow each other inside one trigger call. The handler answers No to the
        // first, then starts the search for the second from a timer, since the date input opens
        // only after the message box has closed.
        catcher.arm([](QWidget* box) {
            qobject_cast<QMessageBox*>(box)->button(QMessageBox::No)->click();
            QTimer::singleShot(0, [] { rejectNextInput(200); }); // then Cancel on the typed date
        });
        w->findChild<QAction*>(u"mnuFillBookItem"_s)->trigger();
        QVERIFY(catcher.seen);
        QVERIFY(w->isVisible());
        // Either outcome is accepted: no entry form at all, or one that is not shown.
        QVERIFY(!w->entryForm() || !w->entryForm()->isVisible());
        windows.unloadAllExcept(nullptr);
    }
};

QTEST_MAIN(TestFillBook)
#include "tst_FillBook.moc"
