// The summaries window: controls and geometry, the option group, opening from the main window,
// closing by the title bar and a run from "Считать".
#include "base/MainWindowControl.h"
#include "base/UserDialogs.h"
#include "shell/WindowRegistry.h"
#include "shell/frmGlavnaja.h"
#include "summaries/ui/frmResume.h"
#include "support/TotalsFixture.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace skyledger;

class tst_frmResume : public QObject {
    Q_OBJECT

    template <typename W> static W* child(QWidget* form, const QString& name) {
        W* w = form->findChild<W*>(name);
        if (!w) qFatal("missing control");
        return w;
    }

private slots:
    void controlsAndGeometry_data();
    void controlsAndGeometry();
    void optionGroupShowsAndHidesTheDates();
    void openedFromMainWindowAndClosedByTitleBar();
    void runFromTheWindow();
};

void tst_frmResume::controlsAndGeometry_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<bool>("visible");
    QTest::newRow("optCurMonthSum") << u"optCurMonthSum"_s << u"текущий месяц"_s << QRect(120, 360, 1815, 255)
                                    << true;
    QTest::newRow("optLastMonth") << u"optLastMonth"_s << u"истекший месяц"_s << QRect(120, 720, 1695, 255)
                                  << true;
    QTest::newRow("optCurYear") << u"optCurYear"_s << u"текущий год"_s << QRect(120, 1080, 1335, 255) << true;
    QTest::newRow("optLastYear") << u"optLastYear"_s << u"истекший год"_s << QRect(120, 1440, 1455, 255)
                                 << true;
    QTest::newRow("optPeriod") << u"optPeriod"_s << u"период с"_s << QRect(120, 1800, 975, 255) << true;
    QTest::newRow("txtC") << u"txtC"_s << QString() << QRect(1200, 1800, 735, 285) << false;
    QTest::newRow("Label1") << u"Label1"_s << u"по"_s << QRect(1920, 1800, 375, 255) << true;
    QTest::newRow("txtPo") << u"txtPo"_s << QString() << QRect(2400, 1800, 735, 285) << false;
    QTest::newRow("lblEtention") << u"lblEtention"_s << u"Внимание!"_s << QRect(120, 2160, 855, 255) << false;
    QTest::newRow("lblObrazec") << u"lblObrazec"_s << u"Даты вводить по образцу 24.09.04 "_s
                                << QRect(1080, 2160, 2655, 255) << false;
    QTest::newRow("cmdItog") << u"cmdItog"_s << u"Считать"_s << QRect(1440, 2520, 975, 255) << true;
    QTest::newRow("GrooveProgress1") << u"GrooveProgress1"_s << QString() << QRect(120, 3240, 4335, 255)
                                     << false;
    QTest::newRow("lblCurOperation") << u"lblCurOperation"_s << QString() << QRect(120, 2880, 4335, 255)
                                     << true;
    QTest::newRow("cmdHelp") << u"cmdHelp"_s << u"Помощь"_s << QRect(120, 2520, 855, 255) << true;
}

void tst_frmResume::controlsAndGeometry() {
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    QFETCH(bool, visible);
    SharedState state;
    RecordingMainWindow main;
    frmResume form(state, u"."_s, main);
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.show();
    QCOMPARE(form.windowTitle(), u"Итоги"_s);
    auto* frame = child<QGroupBox>(&form, u"fraResume"_s);
    QCOMPARE(frame->title(), u"Подбить итоги за..."_s);
    QCOMPARE(frame->geometry(), QRect(8, 8, 305, 241));
    QWidget* w = child<QWidget>(&form, name);
    QCOMPARE(w->parentWidget(), frame);
    QCOMPARE(w->geometry(), QRect(twips.x() / 15, twips.y() / 15, twips.width() / 15, twips.height() / 15));
    QCOMPARE(w->isVisible(), visible);
    QFETCH(QString, text);
    if (auto* b = qobject_cast<QAbstractButton*>(w)) QCOMPARE(b->text(), text);
    if (auto* l = qobject_cast<QLabel*>(w)) QCOMPARE(l->text(), text);
    if (name == u"lblEtention"_s) QCOMPARE(w->palette().color(QPalette::WindowText), QColor(Qt::red));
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
    main.mnuSummaryBookItem_Click();
    auto* form = qobject_cast<frmResume*>(windows.windows().last());
    QVERIFY(form);
    QVERIFY(form->isVisible());
    QVERIFY(!main.isVisible());
    QCOMPARE(child<QLabel>(form, u"lblCurOperation"_s)->text(), u"Жду Ваших указаний, сэр!"_s);
    QTest::mouseClick(child<QRadioButton>(form, u"optLastYear"_s), Qt::LeftButton);
    QPointer<frmResume> watched(form);
    form->close();
    QTRY_VERIFY(!watched);
    QVERIFY(main.isVisible());
    // Opened again: a fresh window with "текущий месяц" chosen.
    main.mnuSummaryBookItem_Click();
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
    ScriptedDialogs dialogs;
    dialogs.yesNoAnswers = {false};
    frmResume form(state, dir.path(), main);
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.dialogsOverride = &dialogs;
    form.today = [] { return QDate(2004, 9, 24); };
    QString shown;
    form.showLogbook = [&](const QString& sheet) { shown = sheet; };
    form.show();
    QTest::mouseClick(child<QPushButton>(&form, u"cmdItog"_s), Qt::LeftButton);
    QCOMPARE(shown, u"Лист4"_s);
    QVERIFY(!form.isVisible());
    QCOMPARE(child<QLabel>(&form, u"lblCurOperation"_s)->text(), u"Задание выполнено, сэр!"_s);
    QVERIFY(child<QProgressBar>(&form, u"GrooveProgress1"_s)->isVisibleTo(&form));
    QCOMPARE(dialogs.records.size(), 1);
    QCOMPARE(dialogs.records[0].text, u"Отпечатать итог ?"_s);
}

QTEST_MAIN(tst_frmResume)
#include "tst_frmResume.moc"
