// The summaries window: controls and their places, the option group, opening from the main window,
// closing by the title bar and a run from "Считать".
#include "base/MainWindowControl.h"
#include "base/UserDialogs.h"
#include "gui/HelpWindow.h"
#include "shell/WindowRegistry.h"
#include "shell/frmGlavnaja.h"
#include "summaries/ui/frmResume.h"
#include "support/TestPaths.h"
#include "support/TotalsFixture.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace skyledger;

// The tests find controls by object name, so those names are part of what is tested: renaming one
// in the form stops the run. The form is mostly built alone with a recording main window; one test
// opens it from the real one.
class tst_frmResume : public QObject {
    Q_OBJECT

    template <typename W> static W* child(QWidget* form, const QString& name) {
        W* w = form->findChild<W*>(name);
        // A missing control ends the whole program, so callers use the result without a check.
        // QVERIFY would not do here, since it returns without a value.
        if (!w) qFatal("missing control");
        return w;
    }

private slots:
    void controlsInTheirPlaces_data();
    void controlsInTheirPlaces();
    void layoutOrder();
    void helpOpensTheTotalsPage();
    void screenshot();
    void optionGroupShowsAndHidesTheDates();
    void openedFromMainWindowAndClosedByTitleBar();
    void runFromTheWindow();
};

// Each row describes a control as it stands when the window opens with "текущий месяц" chosen: the
// date fields, their hints and the progress bar are hidden, while "по" stays in view. Qt Test
// pairs the table with its test by the _data ending.
void tst_frmResume::controlsInTheirPlaces_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("visible");
    QTest::newRow("optCurMonthSum") << u"optCurMonthSum"_s << u"текущий месяц"_s << true;
    QTest::newRow("optLastMonth") << u"optLastMonth"_s << u"истекший месяц"_s << true;
    QTest::newRow("optCurYear") << u"optCurYear"_s << u"текущий год"_s << true;
    QTest::newRow("optLastYear") << u"optLastYear"_s << u"истекший год"_s << true;
    QTest::newRow("optPeriod") << u"optPeriod"_s << u"период с"_s << true;
    QTest::newRow("txtC") << u"txtC"_s << QString() << false;
    QTest::newRow("Label1") << u"Label1"_s << u"по"_s << true;
    QTest::newRow("txtPo") << u"txtPo"_s << QString() << false;
    QTest::newRow("lblEtention") << u"lblEtention"_s << u"Внимание!"_s << false;
    QTest::newRow("lblObrazec") << u"lblObrazec"_s << u"Даты вводить по образцу 24.09.04 "_s << false;
    QTest::newRow("cmdItog") << u"cmdItog"_s << u"Считать"_s << true;
    QTest::newRow("GrooveProgress1") << u"GrooveProgress1"_s << QString() << false;
    QTest::newRow("lblCurOperation") << u"lblCurOperation"_s << QString() << true;
    QTest::newRow("cmdHelp") << u"cmdHelp"_s << u"Помощь"_s << true;
}

void tst_frmResume::controlsInTheirPlaces() {
    QFETCH(QString, name);
    QFETCH(bool, visible);
    SharedState state;
    RecordingMainWindow main;
    frmResume form(state, u"."_s, main);
    // The form is a local variable. Were it deleted on closing, the object would be destroyed a
    // second time at the end of the function. The other tests that build the form this way need
    // the line for the same reason.
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.show();
    QCOMPARE(form.windowTitle(), u"Итоги"_s);
    auto* frame = child<QGroupBox>(&form, u"fraResume"_s);
    QCOMPARE(frame->title(), u"Подбить итоги за..."_s);
    QWidget* w = child<QWidget>(&form, name);
    // All the controls share one parent, which is also what lets the layout test compare their
    // positions directly.
    QCOMPARE(w->parentWidget(), frame);
    QCOMPARE(w->isVisible(), visible);
    QFETCH(QString, text);
    // Only buttons and labels have their text compared. For the date fields and the progress bar
    // the empty text in the table is not looked at.
    if (auto* b = qobject_cast<QAbstractButton*>(w)) QCOMPARE(b->text(), text);
    if (auto* l = qobject_cast<QLabel*>(w)) QCOMPARE(l->text(), text);
    if (name == u"lblEtention"_s) QCOMPARE(w->palette().color(QPalette::WindowText), QColor(Qt::red));
}

// The controls stand as on the paper form: the options one under another, the dates beside
// "период с", the example under them, "Помощь" left of "Считать", the status and the bar last.
void tst_frmResume::layoutOrder() {
    SharedState state;
    RecordingMainWindow main;
    frmResume form(state, u"."_s, main);
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.show();
    // Choosing the free period shows the date fields and hints, so that they take their places in
    // the layout before they are measured.
    QTest::mouseClick(child<QRadioButton>(&form, u"optPeriod"_s), Qt::LeftButton);
    auto at = [&](const char16_t* name) {
        return child<QWidget>(&form, QString::fromUtf16(name))->geometry();
    };
    // Listed from top to bottom. Only one control of each line of the form is here; its neighbours
    // on the same line are checked further down.
    const QList<QRect> column = {at(u"optCurMonthSum"), at(u"optLastMonth"),    at(u"optCurYear"),
                                 at(u"optLastYear"),    at(u"optPeriod"),       at(u"lblEtention"),
                                 at(u"cmdHelp"),        at(u"lblCurOperation"), at(u"GrooveProgress1")};
    // `bottom()` is the last pixel row inside a control: one with top 10 and height 20 ends at 29,
    // so a neighbour starting at 30 passes. A failure prints the index of the lower control of the
    // pair.
    for (qsizetype i = 1; i < column.size(); ++i)
        QVERIFY2(column[i].top() >= column[i - 1].bottom(), qPrintable(QString::number(i)));
    const QList<QRect> periodRow = {at(u"optPeriod"), at(u"txtC"), at(u"Label1"), at(u"txtPo")};
    for (qsizetype i = 1; i < periodRow.size(); ++i) {
        QVERIFY(periodRow[i].left() >= periodRow[i - 1].right());
        // The strip is as high as the option button and far wider than the form. A control passes
        // if it overlaps the strip at all, so fields and labels of other heights still count as
        // being on the line.
        QVERIFY(periodRow[i].intersects(QRect(0, periodRow[0].top(), 10000, periodRow[0].height())));
    }
    QVERIFY(at(u"lblObrazec").left() >= at(u"lblEtention").right());
    QVERIFY(at(u"cmdItog").left() >= at(u"cmdHelp").right());
    QCOMPARE(at(u"cmdItog").top(), at(u"cmdHelp").top());
}

void tst_frmResume::optionGroupShowsAndHidesTheDates() {
    SharedState state;
    RecordingMainWindow main;
    frmResume form(state, u"."_s, main);
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.show();
    auto* txtC = child<QLineEdit>(&form, u"txtC"_s);
    auto* txtPo = child<QLineEdit>(&form, u"txtPo"_s);
    QVERIFY(child<QRadioButton>(&form, u"optCurMonthSum"_s)->isChecked());
    QCOMPARE(form.periodChoice().option, PeriodOption::CurrentMonth);

    // Tab order: the options, the dates, the buttons.
    QStringList order;
    QWidget* w = child<QWidget>(&form, u"optCurMonthSum"_s);
    // Eight steps cover the controls after the first option. The chain also holds hidden widgets,
    // so the date fields are found although they are not shown yet, and labels and other widgets
    // that take no focus are passed over.
    for (int i = 0; i < 8; ++i) {
        w = w->nextInFocusChain();
        while (w->focusPolicy() == Qt::NoFocus)
            w = w->nextInFocusChain();
        order << w->objectName();
    }
    QCOMPARE(order, (QStringList{u"optLastMonth"_s, u"optCurYear"_s, u"optLastYear"_s, u"optPeriod"_s,
                                 u"txtC"_s, u"txtPo"_s, u"cmdItog"_s, u"cmdHelp"_s}));

    QTest::mouseClick(child<QRadioButton>(&form, u"optLastYear"_s), Qt::LeftButton);
    QVERIFY(!txtC->isVisible());
    QTest::mouseClick(child<QRadioButton>(&form, u"optPeriod"_s), Qt::LeftButton);
    for (const auto& name : {u"txtC"_s, u"txtPo"_s, u"lblEtention"_s, u"lblObrazec"_s, u"Label1"_s})
        QVERIFY2(child<QWidget>(&form, name)->isVisible(), qPrintable(name));
    txtC->setText(u"01.09.04"_s);
    txtPo->setText(u"30.09.04"_s);
    QCOMPARE(form.periodChoice().option, PeriodOption::FreePeriod);
    // Going back to a fixed period hides the fields and hints but leaves "по" in view. The typed
    // dates must outlive the hiding, which the return to the free period below proves.
    QTest::mouseClick(child<QRadioButton>(&form, u"optCurYear"_s), Qt::LeftButton);
    for (const auto& name : {u"txtC"_s, u"txtPo"_s, u"lblEtention"_s, u"lblObrazec"_s})
        QVERIFY2(!child<QWidget>(&form, name)->isVisible(), qPrintable(name));
    QVERIFY(child<QWidget>(&form, u"Label1"_s)->isVisible());
    QCOMPARE(form.periodChoice().option, PeriodOption::CurrentYear);
    QTest::mouseClick(child<QRadioButton>(&form, u"optPeriod"_s), Qt::LeftButton);
    QCOMPARE(txtC->text(), u"01.09.04"_s);
    QCOMPARE(form.periodChoice().endText, u"30.09.04"_s);
}

void tst_frmResume::openedFromMainWindowAndClosedByTitleBar() {
    SharedState state;
    WindowRegistry windows;
    frmGlavnaja main(state, windows, u"."_s);
    main.show();
    main.openSummaries();
    // The registry lists the newest window last, so the last one is the window just opened.
    auto* form = qobject_cast<frmResume*>(windows.windows().last());
    QVERIFY(form);
    QVERIFY(form->isVisible());
    QVERIFY(!main.isVisible());
    QCOMPARE(child<QLabel>(form, u"lblCurOperation"_s)->text(), u"Жду Ваших указаний, сэр!"_s);
    // An option other than the first is chosen before closing, so that finding the first one
    // chosen later proves the window is new and not the old one shown again.
    QTest::mouseClick(child<QRadioButton>(form, u"optLastYear"_s), Qt::LeftButton);
    QPointer<frmResume> watched(form);
    form->close();
    // Here the form keeps its deletion on closing. Qt puts that off until events are handled, so
    // the test has to wait for the guarded pointer to become null.
    QTRY_VERIFY(!watched);
    QVERIFY(main.isVisible());
    // Opened again: a fresh window with "текущий месяц" chosen.
    main.openSummaries();
    auto* again = qobject_cast<frmResume*>(windows.windows().last());
    QVERIFY(again);
    QVERIFY(child<QRadioButton>(again, u"optCurMonthSum"_s)->isChecked());
    again->close();
}

void tst_frmResume::runFromTheWindow() {
    QTemporaryDir dir;
    test::LogbookFixture fx;
    test::FixtureFlight f;
    f.date = QDate(2004, 9, 24);
    f.totalMinutes = 65;
    fx.flight(f);
    QVERIFY(fx.save(dir.path()));
    SharedState state;
    RecordingMainWindow main;
    // Declared before the form, which is given a pointer to it, and therefore destroyed after it.
    ScriptedDialogs dialogs;
    // The answer "no" to the question about printing, so the run ends without a printer.
    dialogs.yesNoAnswers = {false};
    frmResume form(state, dir.path(), main);
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.dialogsOverride = &dialogs;
    // With this clock the option chosen at opening, the current month, takes in the single flight
    // of 24.09.04.
    form.today = [] { return QDate(2004, 9, 24); };
    QString shown;
    // Takes the place of opening the viewer and notes which sheet would be shown.
    form.showLogbook = [&](const QString& sheet) { shown = sheet; };
    form.show();
    // The whole run happens inside the click: the results are checked straight after it, without
    // waiting.
    QTest::mouseClick(child<QPushButton>(&form, u"cmdItog"_s), Qt::LeftButton);
    QCOMPARE(shown, u"Лист4"_s);
    QVERIFY(!form.isVisible());
    QCOMPARE(child<QLabel>(&form, u"lblCurOperation"_s)->text(), u"Задание выполнено, сэр!"_s);
    // The form has hidden itself by now, so `isVisible` would be false for every control on it.
    // `isVisibleTo` tells whether the bar would show if the form did.
    QVERIFY(child<QProgressBar>(&form, u"GrooveProgress1"_s)->isVisibleTo(&form));
    QCOMPARE(dialogs.records.size(), 1);
    QCOMPARE(dialogs.records[0].text, u"Отпечатать итог ?"_s);
}

// "Помощь" opens the totals page, not the contents.
void tst_frmResume::helpOpensTheTotalsPage() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(u"Help"_s));
    // The form looks for its help under the directory it is given, so the topic map and the one
    // page needed are copied there from the sources.
    QVERIFY(QFile::copy(test::sourceDir() + u"/data/Help/topics.map"_s, dir.filePath(u"Help/topics.map"_s)));
    QVERIFY(
        QFile::copy(test::sourceDir() + u"/data/Help/totals.html"_s, dir.filePath(u"Help/totals.html"_s)));
    SharedState state;
    RecordingMainWindow main;
    frmResume form(state, dir.path(), main);
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.show();
    QTest::mouseClick(child<QPushButton>(&form, u"cmdHelp"_s), Qt::LeftButton);
    auto* help = form.findChild<HelpWindow*>();
    QVERIFY(help);
    // Only the file name is compared, as the directory differs from run to run.
    QCOMPARE(help->browser()->source().fileName(), u"totals.html"_s);
}

// With SKYLEDGER_SCREENSHOT set, saves a picture of the window with a free period typed there.
void tst_frmResume::screenshot() {
    const QString path = qEnvironmentVariable("SKYLEDGER_SCREENSHOT");
    if (path.isEmpty()) QSKIP("SKYLEDGER_SCREENSHOT not set");
    SharedState state;
    RecordingMainWindow main;
    frmResume form(state, u"."_s, main);
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(child<QRadioButton>(&form, u"optPeriod"_s), Qt::LeftButton);
    child<QLineEdit>(&form, u"txtC"_s)->setText(u"01.11.26"_s);
    child<QLineEdit>(&form, u"txtPo"_s)->setText(u"30.11.26"_s);
    form.setStatusLine(u"Жду Ваших указаний, сэр!"_s);
    // Gives the window time to repaint with the typed dates before the picture is taken.
    QTest::qWait(200);
    QVERIFY(form.grab().save(path));
}

QTEST_MAIN(tst_frmResume)
#include "tst_frmResume.moc"
