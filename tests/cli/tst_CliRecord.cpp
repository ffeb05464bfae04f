/*
 * Runs the command-line program's record and import commands in a temporary folder and checks the
 * logbook they leave behind. Flights go in as field=value arguments or as CSV lines; the exit
 * status and the text or JSON report come back, and the file itself is then compared byte by byte
 * or read through xlrd, a reader independent of the program. The tests share one folder and its
 * reference database, but each starts on a newly written logbook, so the expected row numbers do
 * not depend on the order of the tests. Checks that need Python tools or LibreOffice are skipped
 * where these are missing.
 */
#include "logbook/BackupRestore.h"
#include "support/CliRunner.h"
#include "support/IndependentReaders.h"
#include "support/LogbookFixture.h"
#include "support/ReferenceFixture.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace skyledger;

namespace {

// The flights recorded here are dated up to the end of 2004: "today" lies after all of them.
test::CliRun runLate(const QStringList& args, const QString& dir) {
    return test::runCli(args, dir, QDate(2004, 12, 31));
}

// A complete Л-39 day flight into the clouds (the calculation enables "Записать").
QStringList flight(const QString& date, const QString& exercise = u"5"_s) {
    // The order matters to refusedRecordingLeavesTheFile, which replaces the aircraft type by its
    // index, 1.
    return {u"txtDate="_s + date,    u"cboTyp=Л-39"_s,  u"txtTpolChas=1"_s, u"txtTpolMin=00"_s,
            u"txtHpol=5000"_s,       u"txtBal=8"_s,     u"txtHn=400"_s,     u"txtHv=3000"_s,
            u"optDSMU=1"_s,          u"optForward=1"_s, u"optPrivate=1"_s,  u"txtPol=1"_s,
            u"txtUpr="_s + exercise, u"txtVidKm=4"_s,   u"txtVidSm=5"_s};
}

// Fills the caller's map with the cells of the named sheet, keyed as a spreadsheet shows them, and
// returns the sheet's own object for its other data, such as notes. The map must not be null and
// is not cleared first, so use one map per sheet and dump. An unknown name leaves it untouched and
// returns an empty object.
QJsonObject sheetCells(const QJsonObject& dump, const QString& name, QMap<QString, QJsonObject>* cells) {
    for (const auto& s : dump[u"sheets"_s].toArray()) {
        const QJsonObject sheet = s.toObject();
        if (sheet[u"name"_s] != name) continue;
        for (const auto& c : sheet[u"cells"_s].toArray()) {
            const QJsonObject o = c.toObject();
            // The dump counts columns and rows from 0: col 4, row 8 becomes "E9". One letter is
            // all this makes, so it holds for columns A to Z only.
            const QString ref = QChar(u'A' + o[u"col"_s].toInt()) + QString::number(o[u"row"_s].toInt() + 1);
            cells->insert(ref, o);
        }
        return sheet;
    }
    return {};
}

} // namespace

class TestCliRecord : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Path of the shared logbook, set once in initTestCase; the file behind it is replaced before
    // each test.
    QString logbook;

    // Runs record with --json and returns the parsed report, in the shared folder unless another
    // is given. A wrong status marks the test as failed but does not stop it: the caller still
    // gets whatever was printed, possibly an empty object.
    QJsonObject recordJson(const QStringList& fields, int expectedStatus, const QString& in = {}) {
        const auto run =
            runLate(QStringList{u"--json"_s, u"record"_s} + fields, in.isEmpty() ? dir.path() : in);
        if (run.status != expectedStatus) qWarning("%s", qPrintable(run.err));
        // QCOMPARE leaves the function with a plain return on failure, which does not compile
        // where a value is returned; the lambda gives it a void function to leave.
        [&] { QCOMPARE(run.status, expectedStatus); }();
        return QJsonDocument::fromJson(run.out.toUtf8()).object();
    }

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        QCOMPARE(test::buildSampleReferenceDatabase(dir.path()), QString());
        logbook = dir.filePath(u"Skyledger.xls"_s);
    }

    // Qt Test calls this before each test function. The first time there is no file to remove, so
    // the result of the removal is not checked.
    void init() {
        QFile::remove(logbook);
        QCOMPARE(test::writeNewLogbook(dir.path()), QString());
    }

    void recordsAndSaysWhere() {
        // The first flight of a month brings a caption with it: caption in row 7, flight in rows 9
        // and 10.
        QJsonObject o = recordJson(flight(u"24.09.04"_s), 0);
        QCOMPARE(o[u"recorded"_s].toObject(),
                 (QJsonObject{{u"sheet"_s, u"Лист1"_s}, {u"first_row"_s, 9}, {u"caption_row"_s, 7}}));
        // The report describes the form as it stands after the recording, so the write button is
        // off again.
        QCOMPARE(o[u"enabled"_s].toObject()[u"cmdWrite"_s].toBool(), false);
        QCOMPARE(o[u"fields"_s].toObject()[u"txtShtorkaZ"_s].toObject()[u"text"_s].toString(), QString());
        // September already has its caption, so the flight goes straight below the last one and
        // caption_row is null, not absent.
        o = recordJson(flight(u"25.09.04"_s, u"12"_s), 0);
        QCOMPARE(
            o[u"recorded"_s].toObject(),
            (QJsonObject{{u"sheet"_s, u"Лист1"_s}, {u"first_row"_s, 11}, {u"caption_row"_s, QJsonValue()}}));

        // A new month: rows 11 and 12 are taken, the caption goes to row 13 and the flight to rows
        // 15 and 16. Without --json the same facts come as a sentence.
        const auto run = runLate(QStringList{u"record"_s} + flight(u"01.10.04"_s), dir.path());
        QCOMPARE(run.status, 0);
        QVERIFY2(run.out.contains(
                     u"Полёт 01.10.04 записан: Лист1, строки 15–16 (заголовок месяца в строке 13)."_s),
                 qPrintable(run.out));

        if (!test::xlrdAvailable()) QSKIP("python3-xlrd is not installed");
        QString error;
        const QJsonObject dump = test::xlrdDump(logbook, &error);
        QVERIFY2(!dump.isEmpty(), qPrintable(error));
        QMap<QString, QJsonObject> cells;
        sheetCells(dump, u"Лист1"_s, &cells);
        QCOMPARE(cells[u"E7"_s][u"value"_s].toString(), u"Сентябрь  2004 г."_s);
        // The exercise number is padded to two places, hence two spaces before 5 and one before
        // 12.
        QVERIFY(cells[u"E9"_s][u"value"_s].toString().startsWith(u"Упр.  5 "_s));
        QVERIFY(cells[u"E11"_s][u"value"_s].toString().startsWith(u"Упр. 12 "_s));
        QCOMPARE(cells[u"E13"_s][u"value"_s].toString(), u"Октябрь  2004 г."_s);
        QCOMPARE(cells[u"A15"_s][u"ctype"_s].toString(), u"xldate"_s);
        // Times are stored as fractions of a day, in minutes over 1440: one hour is 60 / 1440.
        QCOMPARE(cells[u"G9"_s][u"value"_s].toDouble(), 60 / 1440.0);
        QCOMPARE(cells[u"I9"_s][u"value"_s].toDouble(), 57 / 1440.0); // СМУ 0.57 of the calculation
        QCOMPARE(cells[u"K9"_s][u"value"_s].toDouble(), 5.0);
        QCOMPARE(cells[u"L9"_s][u"value"_s].toDouble(), 8.0);
        // A flight's upper row holds txtHv (3000) and its lower row txtHn (400).
        QCOMPARE(cells[u"M9"_s][u"value"_s].toDouble(), 3000.0);
        QCOMPARE(cells[u"M10"_s][u"value"_s].toDouble(), 400.0);
        // Visibility joins two fields: txtVidKm=4 and txtVidSm=5 give 4.5.
        QCOMPARE(cells[u"N9"_s][u"value"_s].toDouble(), 4.5);
    }

    void refusedRecordingLeavesTheFile() {
        const QByteArray before = test::fileBytes(logbook);
        QJsonObject o = recordJson(flight(u"24.09.04"_s, u"999"_s), 1);
        QVERIFY(o[u"recorded"_s].isNull());
        QVERIFY(o[u"messages"_s].toArray().last().toObject()[u"text"_s].toString().contains(u"999"_s));
        QVERIFY(test::fileBytes(logbook) == before);
        // Not a Л-39: computed, never recorded.
        QStringList su27 = flight(u"24.09.04"_s);
        su27[1] = u"cboTyp=Су-27"_s;
        o = recordJson(su27, 1);
        QVERIFY(o[u"recorded"_s].isNull());
        QVERIFY(test::fileBytes(logbook) == before);
        // No logbook yet.
        QTemporaryDir empty;
        // With the reference database in place, the logbook is the one thing lacking, so the
        // refusal can only be about that.
        QCOMPARE(test::buildSampleReferenceDatabase(empty.path()), QString());
        const auto run = runLate(QStringList{u"record"_s} + flight(u"24.09.04"_s), empty.path());
        QCOMPARE(run.status, 1);
        QVERIFY(run.err.contains(u"ensure"_s));
        QVERIFY(!QFile::exists(empty.filePath(u"Skyledger.xls"_s)));
    }

    void importAllOrNothing() {
        QTemporaryDir csvDir;
        // Returns the path of the written file. The QFile is closed as the lambda ends, so the
        // text is on disk before the program reads it.
        const auto writeCsv = [&](const QString& name, const QString& text) {
            QFile f(csvDir.filePath(name));
            [&] { QVERIFY(f.open(QIODevice::WriteOnly)); }();
            f.write(text.toUtf8());
            return f.fileName();
        };
        const QString header =
            u"txtDate,cboTyp,txtTpolChas,txtTpolMin,txtHpol,txtBal,txtHn,txtHv,optDSMU,optNSMU,"
            u"optForward,optPrivate,optTeacher,txtPol,txtUpr,txtVidKm,txtVidSm,txtHmin\n"_s;
        const QString good = header + u"24.09.04,Л-39,1,00,5000,8,400,3000,1,,1,1,,1,5,4,5,\n"_s
                                      u"25.09.04,Л-39,1,10,1500,,,,,1,1,,1,2,12,10,0,300\n"_s
                                      u"\n"_s
                                      u"\"02.10.04\",Л-39,0,45,3000,3,,,1,,1,1,,1,3,8,0,\n"_s;
        const QString bad = header + u"03.10.04,Л-39,1,00,5000,8,400,3000,1,,1,1,,1,5,4,5,\n"_s
                                     u"04.10.04,Л-39,1,00,5000,8,400,3000,1,,1,1,,1,999,4,5,\n"_s;
        const QByteArray empty = test::fileBytes(logbook);

        auto run = runLate({u"import"_s, writeCsv(u"bad.csv"_s, bad)}, dir.path());
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(u"строка 3"_s) && run.err.contains(u"999"_s), qPrintable(run.err));
        QVERIFY(test::fileBytes(logbook) == empty);
        // A bad line far down, made while hundreds of lines before it are already written in memory.
        QString longCsv = header;
        for (int day = 0; day < 300; ++day)
            longCsv += QDate(2004, 1, 1).addDays(day / 3).toString(u"dd.MM.yy"_s) +
                       u",Л-39,1,00,5000,8,400,3000,1,,1,1,,1,5,4,5,\n"_s;
        longCsv += u"05.05.04,Л-39,1,00,5000,8,400,3000,1,,1,1,,1,999,4,5,\n"_s;
        run = runLate({u"import"_s, writeCsv(u"long.csv"_s, longCsv)}, dir.path());
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(u"строка 302"_s) && run.err.contains(u"999"_s), qPrintable(run.err));
        QVERIFY(test::fileBytes(logbook) == empty);

        // An unknown column name refuses the whole file, and the message names the column.
        run =
            runLate({u"import"_s, writeCsv(u"header.csv"_s, u"txtDate,txtНет\n01.01.04,1\n"_s)}, dir.path());
        QCOMPARE(run.status, 1);
        QVERIFY(run.err.contains(u"txtНет"_s));

        // The refused imports left the logbook empty, so rows count from the start: 9 and 11 for
        // September, caption 13 and flight 15 for October.
        run = runLate({u"--json"_s, u"import"_s, writeCsv(u"good.csv"_s, good)}, dir.path());
        QVERIFY2(run.status == 0, qPrintable(run.err));
        const QJsonObject o = QJsonDocument::fromJson(run.out.toUtf8()).object();
        QCOMPARE(o[u"imported"_s].toInt(), 3);
        const QJsonArray flights = o[u"flights"_s].toArray();
        QCOMPARE(flights.at(0).toObject()[u"first_row"_s].toInt(), 9);
        QCOMPARE(flights.at(1).toObject()[u"first_row"_s].toInt(), 11);
        QCOMPARE(flights.at(2).toObject()[u"first_row"_s].toInt(), 15);
        QCOMPARE(flights.at(2).toObject()[u"caption_row"_s].toInt(), 13);
        QCOMPARE(flights.at(2).toObject()[u"line"_s].toInt(), 5);
        // What undoing the import would take away, as the entry form's undo asks about it: the
        // month caption between the flights is none of them.
        QCOMPARE(flightsOfLastWrite(logbook), u"3 полёта с 24.09.04 по 02.10.04, Лист1, строки 9–16"_s);
    }

    // A logbook that LibreOffice has edited and saved keeps every edit through a recording.
    void libreOfficeEditsKept() {
        if (!test::xlrdAvailable() || !test::libreOfficeAvailable()) QSKIP("xlrd or LibreOffice missing");
        QProcess uno;
        // Asks the same interpreter that runs the edit script below; another Python on the path
        // may have other modules.
        uno.start(u"/usr/bin/python3"_s, {u"-c"_s, u"import uno"_s});
        uno.waitForFinished();
        if (uno.exitCode() != 0) QSKIP("python3-uno is not installed");

        QCOMPARE(runLate(QStringList{u"record"_s} + flight(u"24.09.04"_s), dir.path()).status, 0);
        QTemporaryDir work;
        const QString edited = work.filePath(u"edited.xls"_s);
        QProcess lo;
        // Merged so that the failure message below also carries what the script wrote to standard
        // error.
        lo.setProcessChannelMode(QProcess::MergedChannels);
        lo.start(u"/usr/bin/python3"_s,
                 {test::sourceDir() + u"/tests/tools/lo_edit_logbook.py"_s, logbook, edited});
        QVERIFY(lo.waitForFinished(180000));
        QVERIFY2(lo.exitCode() == 0 && QFile::exists(edited), lo.readAll().constData());
        // QFile::copy does not overwrite, so the old logbook has to go first.
        QFile::remove(logbook);
        QVERIFY(QFile::copy(edited, logbook));

        QString error;
        // Taken after LibreOffice's save and before the recording, so any difference from the
        // later dump is the recording's doing.
        const QJsonObject before = test::xlrdDump(logbook, &error);
        QVERIFY2(!before.isEmpty(), qPrintable(error));
        const QJsonObject o = recordJson(flight(u"28.09.04"_s), 0);
        QCOMPARE(o[u"recorded"_s].toObject()[u"first_row"_s].toInt(), 11);
        const QJsonObject after = test::xlrdDump(logbook, &error);
        QVERIFY2(!after.isEmpty(), qPrintable(error));

        QMap<QString, QJsonObject> was, now;
        const QJsonObject sheetBefore = sheetCells(before, u"Лист1"_s, &was);
        const QJsonObject sheetAfter = sheetCells(after, u"Лист1"_s, &now);
        QCOMPARE(now[u"T9"_s][u"value"_s].toDouble(), 5.0);
        QCOMPARE(now[u"U9"_s][u"value"_s].toDouble(), 4.0);
        QCOMPARE(now[u"W9"_s][u"value"_s].toString(), u"зачёт сдан"_s);
        QCOMPARE(sheetAfter[u"notes"_s].toArray(), sheetBefore[u"notes"_s].toArray());
        // Equal lists could both be empty; the count proves that there was a note to keep.
        QCOMPARE(sheetAfter[u"notes"_s].toArray().size(), 1);
        QVERIFY(
            sheetAfter[u"notes"_s].toArray().at(0).toObject()[u"text"_s].toString().contains(u"командир"_s));
        // Looks the format up in the cell's own dump. Format indexes may differ between two saves
        // of a file, so the backgrounds are compared, not the indexes.
        const auto background = [](const QJsonObject& dump, const QJsonObject& cell) {
            return dump[u"xfs"_s].toArray().at(cell[u"xf"_s].toInt()).toObject()[u"background"_s].toObject();
        };
        QCOMPARE(background(after, now[u"B9"_s]), background(before, was[u"B9"_s]));
        // Guards the comparison above against passing on two cells without a fill.
        QVERIFY(background(after, now[u"B9"_s])[u"fill_pattern"_s].toInt() != 0);
        // Every cell LibreOffice saved is still there with its value; the new flight is below.
        for (auto it = was.cbegin(); it != was.cend(); ++it)
            if (it.value()[u"ctype"_s] != u"blank"_s && it.value()[u"ctype"_s] != u"empty"_s)
                QVERIFY2(now.value(it.key())[u"value"_s] == it.value()[u"value"_s], qPrintable(it.key()));
        QCOMPARE(now[u"A11"_s][u"ctype"_s].toString(), u"xldate"_s);
        // A map of its own, since the keys carry no sheet name and B20 of both sheets would
        // collide.
        QMap<QString, QJsonObject> summary;
        sheetCells(after, u"Лист4"_s, &summary);
        QCOMPARE(summary[u"B20"_s][u"value"_s].toString(), u"итоги проверены"_s);
    }
};

// A core application without a GUI is enough for starting processes, so the test needs no display.
QTEST_GUILESS_MAIN(TestCliRecord)
#include "tst_CliRecord.moc"
