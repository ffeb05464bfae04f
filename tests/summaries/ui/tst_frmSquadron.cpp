// "Сводка эскадрильи": a folder counted from the window, the table it shows, saving the summary,
// and the window opened from the main menu.
#include "base/SharedState.h"
#include "base/UserDialogs.h"
#include "shell/WindowRegistry.h"
#include "shell/frmGlavnaja.h"
#include "summaries/ui/frmSquadron.h"
#include "support/TotalsFixture.h"
#include "workbook/biff/XlsReader.h"
#include "workbook/biff/XlsSave.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace skyledger;
using skyledger::test::FixtureFlight;
using skyledger::test::LogbookFixture;

namespace {

// Searches the whole object tree below parent by type and object name. A missing control ends the
// run through qFatal, so callers use the result without a null check.
template <typename W> W* child(QWidget* parent, const QString& name) {
    W* w = parent->findChild<W*>(name);
    if (!w) qFatal("no control %s", qPrintable(name));
    return w;
}

// Three pilots: two logbooks of September 2004 flights and a file that is no workbook.
struct Folder {
    // The directory and its files are deleted together with the Folder, so a test keeps it alive
    // as long as the window reads from it.
    QTemporaryDir dir;
    // The totals expected below come from here: Петров flies 2 x 45 min = 1:30 and Сидоров 3 x
    // 1000 min = 50:00, together 5 flights and 51:30. Сидоров's sum goes beyond 24 hours, which a
    // time of day could not show. The dates run from 1 to 3 September 2004, inside the period
    // typed by countSeptember.
    Folder() {
        const struct {
            QString name;
            int flights, minutes;
        } pilots[] = {{u"Петров"_s, 2, 45}, {u"Сидоров"_s, 3, 1000}};
        for (const auto& p : pilots) {
            LogbookFixture fixture;
            for (int i = 0; i < p.flights; ++i) {
                FixtureFlight f;
                f.date = QDate(2004, 9, 1 + i);
                f.dayNight = i == 0 ? u"Н"_s : u"Д"_s;
                f.totalMinutes = p.minutes;
                fixture.flight(f);
            }
            if (!xls::saveWorkbook(fixture.book(), dir.filePath(p.name + u".xls"_s))) qFatal("cannot write");
        }
        // The name ends in .xls but the content is plain text, so this file must be reported as
        // failed without stopping the other two.
        QFile garbage(dir.filePath(u"Кузнецов.xls"_s));
        if (!garbage.open(QIODevice::WriteOnly) || garbage.write("no workbook") < 0) qFatal("cannot write");
    }
};

// Works the window as a user would. The count is clicked last because editing a date drops the
// result of an earlier run. The tests read the table right after this returns.
void countSeptember(frmSquadron& form, const QString& folder) {
    form.setFolder(folder);
    QTest::mouseClick(child<QRadioButton>(&form, u"optPeriod"_s), Qt::LeftButton);
    child<QLineEdit>(&form, u"txtC"_s)->setText(u"01.09.04"_s);
    child<QLineEdit>(&form, u"txtPo"_s)->setText(u"30.09.04"_s);
    child<QPushButton>(&form, u"cmdCount"_s)->click();
}

} // namespace

class tst_frmSquadron : public QObject {
    Q_OBJECT
private slots:
    void countsTheFolderAndSavesTheSummary();
    void refusesWhatCannotBeCounted();
    void openedFromTheMainMenu();
    void screenshot();
};

void tst_frmSquadron::countsTheFolderAndSavesTheSummary() {
    Folder folder;
    ScriptedDialogs dialogs;
    frmSquadron form(dialogs);
    // Nothing has been counted yet, so there is nothing to save.
    QVERIFY(!child<QPushButton>(&form, u"cmdSave"_s)->isEnabled());
    countSeptember(form, folder.dir.path());
    // The unreadable file must not raise a box; lblFailed names it instead. value(0) gives an
    // empty record for an empty list, so the message can be built even when the check passes.
    QVERIFY2(dialogs.records.isEmpty(), qPrintable(dialogs.records.value(0).text));

    // A row per pilot read, by name, then the squadron's totals.
    QTableWidget* table = form.table();
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->item(0, 0)->text(), u"Петров"_s);
    QCOMPARE(table->item(1, 0)->text(), u"Сидоров"_s);
    QCOMPARE(table->item(2, 0)->text(), u"Всего с 01.09.04 по 30.09.04"_s);
    QCOMPARE(table->item(0, 1)->text(), u"2"_s);
    QCOMPARE(table->item(2, 1)->text(), u"5"_s);
    QCOMPARE(table->item(1, 2)->text(), u"50:00"_s);
    QCOMPARE(table->item(2, 2)->text(), u"51:30"_s);
    QVERIFY(table->item(2, 0)->font().bold());
    QVERIFY(child<QLabel>(&form, u"lblFailed"_s)->text().contains(u"Кузнецов.xls"_s));

    // "Сохранить…" writes the workbook where the pilot chose; a logbook of the folder is refused.
    const QString logbook = folder.dir.filePath(u"Петров.xls"_s);
    // Kept from before the attempt, so that even an overwrite that leaves a valid workbook is
    // noticed.
    const QByteArray before = [&] {
        QFile f(logbook);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QString suggested;
    // Takes the place of the user's choice: it notes the name the window proposes and answers with
    // a logbook of the counted folder.
    form.chooseSummaryFile = [&](const QString& s) {
        suggested = s;
        return logbook;
    };
    child<QPushButton>(&form, u"cmdSave"_s)->click();
    QCOMPARE(dialogs.records.size(), 1);
    QCOMPARE(dialogs.records.last().icon, MessageIcon::Exclamation);
    QFile again(logbook);
    QVERIFY(again.open(QIODevice::ReadOnly));
    QCOMPARE(again.readAll(), before);
    // The proposal must lie outside the counted folder too. The added slash keeps a neighbouring
    // folder whose name merely begins the same from matching.
    QVERIFY2(!suggested.startsWith(folder.dir.path() + u'/'), qPrintable(suggested));

    QTemporaryDir out;
    // The name has no extension, yet the file is loaded with .xls below, so the window has to add
    // it.
    const QString path = out.filePath(u"Сводка"_s);
    form.chooseSummaryFile = [&](const QString&) { return path; };
    child<QPushButton>(&form, u"cmdSave"_s)->click();
    QCOMPARE(dialogs.records.last().icon, MessageIcon::Information);
    const auto saved = xls::loadWorkbook(path + u".xls"_s);
    QVERIFY(saved);
    QCOMPARE(saved->sheet(0).value(3, 1).number, 5.0); // the SUM row
}

// Goes through folders that cannot be counted, each answered by one box naming the cause, and then
// through failures after a good run, which must leave the table empty.
void tst_frmSquadron::refusesWhatCannotBeCounted() {
    QTemporaryDir empty;
    ScriptedDialogs dialogs;
    frmSquadron form(dialogs);
    const struct {
        QString folder, from, to, says;
    } cases[] = {
        {QString(), u"01.09.04"_s, u"30.09.04"_s, u"Выберите папку"_s},
        {empty.path(), u"01.09.04"_s, u"30.09.04"_s, u"нет файлов .xls"_s},
        {u"/nonexistent/folder"_s, u"01.09.04"_s, u"30.09.04"_s, u"Нет ни файла, ни папки"_s},
    };
    for (const auto& c : cases) {
        // Otherwise the box of the case before would still be at index 0.
        dialogs.records.clear();
        form.setFolder(c.folder);
        child<QPushButton>(&form, u"cmdCount"_s)->click();
        QCOMPARE(dialogs.records.size(), 1);
        QVERIFY2(dialogs.records[0].text.contains(c.says), qPrintable(dialogs.records[0].text));
    }
    Folder folder;
    dialogs.records.clear();
    countSeptember(form, folder.dir.path());
    QCOMPARE(form.table()->rowCount(), 3);
    // Another period typed: the rows of the last run go, and "Сохранить…" with them.
    child<QLineEdit>(&form, u"txtPo"_s)->setText(u"31.09"_s);
    // The rows go on the edit alone, before the count is clicked again.
    QCOMPARE(form.table()->rowCount(), 0);
    QVERIFY(!child<QPushButton>(&form, u"cmdSave"_s)->isEnabled());
    // September has 30 days, so the date is refused, and the box must quote the text as typed.
    child<QPushButton>(&form, u"cmdCount"_s)->click();
    QCOMPARE(dialogs.records.size(), 1);
    QVERIFY2(dialogs.records[0].text.contains(u"31.09"_s), qPrintable(dialogs.records[0].text));

    // A run that fails with nothing changed in the window leaves no rows of the run before either.
    countSeptember(form, folder.dir.path());
    QCOMPARE(form.table()->rowCount(), 3);
    // The folder stays but holds no .xls any more, while its path and the dates in the window are
    // untouched. No edit clears the rows this time, so the failing count has to do it.
    for (const QString& name : QDir(folder.dir.path()).entryList({u"*.xls"_s}))
        QVERIFY(QFile::remove(folder.dir.filePath(name)));
    dialogs.records.clear();
    child<QPushButton>(&form, u"cmdCount"_s)->click();
    QCOMPARE(dialogs.records.size(), 1);
    QCOMPARE(form.table()->rowCount(), 0);
    QVERIFY(!form.summary());
    QVERIFY(!child<QPushButton>(&form, u"cmdSave"_s)->isEnabled());
}

// findChild looks only in the main window's object tree, so this also shows that the squadron
// window belongs to it.
void tst_frmSquadron::openedFromTheMainMenu() {
    SharedState state;
    WindowRegistry windows;
    frmGlavnaja main(state, windows, u"."_s);
    main.findChild<QAction*>(u"mnuSquadronItem"_s)->trigger();
    auto* window = main.findChild<frmSquadron*>();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    main.findChild<QAction*>(u"mnuSquadronItem"_s)->trigger(); // shown again, not made twice
    QCOMPARE(main.findChildren<frmSquadron*>().size(), 1);
    window->close();
}

// With SKYLEDGER_SCREENSHOT set, saves a picture of the window after counting a folder.
void tst_frmSquadron::screenshot() {
    const QString path = qEnvironmentVariable("SKYLEDGER_SCREENSHOT");
    if (path.isEmpty()) QSKIP("SKYLEDGER_SCREENSHOT not set");
    Folder folder;
    ScriptedDialogs dialogs;
    frmSquadron form(dialogs);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    countSeptember(form, folder.dir.path());
    // Keeps the event loop running so that pending repaints are done before the grab.
    QTest::qWait(200);
    QVERIFY(form.grab().save(path));
}

QTEST_MAIN(tst_frmSquadron)
#include "tst_frmSquadron.moc"
