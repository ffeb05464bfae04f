/*
 * Drives the logbook check window and the qualifications table from the main window's menu
 * actions, as a pilot would reach them. Each test writes its own logbook into a temporary
 * directory, opens the main window on that directory and reads the texts of the tables and labels
 * back. The check test goes on to change the file on disk and has the same window read it again.
 * The currency tests add a rules file beside the logbook, and one of them replaces the main
 * window's clock so that expiry can be reckoned for fixed days.
 */
#include "base/SharedState.h"
#include "shell/WindowRegistry.h"
#include "shell/frmGlavnaja.h"
#include "summaries/ui/LogbookReviewWindows.h"
#include "support/LogbookFixture.h"
#include "viewer/WorksheetView.h"
#include "viewer/frmViewer.h"
#include "workbook/biff/XlsReader.h"
#include "workbook/biff/XlsSave.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace skyledger;

namespace {

// A logbook of one September 2004 flight whose take-offs at the minimum were typed as text.
void writeLogbookWithFault(const QString& dir) {
    QVERIFY(test::writeNewLogbook(dir).isEmpty());
    const QString path = QDir(dir).filePath(u"Skyledger.xls"_s);
    auto book = xls::loadWorkbook(path);
    QVERIFY(book);
    xls::Worksheet& s = *book->sheet(u"Лист1"_s);
    s.setText(6, 4, u"Сентябрь  2004 г."_s);
    // Rows and columns count from 0 here, so row 8 is the ninth line of the sheet. The date is a
    // spreadsheet day number: 38254 is 24 September 2004, the day from which the currency test
    // reckons its expiries.
    s.setNumber(8, 0, 38254);
    s.setText(8, 1, u"Л-39"_s);
    s.setText(8, 2, u"Н"_s);
    s.setText(8, 3, u"П"_s);
    s.setText(8, 4, u"Упр.  5 Полёт"_s);
    s.setNumber(8, 5, 1);
    // Times are fractions of a day: 1/24 is one hour.
    s.setNumber(8, 6, 1.0 / 24);
    s.setText(8, 14, u"один"_s);
    QVERIFY(xls::saveWorkbook(book.value(), path).ok());
}

void writeRules(const QString& dir, const QByteArray& lines) {
    QFile f(QDir(dir).filePath(u"Currency.csv"_s));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("name,months,type,time_of_day,condition\n" + lines);
}

} // namespace

class TestLogbookReviewWindows : public QObject {
    Q_OBJECT

private slots:
    // The check lists the fault; choosing it opens the viewer at that very cell.
    void checkOpensTheViewerAtTheCell() {
        QTemporaryDir dir;
        writeLogbookWithFault(dir.path());
        SharedState state;
        WindowRegistry windows;
        frmGlavnaja main(state, windows, dir.path());
        main.findChild<QAction*>(u"mnuCheckBookItem"_s)->trigger();
        auto* window = main.findChild<LogbookCheckWindow*>();
        QVERIFY(window && window->isVisible());
        QTableWidget* table = window->table();
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(table->item(0, 0)->text(), u"Лист1"_s);
        QCOMPARE(table->item(0, 1)->text(), u"O9"_s);
        QVERIFY(table->item(0, 2)->text().contains(u"один"_s));
        // Emitting the signal takes the place of a double click or Enter on the row; the column of
        // the item is that of the message, not of the address.
        emit table->itemActivated(table->item(0, 2));
        frmViewer* viewer = main.logbookViewing().viewer();
        QVERIFY(viewer);
        QCOMPARE(viewer->currentSheetName(), u"Лист1"_s);
        QCOMPARE(viewer->sheetView()->activeCell().row, 8);
        QCOMPARE(viewer->sheetView()->activeCell().col, 14);
        main.logbookViewing().closeLogbook();

        // Mended elsewhere: "Проверить снова" reads the logbook again and the old problem goes.
        const QString path = QDir(dir.path()).filePath(u"Skyledger.xls"_s);
        auto book = xls::loadWorkbook(path);
        QVERIFY(book);
        book->sheet(u"Лист1"_s)->setNumber(8, 14, 1);
        QVERIFY(xls::saveWorkbook(book.value(), path).ok());
        auto* recheck = window->findChild<QPushButton*>(u"cmdRecheck"_s);
        QVERIFY(recheck && recheck->isVisible());
        // `table` was fetched before this click and is read again after it, so the window has to
        // refill the same table and not build another.
        recheck->click();
        QCOMPARE(table->rowCount(), 0);
        // The label is looked up without a name, so the summary must stay the first label found in
        // the window.
        auto* summary = window->findChild<QLabel*>();
        QVERIFY2(summary->text().contains(u"Ошибок не найдено."_s), qPrintable(summary->text()));

        // A logbook that no longer reads: its reason, and no list of an earlier run.
        writeLogbookWithFault(dir.path());
        // The fault is put back and listed first, so that the empty table after the damaged file
        // shows that old rows are cleared.
        recheck->click();
        QCOMPARE(table->rowCount(), 1);
        QFile damaged(path);
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("no workbook");
        // Closing flushes the text to disk before the window reads the file again.
        damaged.close();
        recheck->click();
        QCOMPARE(table->rowCount(), 0);
        QVERIFY(!summary->text().contains(u"Полётов"_s));
    }

    // With SKYLEDGER_SCREENSHOT set, a picture of the check window listing a problem.
    void screenshot() {
        const QString target = qEnvironmentVariable("SKYLEDGER_SCREENSHOT");
        if (target.isEmpty()) QSKIP("SKYLEDGER_SCREENSHOT not set");
        QTemporaryDir dir;
        writeLogbookWithFault(dir.path());
        SharedState state;
        WindowRegistry windows;
        frmGlavnaja main(state, windows, dir.path());
        main.findChild<QAction*>(u"mnuCheckBookItem"_s)->trigger();
        auto* window = main.findChild<LogbookCheckWindow*>();
        QVERIFY(window && QTest::qWaitForWindowExposed(window));
        QTest::qWait(200);
        QVERIFY(window->grab().save(target));
    }

    // The qualifications table shows each rule coloured by its state; the main window's line names
    // a lapsed one first, else the nearest expiry.
    void currencyTableAndStatusLine() {
        QTemporaryDir dir;
        writeLogbookWithFault(dir.path());
        writeRules(dir.path(), "Ночью,3,,Н,flight\nВ облаках,6,,,clouds\nЛ-39,12,Л-39,,flight\n");
        SharedState state;
        WindowRegistry windows;
        frmGlavnaja main(state, windows, dir.path());
        // The clock is set before the window is first shown, because the line is already expected
        // to be worked out then. The night flight of 24.09.04 with 3 months runs to 24.12.04,
        // still ahead on 10.12.04.
        main.today = [] { return QDate(2004, 12, 10); };
        main.show();
        QCOMPARE(main.currencyLine()->text(), u"Ближайший срок: «Ночью» до 24.12.04"_s);
        main.today = [] { return QDate(2005, 1, 10); };
        main.hide();
        // Hiding and showing the window again brings the line up to the new date. The last valid
        // day is 24.12.04, so the lapse is told from the day after, 25.12.04.
        main.show();
        QCOMPARE(main.currencyLine()->text(), u"Допуск «Ночью» просрочен с 25.12.04"_s);

        main.findChild<QAction*>(u"mnuCurrencyItem"_s)->trigger();
        auto* window = main.findChild<CurrencyWindow*>();
        QVERIFY(window && window->isVisible());
        QTableWidget* table = window->table();
        QCOMPARE(table->rowCount(), 3);
        // The cells of a row are rule, last done, valid until and state. A rule with no matching
        // flight shows dashes for both dates. The rows keep the order of the rules file, and
        // `statuses` below must follow the same order.
        const QStringList expected{u"Ночью|24.09.04|24.12.04|просрочен"_s, u"В облаках|—|—|не выполнялся"_s,
                                   u"Л-39|24.09.04|24.09.05|действует"_s};
        const CurrencyStatus statuses[] = {CurrencyStatus::Expired, CurrencyStatus::Never,
                                           CurrencyStatus::Valid};
        for (int r = 0; r < 3; ++r) {
            QStringList cells;
            for (int c = 0; c < 4; ++c)
                cells << table->item(r, c)->text();
            QCOMPARE(cells.join(u'|'), expected[r]);
            QCOMPARE(table->item(r, 0)->background().color(), currencyStatusColour(statuses[r]));
        }
    }

    void badRulesAreShownNotHidden() {
        QTemporaryDir dir;
        writeLogbookWithFault(dir.path());
        writeRules(dir.path(), "Ночью,три,,Н,flight\n");
        SharedState state;
        WindowRegistry windows;
        frmGlavnaja main(state, windows, dir.path());
        main.show();
        QVERIFY2(main.currencyLine()->text().contains(u"строка 2"_s),
                 qPrintable(main.currencyLine()->text()));
    }
};

QTEST_MAIN(TestLogbookReviewWindows)
#include "tst_LogbookReviewWindows.moc"
