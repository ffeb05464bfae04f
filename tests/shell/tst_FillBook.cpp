#include "support/ModalCatcher.h"

#include "entry/ui/FrmSmu.h"
#include "gui/HelpWindow.h"
#include "shell/WindowRegistry.h"
#include "shell/frmGlavnaja.h"
#include "support/LogbookFixture.h"
#include "support/ReferenceFixture.h"

#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace skyledger;

namespace {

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
    SharedState state;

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
        w->findChild<QAction*>(u"mnuFillBookItem"_s)->trigger();
        QVERIFY(catcher.seen);
        FrmSmu* entry = w->entryForm();
        QVERIFY(entry);
        QVERIFY(entry->isVisible());
        QVERIFY(!w->isVisible());
        QCOMPARE(entry->entryForm().txtDate, state.FlightDate);
        QVERIFY(!state.FlightDate.isEmpty());

        // "Помощь": the help at its contents topic; without a Help folder beside the tests, a message.
        catcher.arm();
        entry->findChild<QPushButton*>(u"cmdHelp"_s)->click();
        QVERIFY(catcher.seen);
        QVERIFY(catcher.text.contains(u"Help"_s));

        entry->findChild<QPushButton*>(u"cmdQuit"_s)->click(); // "Выход"
        QVERIFY(w->isVisible());
        QTRY_VERIFY(!w->entryForm());
        windows.unloadAllExcept(nullptr);
    }

    void cancelledDateBringsTheMainWindowBack() {
        WindowRegistry windows;
        auto* w = new frmGlavnaja(state, windows, dir.path());
        w->show();
        ModalCatcher catcher;
        catcher.arm([](QWidget* box) {
            qobject_cast<QMessageBox*>(box)->button(QMessageBox::No)->click();
            QTimer::singleShot(0, [] { rejectNextInput(200); }); // then Cancel on the typed date
        });
        w->findChild<QAction*>(u"mnuFillBookItem"_s)->trigger();
        QVERIFY(catcher.seen);
        QVERIFY(w->isVisible());
        QVERIFY(!w->entryForm() || !w->entryForm()->isVisible());
        windows.unloadAllExcept(nullptr);
    }
};

QTEST_MAIN(TestFillBook)
#include "tst_FillBook.moc"
