/*
 * Drives the main window through its cover, menus, progress display, help and logbook views, and
 * checks how quitting unloads the other windows. Controls are found by object name and menu items
 * are run through their QAction, so a renamed object fails here even if the window looks the same.
 * Each test makes its own WindowRegistry, while one SharedState serves the main windows of all of
 * them. Triggered actions take effect before trigger() returns, so results are checked at once;
 * only the quit test has to deliver deferred deletions first.
 */
#include "base/Progress.h"
#include "base/SharedState.h"
#include "base/UserDialogs.h"
#include "gui/HelpWindow.h"
#include "logbook/EnsureLogbook.h"
#include "shell/WindowRegistry.h"
#include "shell/frmGlavnaja.h"
#include "support/ModalCatcher.h"
#include "support/TestPaths.h"
#include "viewer/frmExcel.h"
#include "viewer/frmViewer.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

using namespace Qt::StringLiterals;
using namespace skyledger;

class tst_MainWindow : public QObject {
    Q_OBJECT

private:
    // Qt Test runs all slots on one object, so whatever a window changes here is still there for
    // the next test.
    SharedState state;

    // Deletions requested with deleteLater() wait for an event loop, and none runs inside a test
    // function. This delivers them at once, for all objects, since the receiver is null.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

private slots:
    void coverAndCaption() {
        WindowRegistry windows;
        frmGlavnaja w(state, windows, u"."_s);
        QCOMPARE(w.objectName(), u"frmGlavnaja"_s);
        QCOMPARE(w.windowTitle(), u"Аэротетрадь"_s);
        // The labels and the bar are searched for under this frame, so one of the same name
        // elsewhere in the window would not do.
        auto* cover = w.findChild<QFrame*>(u"fraOblozhka"_s);
        QVERIFY(cover);
        auto* morf = cover->findChild<QLabel*>(u"lblMORF"_s);
        auto* title = cover->findChild<QLabel*>(u"lblNazvanije"_s);
        auto* status = cover->findChild<QLabel*>(u"lblGlav"_s);
        auto* bar = cover->findChild<QProgressBar*>(u"GrooveProgress1"_s);
        QVERIFY(morf && title && status && bar);
        QCOMPARE(morf->text(), u"МИНИСТЕРСТВО ОБОРОНЫ РФ"_s);
        // alignment() is a set of flags; testing the one bit leaves the vertical alignment free.
        QVERIFY(morf->alignment() & Qt::AlignHCenter);
        QCOMPARE(title->text(), u"АЭРОТЕТРАДЬ"_s);
        QVERIFY(title->alignment() & Qt::AlignHCenter);
        QCOMPARE(title->font().family(), u"Times New Roman"_s);
        QVERIFY(title->font().bold());
        // Compares sizes instead of fixing them. Both fonts must be sized in points, as
        // pointSizeF() gives -1 for a font sized in pixels.
        QVERIFY(title->font().pointSizeF() > morf->font().pointSizeF());
        QCOMPARE(status->text(), QString());
        // The window is never shown in this test, so isVisible() would be false for every child.
        // isHidden() tells whether the bar itself is hidden.
        QVERIFY(bar->isHidden());
    }

    // One row per entry: object name, caption without its access key mark, and the menu it hangs
    // in, where an empty name means the menu bar. mnuShow is both an entry of mnuMode and the
    // parent of two others.
    void menu_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("parentMenu");
        QTest::newRow("mnuMode") << u"mnuMode"_s << u"Режим работы"_s << QString();
        QTest::newRow("mnuShow") << u"mnuShow"_s << u"Просмотр"_s << u"mnuMode"_s;
        QTest::newRow("mnuFlightShift") << u"mnuFlightShift"_s << u"подённого налёта"_s << u"mnuShow"_s;
        QTest::newRow("mnuLastSummary") << u"mnuLastSummary"_s << u"последних итогов"_s << u"mnuShow"_s;
        QTest::newRow("mnuFillBookItem") << u"mnuFillBookItem"_s << u"Заполнение"_s << u"mnuMode"_s;
        QTest::newRow("mnuSummaryBookItem")
            << u"mnuSummaryBookItem"_s << u"Подбить итоги за..."_s << u"mnuMode"_s;
        QTest::newRow("mnuChartItem") << u"mnuChartItem"_s << u"Налёт по месяцам"_s << u"mnuMode"_s;
        QTest::newRow("mnuSquadronItem") << u"mnuSquadronItem"_s << u"Сводка эскадрильи…"_s << u"mnuMode"_s;
        QTest::newRow("mnuImportItem") << u"mnuImportItem"_s << u"Импорт полётов…"_s << u"mnuMode"_s;
        QTest::newRow("mnuCheckBookItem")
            << u"mnuCheckBookItem"_s << u"Проверить аэротетрадь"_s << u"mnuMode"_s;
        QTest::newRow("mnuCurrencyItem") << u"mnuCurrencyItem"_s << u"Допуски"_s << u"mnuMode"_s;
        QTest::newRow("mnuQuitItem") << u"mnuQuitItem"_s << u"Выход"_s << u"mnuMode"_s;
        QTest::newRow("mnuHelp") << u"mnuHelp"_s << u"Справка"_s << QString();
        QTest::newRow("mnuAboutItem") << u"mnuAboutItem"_s << u"о программе"_s << u"mnuHelp"_s;
        QTest::newRow("mnuHelpItem") << u"mnuHelpItem"_s << u"помощь"_s << u"mnuHelp"_s;
    }

    void menu() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, parentMenu);
        WindowRegistry windows;
        frmGlavnaja w(state, windows, u"."_s);
        QAction* action = nullptr;
        // A submenu is a QMenu that its parent lists through menuAction(), a plain item is a
        // QAction itself. Thus mnuShow takes the first branch and mnuFlightShift the second, and
        // the checks below treat both alike.
        if (auto* menu = w.findChild<QMenu*>(name))
            action = menu->menuAction();
        else
            action = w.findChild<QAction*>(name);
        QVERIFY2(action, qPrintable(name));
        QCOMPARE(QString(action->text()).remove(u'&'), caption);
        QCOMPARE(action->text().count(u'&'), 1); // an access key
        QVERIFY(action->isEnabled());
        QVERIFY(action->isVisible());
        // Where the item hangs: the top-level menus on the menu bar, the others in their menu.
        const QList<QAction*> siblings =
            parentMenu.isEmpty() ? w.menuBar()->actions() : w.findChild<QMenu*>(parentMenu)->actions();
        QVERIFY(siblings.contains(action));
    }

    void menuOrder() {
        WindowRegistry windows;
        frmGlavnaja w(state, windows, u"."_s);
        QStringList texts;
        const auto actions = w.findChild<QMenu*>(u"mnuMode"_s)->actions();
        for (QAction* a : actions)
            if (!a->isSeparator()) texts << QString(a->text()).remove(u'&');
        // The whole list is compared, so a new item of this menu must be entered here at its
        // place, separators aside.
        QCOMPARE(texts,
                 (QStringList{u"Просмотр"_s, u"Заполнение"_s, u"Подбить итоги за..."_s, u"Налёт по месяцам"_s,
                              u"Сводка эскадрильи…"_s, u"Импорт полётов…"_s, u"Проверить аэротетрадь"_s,
                              u"Допуски"_s, u"Резервные копии…"_s, u"Выход"_s}));
        // The access keys of a menu differ, so that each letter reaches one item.
        for (QMenu* menu : w.findChildren<QMenu*>()) {
            // Started afresh for each menu: two menus may use the same letter, two items of one
            // menu may not. findChildren() also reaches the nested menus.
            QList<QKeySequence> keys;
            for (QAction* a : menu->actions()) {
                if (a->isSeparator()) continue;
                // The shortcut made from the letter after the ampersand, as Alt+F from "&File";
                // empty if the text marks none.
                const QKeySequence key = QKeySequence::mnemonic(a->text());
                QVERIFY2(!key.isEmpty() && !keys.contains(key), qPrintable(a->text()));
                keys << key;
            }
        }
    }

    // Every other loaded window is unloaded in load order (its own close handling runs), then the
    // main window; from the menu and from the title bar alike.
    void quitSequence_data() {
        QTest::addColumn<bool>("fromMenu");
        QTest::newRow("Выход") << true;
        QTest::newRow("title bar") << false;
    }

    void quitSequence() {
        QFETCH(bool, fromMenu);
        WindowRegistry windows;
        QStringList order;
        QStringList closeHandled;

        // On the heap because quitting deletes the window; the guard below confirms that it did.
        auto* main = new frmGlavnaja(state, windows, u"."_s);
        main->show();
        // Plain widgets stand in for the real forms: the registry needs only a window, and the
        // object name is enough to follow it.
        auto loadForm = [&](const QString& name) {
            auto* form = new QWidget;
            form->setObjectName(name);
            windows.add(form);
            form->show();
            return form;
        };
        QWidget* entry = loadForm(u"frmSMU"_s);
        QWidget* resume = loadForm(u"frmResume"_s);
        resume->hide(); // loaded but hidden, as after a totals run
        main->findChild<QAction*>(u"mnuAboutItem"_s)->trigger();
        QWidget* about = main->findChild<QDialog*>(u"frmAbout"_s);
        QVERIFY(about);
        main->findChild<QAction*>(u"mnuAboutItem"_s)->trigger(); // shown again, not loaded twice
        QCOMPARE(main->findChildren<QDialog*>(u"frmAbout"_s).size(), 1);

        // The main window was not added by this test, yet it comes first in the registry. The same
        // list gives the unload order, except that the main window moves from first to last.
        const QList<QWidget*> loaded{main, entry, resume, about};
        QCOMPARE(windows.windows(), loaded);
        for (QWidget* w : loaded) {
            // The name is copied now because destroyed() arrives when the window is already being
            // torn down.
            connect(w, &QObject::destroyed, this, [&order, name = w->objectName()] { order << name; });
        }
        connect(&windows, &WindowRegistry::unloading, this,
                [&closeHandled](QWidget* w) { closeHandled << w->objectName(); });

        QPointer<frmGlavnaja> guard(main);
        if (fromMenu)
            main->findChild<QAction*>(u"mnuQuitItem"_s)->trigger();
        else
            main->close();
        // Without this the deletions could still be pending and the lists below incomplete.
        flushDeletes();

        // The hidden frmResume keeps its place in the order, so being hidden does not exempt a
        // window.
        QCOMPARE(order, (QStringList{u"frmSMU"_s, u"frmResume"_s, u"frmAbout"_s, u"frmGlavnaja"_s}));
        // The main window is missing here because unloading() is announced only for the others.
        QCOMPARE(closeHandled, (QStringList{u"frmSMU"_s, u"frmResume"_s, u"frmAbout"_s}));
        QVERIFY(guard.isNull());
        QVERIFY(windows.windows().isEmpty());
    }

    // A window's own unload handling runs, even one that refuses to close (it is unloaded anyway).
    void unloadRunsTheWindowsCloseHandling() {
        class Stubborn : public QWidget {
        public:
            // The counter belongs to the test, so it can still be read after the window is
            // deleted.
            explicit Stubborn(int& closeEvents) : closeEvents_(closeEvents) {}

        protected:
            void closeEvent(QCloseEvent* e) override {
                ++closeEvents_;
                // Ignoring the event makes QWidget::close() fail and leaves the window alive, so
                // the registry has to delete it itself.
                e->ignore();
            }

        private:
            int& closeEvents_;
        };
        WindowRegistry windows;
        int closeEvents = 0;
        QPointer<Stubborn> w = new Stubborn(closeEvents);
        windows.add(w);
        // Null spares no window. The deletion is checked without flushDeletes(), so it must be
        // complete when the call returns.
        windows.unloadAllExcept(nullptr);
        QVERIFY(w.isNull());
        QCOMPARE(closeEvents, 1);
        QVERIFY(windows.windows().isEmpty());
    }

    void progressDrivesBarAndStatus() {
        WindowRegistry windows;
        frmGlavnaja w(state, windows, u"."_s);
        auto* bar = w.findChild<QProgressBar*>(u"GrooveProgress1"_s);
        auto* status = w.findChild<QLabel*>(u"lblGlav"_s);
        // The window's own progress object: what is set through it must show in the two widgets
        // found above.
        Progress& progress = w.progress();
        progress.setVisible(true);
        progress.setStatus(u"Создаётся новая пустая аэротетрадь. Ждите!"_s);
        progress.setValue(25);
        QVERIFY(!bar->isHidden());
        QCOMPARE(bar->value(), 25);
        QCOMPARE(status->text(), u"Создаётся новая пустая аэротетрадь. Ждите!"_s);
        // The range goes first: QProgressBar ignores a value beyond its maximum, so 150 needs the
        // 200 in place.
        progress.setRange(0, 200);
        progress.setValue(150);
        QCOMPARE(bar->maximum(), 200);
        QCOMPARE(bar->value(), 150);
        progress.setVisible(false);
        QVERIFY(bar->isHidden());
    }

    // "помощь" opens the contents page, topic 23, of the Help folder beside the program.
    void helpItemOpensTopic23() {
        WindowRegistry windows;
        // The data folder plays the program's folder here, as it holds the Help folder.
        frmGlavnaja w(state, windows, test::sourceDir() + u"/data"_s);
        w.show();
        w.findChild<QAction*>(u"mnuHelpItem"_s)->trigger();
        auto* help = w.findChild<HelpWindow*>();
        QVERIFY(help);
        QVERIFY(help->isVisible());
        QCOMPARE(help->browser()->source().fileName(), u"index.html"_s);
    }

    void helpItemWithoutHelpFolderTellsSo() {
        // A folder without Help, so the item has to end in a message.
        QTemporaryDir empty;
        WindowRegistry windows;
        frmGlavnaja w(state, windows, empty.path());
        w.show();
        ModalCatcher catcher;
        catcher.arm();
        w.findChild<QAction*>(u"mnuHelpItem"_s)->trigger();
        QVERIFY(catcher.seen);
        QCOMPARE(catcher.title, u"Справка"_s);
        QVERIFY(catcher.text.contains(u"Help"_s));
        // No help window may be left behind, not even a hidden one.
        QVERIFY(!w.findChild<HelpWindow*>());
    }

    // The view commands open the logbook in the viewer at their sheet, hide the main window, and
    // frmExcel's button brings it back.
    void viewCommandsShowTheLogbook_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("sheet");
        QTest::newRow("подённого налёта") << u"mnuFlightShift"_s << u"Лист1"_s;
        QTest::newRow("последних итогов") << u"mnuLastSummary"_s << u"Лист4"_s;
    }

    void viewCommandsShowTheLogbook() {
        QFETCH(QString, item);
        QFETCH(QString, sheet);
        QTemporaryDir dir;
        {
            // The logbook is created in a scope of its own with a separate state, so the window
            // below can know it only from the file in the folder.
            SharedState setupState;
            ScriptedDialogs dialogs;
            RecordingProgress progress;
            RecordingMainWindow mainWindow;
            QVERIFY(ensureLogbook(dir.path(), setupState, dialogs, progress, mainWindow).ok());
        }
        WindowRegistry windows;
        frmGlavnaja w(state, windows, dir.path());
        w.show();
        w.findChild<QAction*>(item)->trigger();
        QVERIFY(!w.isVisible());
        frmViewer* viewer = w.logbookViewing().viewer();
        QVERIFY(viewer && viewer->isVisible());
        QCOMPARE(viewer->currentSheetName(), sheet);
        // The window with the button is separate from the viewer, and both must be open at once.
        frmExcel* closer = w.logbookViewing().excelWindow();
        QVERIFY(closer && closer->isVisible());
        auto* button = closer->findChild<QPushButton*>(u"cmdCloseExcel"_s);
        QVERIFY(button);
        button->click();
        QVERIFY(w.isVisible());
        // One click must both bring the main window back and end the viewing.
        QVERIFY(!w.logbookViewing().isOpen());
    }
};

QTEST_MAIN(tst_MainWindow)
#include "tst_MainWindow.moc"
