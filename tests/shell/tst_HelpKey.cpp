// F1 in every window of the program opens the help at that window's own page.
#include "entry/ui/FrmSmu.h"
#include "gui/HelpWindow.h"
#include "logbook/ui/BackupsDialog.h"
#include "shell/WindowRegistry.h"
#include "shell/frmAbout.h"
#include "shell/frmGlavnaja.h"
#include "summaries/ui/HoursChartWindow.h"
#include "summaries/ui/LogbookReviewWindows.h"
#include "summaries/ui/frmResume.h"
#include "summaries/ui/frmSquadron.h"
#include "support/LogbookFixture.h"
#include "support/ModalCatcher.h"
#include "support/ReferenceFixture.h"
#include "support/TestPaths.h"
#include "viewer/frmExcel.h"
#include "viewer/frmViewer.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

using namespace Qt::StringLiterals;
using namespace skyledger;

using Opener = std::function<QWidget*(frmGlavnaja&)>;
// Lets a test data column hold an Opener, so that each row can bring its own way of opening a
// window.
Q_DECLARE_METATYPE(Opener)

namespace {

// Makes an Opener from a command of the main window: it runs the command, then finds the window of
// the given type. The type has to be named by the caller, as it cannot be deduced from the member
// pointer.
template <typename Window> Opener childWindow(void (frmGlavnaja::*command)()) {
    return [command](frmGlavnaja& main) -> QWidget* {
        (main.*command)();
        if (auto* child = main.findChild<Window*>()) return child;
        // The list of top level widgets also holds hidden ones, so only a visible window counts as
        // opened.
        for (QWidget* top : QApplication::topLevelWidgets()) // the summaries window has no parent
            if (auto* window = qobject_cast<Window*>(top); window && window->isVisible()) return window;
        return nullptr;
    };
}

} // namespace

// One folder with a database, a logbook and the whole Help folder serves every test, while each
// test has its own main window and state. A page is identified by the file name the help browser
// shows.
class tst_HelpKey : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // The page the help window of `window` (or of the window a tool window belongs to) shows, by
    // file name; empty when none opened.
    static QString helpPageOf(QWidget* window) {
        // Only direct children are searched. A search through all descendants could find the help
        // of another window that belongs to this one.
        auto* help = window->findChild<HelpWindow*>(QString(), Qt::FindDirectChildrenOnly);
        // A tool window may leave its help to its parent, so the parent is tried when the window
        // has none of its own.
        if (!help && window->parentWidget())
            help = window->parentWidget()->findChild<HelpWindow*>(QString(), Qt::FindDirectChildrenOnly);
        // A help window that was closed may still exist as a child, so being hidden counts as not
        // open.
        if (!help || !help->isVisible()) return {};
        return QFileInfo(help->browser()->source().toLocalFile()).fileName();
    }

    static QString pressF1(QWidget* window) {
        window->activateWindow();
        // The key press is meant for an active window. The text returned here matches no page, so
        // a failed comparison names the real cause.
        if (!QTest::qWaitForWindowActive(window)) return u"(window not active)"_s;
        QTest::keyClick(window, Qt::Key_F1);
        return helpPageOf(window);
    }

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        QCOMPARE(test::buildSampleReferenceDatabase(dir.path()), QString());
        QCOMPARE(test::writeNewLogbook(dir.path()), QString());
        QVERIFY(QDir().mkpath(dir.filePath(u"Help"_s)));
        // Copies the files directly inside Help without descending into subfolders.
        QDirIterator it(test::sourceDir() + u"/data/Help"_s, QDir::Files);
        while (it.hasNext()) {
            it.next();
            QVERIFY(QFile::copy(it.filePath(), dir.filePath(u"Help/"_s + it.fileName())));
        }
    }

    void eachWindowHasItsPage_data() {
        QTest::addColumn<Opener>("open");
        QTest::addColumn<QString>("page");
        QTest::newRow("main window") << Opener([](frmGlavnaja& main) -> QWidget* { return &main; })
                                     << u"mainwindow.html"_s;
        QTest::newRow("totals") << childWindow<frmResume>(&frmGlavnaja::openSummaries) << u"totals.html"_s;
        QTest::newRow("chart") << childWindow<HoursChartWindow>(&frmGlavnaja::showHoursChart)
                               << u"chart.html"_s;
        QTest::newRow("squadron") << childWindow<frmSquadron>(&frmGlavnaja::showSquadronSummary)
                                  << u"squadron.html"_s;
        QTest::newRow("check") << childWindow<LogbookCheckWindow>(&frmGlavnaja::checkLogbook)
                               << u"check.html"_s;
        QTest::newRow("qualifications")
            << childWindow<CurrencyWindow>(&frmGlavnaja::showCurrency) << u"currency.html"_s;
        // The about window is expected to open the contents page, not a page of its own.
        QTest::newRow("about") << childWindow<frmAbout>(&frmGlavnaja::showAbout) << u"index.html"_s;
        QTest::newRow("viewer") << Opener([](frmGlavnaja& main) -> QWidget* {
            main.viewFlights();
            return main.logbookViewing().viewer();
        }) << u"viewing.html"_s;
        // viewFlights opens two windows, the viewer and this small one for closing it, and both
        // have to lead to the same page.
        QTest::newRow("close window of the viewer") << Opener([](frmGlavnaja& main) -> QWidget* {
            main.viewFlights();
            return main.logbookViewing().excelWindow();
        }) << u"viewing.html"_s;
    }

    void eachWindowHasItsPage() {
        QFETCH(Opener, open);
        QFETCH(QString, page);
        SharedState state;
        WindowRegistry windows;
        // Declared after the state and the registry it is given, so it is destroyed before them.
        frmGlavnaja main(state, windows, dir.path());
        main.show();
        QWidget* window = open(main);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(pressF1(window), page);
        // Only the viewer rows leave a logbook open; it is closed before the main window is
        // destroyed.
        if (main.logbookViewing().isOpen()) main.logbookViewing().closeLogbook();
    }

    void entryFormAndItsButton() {
        SharedState state;
        WindowRegistry windows;
        frmGlavnaja main(state, windows, dir.path());
        main.show();
        ModalCatcher catcher;
        catcher.arm([](QWidget* box) { qobject_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click(); });
        main.fillLogbook(); // "Полёты выполнялись сегодня?" Yes
        FrmSmu* entry = main.entryForm();
        QVERIFY(entry && entry->isVisible());
        QCOMPARE(pressF1(entry), u"entry.html"_s);
        // Closed first, so that the page found after the click on cmdHelp cannot be left over from
        // F1.
        entry->findChild<HelpWindow*>()->close();
        entry->findChild<QPushButton*>(u"cmdHelp"_s)->click();
        QCOMPARE(helpPageOf(entry), u"entry.html"_s);
        entry->close();
    }

    void backupsWindow() {
        SharedState state;
        WindowRegistry windows;
        frmGlavnaja main(state, windows, dir.path());
        main.show();
        ModalCatcher catcher;
        QString page;
        // F1 is pressed while showBackups is still waiting on its modal dialog. The handler then
        // rejects the dialog, as showBackups would not return otherwise.
        catcher.arm([&page](QWidget* box) {
            page = pressF1(box);
            qobject_cast<QDialog*>(box)->reject();
        });
        main.showBackups();
        QVERIFY(catcher.seen);
        // Compared out here because a failing QCOMPARE inside the handler would leave only the
        // handler, not the test.
        QCOMPARE(page, u"backups.html"_s);
    }

    void printChoice() {
        SharedState state;
        WindowRegistry windows;
        frmGlavnaja main(state, windows, dir.path());
        main.show();
        main.viewFlights();
        frmViewer* viewer = main.logbookViewing().viewer();
        QVERIFY(viewer);
        ModalCatcher catcher;
        QString page;
        // The choice before printing is modal too, so F1 is pressed from the handler and the
        // dialog is rejected, which ends the trigger call below.
        catcher.arm([&page](QWidget* box) {
            page = pressF1(box);
            qobject_cast<QDialog*>(box)->reject();
        });
        viewer->findChild<QAction*>(u"actPrint"_s)->trigger();
        QVERIFY(catcher.seen);
        QCOMPARE(page, u"printing.html"_s);
        main.logbookViewing().closeLogbook();
    }

    void helpWindowLeadsToTheContents() {
        // A bare widget is enough as the owner of the help window; no main window is needed.
        QWidget form;
        HelpWindow* help = showHelpTopic(&form, dir.path(), kHelpEntryTopic);
        QVERIFY(help && QTest::qWaitForWindowExposed(help));
        // The help starts at the entry topic, so arriving at index.html shows that F1 moved it.
        QTest::keyClick(help, Qt::Key_F1);
        QCOMPARE(QFileInfo(help->browser()->source().toLocalFile()).fileName(), u"index.html"_s);
    }
};

QTEST_MAIN(tst_HelpKey)
#include "tst_HelpKey.moc"
