/*
 * Checks the helpers that read .xls files through xlrd and LibreOffice against corpus files whose
 * content is known. The xlrd helper returns the workbook as a JSON object, which is empty on
 * failure with the reason in `error`; the tests pick out cells, formats, layout and names from it.
 * The LibreOffice helper converts a file and hands back the path of the result. A test whose tool
 * is not installed is skipped, not failed.
 */
#include "support/IndependentReaders.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace skyledger;

namespace {

QString corpusFile(const QString& name) {
    return QDir(test::corpusDir()).filePath(name);
}

// Searches the sheet's cell list, where each entry carries its own row and column. A cell that is
// not listed gives an empty object, whose fields read as empty text or 0, so compare against a
// value that differs from these.
QJsonObject cellAt(const QJsonObject& sheet, int row, int col) {
    for (const QJsonValue& v : sheet[u"cells"_s].toArray()) {
        const QJsonObject c = v.toObject();
        if (c[u"row"_s].toInt() == row && c[u"col"_s].toInt() == col) return c;
    }
    return {};
}

} // namespace

// The readers other tests use to judge our files report what the foreign files hold.
class TestIndependentReaders : public QObject {
    Q_OBJECT
private slots:
    void init() {
        // The QByteArray makes this a comparison of text; two plain char pointers would be
        // compared by address. Skipping in init skips the test function about to run.
        if (QTest::currentTestFunction() != QByteArray("libreOfficeConvertsToCsv") && !test::xlrdAvailable())
            QSKIP("python3-xlrd is not installed");
    }

    void xlrdDumpsCellsFormatsAndLayout() {
        QString error;
        const QJsonObject book = test::xlrdDump(corpusFile(u"excel2010-ru-dates-formulas.xls"_s), &error);
        QVERIFY2(!book.isEmpty(), qPrintable(error));
        QCOMPARE(book[u"formatting_info"_s].toBool(), true);
        // Date mode 0 counts days in the 1900 system, in which the serial 39934 checked below is 1
        // May 2009.
        QCOMPARE(book[u"datemode"_s].toInt(), 0);
        const QJsonArray sheets = book[u"sheets"_s].toArray();
        QCOMPARE(sheets.size(), 3);
        const QJsonObject sheet = sheets[0].toObject();
        QCOMPARE(sheet[u"name"_s].toString(), u"Sheet1"_s);
        QCOMPARE(sheet[u"visibility"_s].toInt(), 0);

        QCOMPARE(cellAt(sheet, 0, 0)[u"value"_s].toString(), u"Name"_s);
        QCOMPARE(cellAt(sheet, 0, 0)[u"ctype"_s].toString(), u"text"_s);
        const QJsonObject date = cellAt(sheet, 1, 1);
        QCOMPARE(date[u"ctype"_s].toString(), u"xldate"_s);
        QCOMPARE(date[u"value"_s].toDouble(), 39934.0);
        QCOMPARE(date[u"number_format"_s].toString(), u"d-mmm-yy"_s);
        QCOMPARE(cellAt(sheet, 1, 2)[u"value"_s].toDouble(), 1881.99);

        // A cell holds only an index into the workbook's list of formats, so its font and
        // alignment are looked up there.
        const QJsonObject xf = book[u"xfs"_s].toArray()[cellAt(sheet, 0, 0)[u"xf"_s].toInt()].toObject();
        QCOMPARE(xf[u"font"_s].toObject()[u"name"_s].toString(), u"Calibri"_s);
        // Font and row heights are in twentieths of a point: 220 is 11 pt and the row height 300
        // is 15 pt. Column widths are in 1/256 of a character, so 5302 is about 20.7 characters.
        QCOMPARE(xf[u"font"_s].toObject()[u"height"_s].toInt(), 220);
        QCOMPARE(xf[u"alignment"_s].toObject()[u"vert_align"_s].toInt(), 2);
        QCOMPARE(sheet[u"columns"_s].toArray()[0].toObject()[u"width"_s].toInt(), 5302);
        QCOMPARE(sheet[u"rows"_s].toArray()[0].toObject()[u"height"_s].toInt(), 300);
        const QJsonArray selection = sheet[u"selection"_s].toArray();
        QCOMPARE(selection.size(), 1);
        QCOMPARE(selection[0].toObject()[u"active_row"_s].toInt(), 1);
    }

    void xlrdDumpsPanesMergesAndNames() {
        QString error;
        const QJsonObject frozen = test::xlrdDump(corpusFile(u"xlwt-easyxf-frozen-dates.xls"_s), &error);
        QVERIFY2(!frozen.isEmpty(), qPrintable(error));
        const QJsonObject panes = frozen[u"sheets"_s].toArray()[0].toObject()[u"panes"_s].toObject();
        QCOMPARE(panes[u"panes_are_frozen"_s].toBool(), true);
        // One row is frozen at the top and no column at the left.
        QCOMPARE(panes[u"horz_split_pos"_s].toInt(), 1);
        QCOMPARE(panes[u"vert_split_pos"_s].toInt(), 0);

        const QJsonObject merged =
            test::xlrdDump(corpusFile(u"excel2007-ru-1904-merged-protected.xls"_s), &error);
        QVERIFY2(!merged.isEmpty(), qPrintable(error));
        // Date mode 1 is the 1904 system.
        QCOMPARE(merged[u"datemode"_s].toInt(), 1);
        // xlrd gives a merged area as first row, end row, first column, end column, with the ends
        // exclusive: this one is A1:D1.
        QCOMPARE(merged[u"sheets"_s].toArray()[0].toObject()[u"merged_cells"_s].toArray()[0].toArray(),
                 QJsonArray({0, 1, 0, 4}));

        const QJsonObject named = test::xlrdDump(corpusFile(u"excel95-sum-printarea-ptgexp.xls"_s), &error);
        QVERIFY2(!named.isEmpty(), qPrintable(error));
        const QJsonObject name = named[u"names"_s].toArray()[0].toObject();
        QCOMPARE(name[u"name"_s].toString(), u"Print_Area"_s);
        // A scope of 0 or more is the index of the sheet the name belongs to; a name of the whole
        // workbook has -1.
        QCOMPARE(name[u"scope"_s].toInt(), 0);
        QCOMPARE(name[u"formula_text"_s].toString(), u"'Tab 1'!$A$1:$J$24"_s);

        const QJsonObject russian = test::xlrdDump(corpusFile(u"lo-ru-sheetname-formula.xls"_s), &error);
        QVERIFY2(!russian.isEmpty(), qPrintable(error));
        QCOMPARE(russian[u"sheets"_s].toArray()[0].toObject()[u"name"_s].toString(), u"Лист1"_s);
    }

    void xlrdReportsWhatItCannotRead() {
        QString error;
        QVERIFY(test::xlrdDump(corpusFile(u"excel2000-encrypted-xor-pw-abc.xls"_s), &error).isEmpty());
        QVERIFY2(error.contains(u"encrypted"_s), qPrintable(error));
        // Cleared so that the check below cannot pass on the text left by the encrypted file.
        error.clear();
        QVERIFY(test::xlrdDump(corpusFile(u"no-such-file.xls"_s), &error).isEmpty());
        QVERIFY(!error.isEmpty());
    }

    void libreOfficeConvertsToCsv() {
        if (!test::libreOfficeAvailable()) QSKIP("LibreOffice is not installed");
        QTemporaryDir dir;
        QString csv, error;
        QVERIFY2(test::libreOfficeConvert(corpusFile(u"excel2010-ru-dates-formulas.xls"_s), u"csv"_s,
                                          dir.path(), &csv, &error),
                 qPrintable(error));
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readLine().startsWith("Name,Date,Value,Int,Time"));

        // The source is looked for in the fresh temporary folder, where no file of that name was
        // made.
        QVERIFY(
            !test::libreOfficeConvert(dir.filePath(u"missing.xls"_s), u"csv"_s, dir.path(), &csv, &error));
        QVERIFY(!error.isEmpty());
    }
};

// No GUI application object is created, so these tests run without a display.
QTEST_GUILESS_MAIN(TestIndependentReaders)
#include "tst_IndependentReaders.moc"
