// "Импорт полётов…" of the main window: the CSV file through the same import as the CLI's, all or
// nothing, its progress on the cover, and what was added or the line that refused it told.
#include "logbook/RecordFlight.h"
#include "shell/WindowRegistry.h"
#include "shell/frmGlavnaja.h"
#include "support/LogbookFixture.h"
#include "support/ModalCatcher.h"
#include "support/ReferenceFixture.h"
#include "workbook/biff/XlsReader.h"

#include <QAction>
#include <QFile>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace skyledger;

namespace {

const QString kHeader = u"txtDate,cboTyp,txtTpolChas,txtTpolMin,txtHpol,optDSMU,optForward,optPrivate,"
                        u"txtPol,txtUpr\n"_s;

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The tests share one temporary folder. The reference database is built there once, but each test
// writes a new logbook first, so none depends on flights an earlier test added.
class tst_ImportWindow : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    QString logbook() const { return dir.filePath(u"Skyledger.xls"_s); }
    // Returns the full path, or an empty string if the file can't be opened, which runImport
    // passes on just like a cancelled choice. The QFile closes as the function returns, so the
    // text is on disk before the import reads it.
    QString writeCsv(const QString& name, const QString& text) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly)) return {};
        f.write(text.toUtf8());
        return f.fileName();
    }
    // Loads the file from disk again, so the count shows what was saved and not what the window
    // holds.
    int flightsInLogbook() const {
        return summarizeFlights(*xls::loadWorkbook(logbook()).value().sheet(u"Лист1"_s)).flights;
    }

    // Runs the menu item on `csv` and returns the message it ended with.
    ModalCatcher runImport(const QString& csv) {
        // Declared before the window that is given them by reference, so they are destroyed after
        // it.
        SharedState state;
        WindowRegistry windows;
        frmGlavnaja main(state, windows, dir.path());
        // A fixed day after the September 2004 flights keeps the result independent of the clock.
        main.today = [] { return QDate(2004, 12, 31); };
        main.chooseImportFile = [csv] { return csv; };
        main.show();
        ModalCatcher catcher;
        // Must come before trigger(), which runs the import and its message before it returns.
        catcher.arm();
        QAction* item = main.findChild<QAction*>(u"mnuImportItem"_s);
        if (item) item->trigger();
        // The cover's progress bar is gone again once the import ended.
        if (main.findChild<QProgressBar*>(u"GrooveProgress1"_s)->isVisible())
            catcher.text = u"progress shown"_s;
        return catcher;
    }

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        QCOMPARE(test::buildSampleReferenceDatabase(dir.path()), QString());
    }

    void addsTheFlightsAndSaysWhat() {
        QCOMPARE(test::writeNewLogbook(dir.path()), QString());
        QString csv = kHeader;
        for (int day = 1; day <= 3; ++day)
            csv += u"%1.09.04,Л-39,1,05,1500,1,1,1,1,5\n"_s.arg(day + 23);
        const ModalCatcher told = runImport(writeCsv(u"past.csv"_s, csv));
        QVERIFY(told.seen);
        QCOMPARE(told.title, u"Импорт полётов"_s);
        QCOMPARE(told.icon, QMessageBox::Information);
        QCOMPARE(told.text,
                 u"Добавлено полётов: 3 (строки файла 2–4), с 24.09.04 по 26.09.04; Лист1, строки 7–14."_s);
        QCOMPARE(flightsInLogbook(), 3);
    }

    void aRefusedLineChangesNothing() {
        QCOMPARE(test::writeNewLogbook(dir.path()), QString());
        const QByteArray before = fileBytes(logbook());
        const QString csv = kHeader + u"24.09.04,Л-39,1,05,1500,1,1,1,1,5\n"_s +
                            u"25.09.04,Л-39,1,05,1500,1,1,1,0,5\n"_s; // "Полётов" 0
        const ModalCatcher told = runImport(writeCsv(u"bad.csv"_s, csv));
        QVERIFY(told.seen);
        QCOMPARE(told.icon, QMessageBox::Warning);
        QVERIFY2(told.text.startsWith(u"Файл «bad.csv», строка 3: "_s), qPrintable(told.text));
        QVERIFY2(told.text.contains(u"аэротетрадь не изменена"_s), qPrintable(told.text));
        QCOMPARE(fileBytes(logbook()), before);
    }

    void aCancelledChoiceDoesNothing() {
        QCOMPARE(test::writeNewLogbook(dir.path()), QString());
        const QByteArray before = fileBytes(logbook());
        const ModalCatcher told = runImport(QString());
        QVERIFY(!told.seen);
        QCOMPARE(fileBytes(logbook()), before);
    }
};

QTEST_MAIN(tst_ImportWindow)
#include "tst_ImportWindow.moc"
