/*
 * Builds a 300-flight logbook, lets Gnumeric rewrite it, records one flight in it through the CLI
 * and checks that nothing outside that flight's block changed. The check compares a copy taken
 * before the recording with the logbook after it, first cell by cell from JSON dumps made with
 * xlrd, then as CSV exported by LibreOffice. The block's position comes from the CLI's own JSON
 * answer, so the recording must succeed before either comparison can run.
 */
#include "support/CliRunner.h"
#include "support/GeneratedLogbook.h"
#include "support/IndependentReaders.h"
#include "support/ReferenceFixture.h"

#include "workbook/biff/XlsSave.h"
#include "workbook/model/CellAddress.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace skyledger;

namespace {

// An unknown name gives an empty object, which has no cells, so differences() then reports the
// cells of a lost sheet as changed.
QJsonObject sheetNamed(const QJsonObject& dump, const QString& name) {
    for (const QJsonValue& s : dump[u"sheets"_s].toArray())
        if (s[u"name"_s].toString() == name) return s.toObject();
    return {};
}

// Everything xlrd sees of a cell: its value and its format (font with weight and bold bit, number
// format, alignment, borders, fill, protection).
QJsonObject cellAsSeen(const QJsonObject& dump, const QJsonObject& cell) {
    // A cell holds only an index into its own file's format table. Pass the dump the cell came
    // from: the two files may number equal formats differently, so the formats are compared by
    // content.
    QJsonObject xf = dump[u"xfs"_s].toArray().at(cell[u"xf"_s].toInt()).toObject();
    QJsonObject font = xf[u"font"_s].toObject();
    // The index is the font's place in the file's table, not part of its look; left in, a mere
    // renumbering would count as a change.
    font.remove(u"index"_s);
    return QJsonObject{{u"ctype"_s, cell[u"ctype"_s]},
                       {u"value"_s, cell[u"value"_s]},
                       {u"number_format"_s, xf[u"number_format"_s]},
                       {u"font"_s, font},
                       {u"alignment"_s, xf[u"alignment"_s]},
                       {u"borders"_s, xf[u"borders"_s]},
                       {u"background"_s, xf[u"background"_s]},
                       {u"protection"_s, xf[u"protection"_s]}};
}

// The cells of every sheet outside rows [skipFirst, skipLast] of Лист1 (0-based) that xlrd sees
// differently in the two files.
QStringList differences(const QJsonObject& before, const QJsonObject& after, int skipFirst, int skipLast) {
    QStringList out;
    for (const QJsonValue& s : before[u"sheets"_s].toArray()) {
        const QString name = s[u"name"_s].toString();
        const QJsonObject other = sheetNamed(after, name);
        QHash<QPair<int, int>, QJsonObject> cellsAfter;
        // Keyed by row and column, so the order in which a dump lists its cells does not matter.
        for (const QJsonValue& c : other[u"cells"_s].toArray())
            cellsAfter.insert({c[u"row"_s].toInt(), c[u"col"_s].toInt()}, c.toObject());
        for (const QJsonValue& c : s[u"cells"_s].toArray()) {
            const int row = c[u"row"_s].toInt(), col = c[u"col"_s].toInt();
            // Only Лист1 has an exempt range; the same rows on other sheets are still compared.
            if (name == u"Лист1" && row >= skipFirst && row <= skipLast) continue;
            const QJsonObject a = cellAsSeen(before, c.toObject());
            const auto it = cellsAfter.constFind({row, col});
            // A cell gone from the second file becomes an empty object, which never equals a
            // described cell and so is reported.
            const QJsonObject b = it == cellsAfter.cend() ? QJsonObject() : cellAsSeen(after, *it);
            if (a != b)
                out << name + u'!' + xls::cellAddress(row, col) + u": "_s +
                           QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact)) + u" -> "_s +
                           QString::fromUtf8(QJsonDocument(b).toJson(QJsonDocument::Compact));
            // Stops at the sixth difference to keep the failure message readable.
            if (out.size() > 5) return out;
        }
    }
    return out;
}

} // namespace

// A logbook that another spreadsheet program saved: recording a flight changes only the cells of the
// flight's block, as xlrd (which reads the FONT record's old bold bit) and LibreOffice see them.
class TestForeignSavedLogbook : public QObject {
    Q_OBJECT

private slots:
    // Gnumeric and xlrd are both required, and without either the whole test is skipped. All files
    // live in the temporary directory, which goes away with `dir`.
    void recordingTouchesOnlyItsBlockInAGnumericSavedLogbook() {
        const QString ssconvert = QStandardPaths::findExecutable(u"ssconvert"_s);
        if (ssconvert.isEmpty()) QSKIP("Gnumeric's ssconvert is not installed");
        if (!test::xlrdAvailable()) QSKIP("python3-xlrd is not installed");
        QTemporaryDir dir;
        QCOMPARE(test::buildSampleReferenceDatabase(dir.path()), QString());
        const QString ours = dir.filePath(u"ours.xls"_s);
        const QString logbook = dir.filePath(u"Skyledger.xls"_s);
        QVERIFY(xls::saveWorkbook(test::generatedLogbook(300), ours).ok());
        QProcess gnumeric;
        gnumeric.start(ssconvert, {ours, logbook});
        QVERIFY(gnumeric.waitForFinished(120'000));
        QVERIFY2(gnumeric.exitCode() == 0 && QFile::exists(logbook),
                 gnumeric.readAllStandardError().constData());
        // Must come before the CLI run, which writes to the logbook itself.
        QVERIFY(QFile::copy(logbook, dir.filePath(u"before.xls"_s)));

        const test::CliRun run =
            test::runCli({u"--json"_s, u"record"_s, u"txtDate=24.09.04"_s, u"cboTyp=Л-39"_s,
                          u"txtTpolChas=1"_s, u"txtTpolMin=00"_s, u"txtHpol=5000"_s, u"txtBal=8"_s,
                          u"txtHn=400"_s, u"txtHv=3000"_s, u"optDSMU=1"_s, u"optForward=1"_s,
                          u"optPrivate=1"_s, u"txtPol=1"_s, u"txtUpr=5"_s, u"txtVidKm=4"_s, u"txtVidSm=5"_s},
                         dir.path());
        QVERIFY2(run.status == 0, qPrintable(run.err));
        const QJsonObject recorded = QJsonDocument::fromJson(run.out.toUtf8())[u"recorded"_s].toObject();
        const int firstRow = recorded[u"first_row"_s].toInt();
        // Without a caption row in the answer, the flight's first row stands in for it. With
        // first_row 21 and caption_row 20, skipFirst is 19 and skipLast 23, both 0-based: rows 20
        // to 24 as a spreadsheet numbers them.
        const int captionRow = recorded[u"caption_row"_s].toInt(firstRow);
        // The caption and the flight's rows, and the empty block made below them (1-based rows).
        const int skipFirst = std::min(captionRow, firstRow) - 1, skipLast = firstRow + 2;

        QString error;
        const QJsonObject before = test::xlrdDump(dir.filePath(u"before.xls"_s), &error);
        QVERIFY2(!before.isEmpty(), qPrintable(error));
        const QJsonObject after = test::xlrdDump(logbook, &error);
        QVERIFY2(!after.isEmpty(), qPrintable(error));
        const QStringList changed = differences(before, after, skipFirst, skipLast);
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join(u'\n')));

        // The xlrd comparison has already passed here, so a missing LibreOffice skips only the CSV
        // part.
        if (!test::libreOfficeAvailable()) QSKIP("LibreOffice is not installed");
        // LibreOffice shows the sheets as before, apart from the new block. Every sheet is exported, each
        // to a file of its own ("before-Лист1.csv"), so the helper's own check for one file is not used.
        const QString allSheets =
            u"csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1"_s;
        QStringList outPaths;
        // The result is not tested here: a failed export shows up below as a CSV that cannot be
        // opened, reported with `error`.
        test::libreOfficeConvert({dir.filePath(u"before.xls"_s), logbook}, allSheets, dir.filePath(u"csv"_s),
                                 &outPaths, &error);
        for (const QString& sheet : {u"Лист2"_s, u"Лист3"_s, u"Лист4"_s}) {
            const QString name = u"-"_s + sheet + u".csv"_s;
            QFile a(dir.filePath(u"csv/before"_s + name)), b(dir.filePath(u"csv/Skyledger"_s + name));
            QVERIFY2(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly),
                     qPrintable(sheet + u": "_s + error));
            // The recording goes to Лист1, so these sheets must export byte for byte the same.
            QCOMPARE(b.readAll(), a.readAll());
        }
        QFile a(dir.filePath(u"csv/before-Лист1.csv"_s)), b(dir.filePath(u"csv/Skyledger-Лист1.csv"_s));
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        const QList<QByteArray> linesBefore = a.readAll().split('\n'), linesAfter = b.readAll().split('\n');
        for (int i = 0; i < skipFirst; ++i)
            QCOMPARE(linesAfter.value(i), linesBefore.value(i));
    }
};

QTEST_GUILESS_MAIN(TestForeignSavedLogbook)
#include "tst_ForeignSavedLogbook.moc"
