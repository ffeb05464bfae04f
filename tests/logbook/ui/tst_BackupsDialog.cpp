// "Резервные копии…": the copies listed newest first, and the table filling its window before and
// after a copy is put back.
#include "base/UserDialogs.h"
#include "logbook/RecordFlight.h"
#include "logbook/ui/BackupsDialog.h"
#include "support/GeneratedLogbook.h"
#include "workbook/biff/XlsReader.h"
#include "workbook/biff/XlsSave.h"

#include <QDir>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace skyledger;

// Works on real files in a temporary folder. The logbook and its two copies hold 5, 3 and 4
// flights, so a flight count alone tells which file is being looked at.
class tst_BackupsDialog : public QObject {
    Q_OBJECT
private slots:
    void columnsFillTheWindowAfterARestore();
};

namespace {

// Adds up the header sections. The sum equals the viewport width only when the columns leave
// neither a gap nor an overhang.
int columnsWidth(const QTableWidget* table) {
    int width = 0;
    for (int c = 0; c < table->columnCount(); ++c)
        width += table->horizontalHeader()->sectionSize(c);
    return width;
}

} // namespace

void tst_BackupsDialog::columnsFillTheWindowAfterARestore() {
    QTemporaryDir dir;
    const QString logbook = dir.filePath(u"Skyledger.xls"_s);
    QVERIFY(xls::saveWorkbook(test::generatedLogbook(5), logbook).ok());
    QVERIFY(QDir(dir.path()).mkpath(u"Backups"_s));
    QVERIFY(xls::saveWorkbook(test::generatedLogbook(3),
                              dir.filePath(u"Backups/Skyledger_2004-09-01_10-00-00-000.xls"_s))
                .ok());
    QVERIFY(xls::saveWorkbook(test::generatedLogbook(4),
                              dir.filePath(u"Backups/Skyledger_2004-09-02_10-00-00-000.xls"_s))
                .ok());

    ScriptedDialogs dialogs;
    // Answers the one yes/no question of the restore with Yes; it has to be in place before
    // cmdRestore is clicked.
    dialogs.yesNoAnswers = {true};
    BackupsDialog dialog(logbook, dialogs);
    dialog.resize(900, 400);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTableWidget* table = dialog.table();
    QCOMPARE(table->rowCount(), 2);
    const int flightsColumn = 2; // after the time and what the copy was taken before
    QCOMPARE(table->horizontalHeaderItem(flightsColumn)->text(), u"Полётов"_s);
    QCOMPARE(table->item(0, flightsColumn)->text(), u"4"_s); // newest first
    // Measured only after the window is exposed, since the layout gives the table its real width
    // by then.
    const int room = table->viewport()->width();
    QCOMPARE(columnsWidth(table), room);

    // Row 1 is the older copy, the one with 3 flights, which is the count expected in the logbook
    // at the end.
    table->selectRow(1);
    dialog.findChild<QPushButton*>(u"cmdRestore"_s)->click();
    QCOMPARE(dialogs.messages().size(), 1);
    QVERIFY2(dialogs.messages().first().text.contains(u"восстановлена"_s),
             qPrintable(dialogs.messages().first().text));
    // The logbook as it was is one more copy; the columns still fill the window.
    QCOMPARE(table->rowCount(), 3);
    // Lets pending resize and layout events run, so that the widths are compared after the table
    // has settled.
    QCoreApplication::processEvents();
    QCOMPARE(table->viewport()->width(), room);
    QCOMPARE(columnsWidth(table), room);
    // Read again from disk, so the check covers the file itself and not what the dialog shows.
    QCOMPARE(summarizeFlights(*xls::loadWorkbook(logbook).value().sheet(u"Лист1"_s)).flights, 3);
}

QTEST_MAIN(tst_BackupsDialog)
#include "tst_BackupsDialog.moc"
