/*
 * Each test prepares its input in a temporary folder of its own, runs the CLI through runCli with
 * a list of words and a program folder, then checks the exit status and the captured output and
 * error text. Four of the tests start from the same small sheet, so the cell addresses and shown
 * values they expect must change together with writeLogbook. The rest cover inputs that must be
 * turned away and a resave of a larger corpus workbook, which is read back and compared cell by
 * cell.
 */
#include "support/CliRunner.h"
#include "support/LogbookFixture.h"
#include "support/TestPaths.h"
#include "workbook/biff/XlsReader.h"
#include "workbook/biff/XlsSave.h"
#include "workbook/edit/CellEditing.h"
#include "workbook/edit/SheetFormatting.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

using namespace Qt::StringLiterals;
using namespace skyledger::xls;
using skyledger::test::runCli;

namespace {

// A small logbook-like sheet in the program folder: a date, a duration, a text and a SUM.
void writeLogbook(const QString& dir) {
    // Rows and columns count from 0 here, while the tests name cells as Excel does: row 8, column
    // 6 is G9.
    Workbook book;
    Worksheet& sheet = book.addSheet(u"Лист1"_s);
    sheet.setNumber(8, 0, 38254);
    setNumberFormat(sheet, CellRange(8, 0), u"d"_s);
    sheet.setText(8, 1, u"Л-39"_s);
    // A duration is a fraction of a day of 1440 minutes, so 65 minutes is 65/1440 and shows as
    // 1:05 under [h]:mm.
    sheet.setNumber(8, 6, 65.0 / 1440);
    setNumberFormat(sheet, CellRange(8, 6), u"[h]:mm"_s);
    sheet.setNumber(9, 6, 30.0 / 1440);
    setNumberFormat(sheet, CellRange(9, 6), u"[h]:mm"_s);
    // G9:G10 are rows 8 and 9 of column 6, so the sum is 65 + 30 = 95 minutes. A failure ends the
    // program with qFatal, because QVERIFY in a helper would return from the helper alone and let
    // the test run on.
    if (!setFormulaText(sheet, 10, 6, u"=SUM(G9:G10)"_s).ok()) qFatal("formula");
    setNumberFormat(sheet, CellRange(10, 6), u"[h]:mm"_s);
    sheet.setBoolean(11, 0, true);
    sheet.setError(11, 1, ErrorCode::DivZero);
    // The name matters: tests that pass no --file expect the CLI to find this file in the program
    // folder.
    if (!saveWorkbook(book, dir + u"/Skyledger.xls"_s).ok()) qFatal("save");
}

} // namespace

// skyledger-cli dump and resave, run in-process.
class TestCliDump : public QObject {
    Q_OBJECT

private slots:
    // The cells are checked by their index in the array, so the list of references is compared
    // first; it fixes which cell each later index means.
    void jsonListsEveryCellAsShown() {
        QTemporaryDir dir;
        writeLogbook(dir.path());
        const auto run = runCli({u"--json"_s, u"dump"_s, u"Лист1"_s}, dir.path());
        QCOMPARE(run.status, 0);
        const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
        QCOMPARE(json[u"sheet"_s].toString(), u"Лист1"_s);
        const QJsonArray cells = json[u"cells"_s].toArray();
        QStringList refs;
        for (const QJsonValue& c : cells)
            refs << c[u"ref"_s].toString();
        // Cells come row by row and from left to right within a row. Empty cells such as C9 are
        // left out.
        QCOMPARE(refs, (QStringList{u"A9"_s, u"B9"_s, u"G9"_s, u"G10"_s, u"G11"_s, u"A12"_s, u"B12"_s}));
        const QJsonObject a9 = cells[0].toObject();
        // The whole object is compared, so a missing or an extra key fails as well. 38254 is 24
        // September 2004 as a 1900-based day number, and the format d shows just its day, 24.
        QCOMPARE(a9, (QJsonObject{{u"ref"_s, u"A9"_s},
                                  {u"kind"_s, u"number"_s},
                                  {u"value"_s, 38254},
                                  {u"display"_s, u"24"_s},
                                  {u"format"_s, u"d"_s}}));
        QCOMPARE(cells[1][u"kind"_s].toString(), u"text"_s);
        QCOMPARE(cells[1][u"value"_s].toString(), u"Л-39"_s);
        QCOMPARE(cells[2][u"display"_s].toString(), u"1:05"_s);
        const QJsonObject sum = cells[4].toObject();
        QCOMPARE(sum[u"kind"_s].toString(), u"formula"_s);
        QCOMPARE(sum[u"formula"_s].toString(), u"=SUM(G9:G10)"_s);
        // QCOMPARE allows doubles a tiny relative difference, which a sum of two fractions such as
        // 65/1440 and 30/1440 may need.
        QCOMPARE(sum[u"value"_s].toDouble(), 95.0 / 1440);
        QCOMPARE(sum[u"display"_s].toString(), u"1:35"_s);
        QCOMPARE(cells[5][u"kind"_s].toString(), u"boolean"_s);
        QCOMPARE(cells[5][u"value"_s].toBool(), true);
        QCOMPARE(cells[6][u"kind"_s].toString(), u"error"_s);
        QCOMPARE(cells[6][u"value"_s].toString(), u"#DIV/0!"_s);
    }

    void rangeAndTextOutput() {
        QTemporaryDir dir;
        writeLogbook(dir.path());
        // The program folder does not exist, so this passes only if dump with --file can do
        // without one. The range leaves out the date and the text in columns A and B.
        const auto run =
            runCli({u"dump"_s, u"--file"_s, dir.filePath(u"Skyledger.xls"_s), u"Лист1"_s, u"G9:G11"_s},
                   u"/nonexistent"_s);
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, u"G9\t1:05\nG10\t0:30\nG11\t1:35\n"_s);
    }

    void refusalsAndBadArguments_data() {
        // Status 2 is expected for a command line that cannot be understood, status 1 for a proper
        // command that could not be carried out. The message is a fragment to be found in the
        // error text.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        const QString corpus = skyledger::test::corpusDir() + u'/';
        QTest::newRow("no sheet named") << QStringList{u"dump"_s} << 2 << u"dump"_s;
        QTest::newRow("bad range") << QStringList{u"dump"_s, u"Лист1"_s, u"A1:"_s} << 2 << u"A1:"_s;
        QTest::newRow("missing sheet") << QStringList{u"dump"_s, u"Лист9"_s} << 1 << u"нет листа"_s;
        QTest::newRow("missing logbook")
            << QStringList{u"dump"_s, u"--file"_s, u"/nonexistent.xls"_s, u"Лист1"_s} << 1
            << u"Не удаётся открыть"_s;
        QTest::newRow("Excel 95 file")
            << QStringList{u"dump"_s, u"--file"_s, corpus + u"excel95-1904.xls"_s, u"Sheet1"_s} << 1
            << u"BIFF5"_s;
        QTest::newRow("encrypted file")
            << QStringList{u"dump"_s, u"--file"_s, corpus + u"excel2000-encrypted-xor-pw-abc.xls"_s,
                           u"Sheet1"_s}
            << 1 << u"паролем"_s;
        QTest::newRow("resave needs two files") << QStringList{u"resave"_s, u"a.xls"_s} << 2 << u"resave"_s;
    }
    void refusalsAndBadArguments() {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, message);
        QTemporaryDir dir;
        writeLogbook(dir.path());
        // The folder holds a good logbook for each row, so "missing sheet" fails because of the
        // sheet and not for want of a file.
        const auto run = runCli(args, dir.path());
        QCOMPARE(run.status, status);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
    }

    // Only a regular file of a size a workbook can have is read: a device or a pipe would be read
    // forever. On Windows the devices are the reserved names, which no folder lists.
    void onlyRegularFilesOfAWorkbooksSize() {
        QTemporaryDir dir;
        QFile huge(dir.filePath(u"huge.xls"_s));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // One byte over the limit is the smallest size that must be refused.
        QVERIFY(huge.resize(kMaxWorkbookFileBytes + 1)); // sparse: no disk used
        huge.close();
        QList<std::pair<QString, QString>> cases{
            {dir.path(), u"папка"_s},
            {huge.fileName(), u"слишком велик"_s},
        };
#ifdef Q_OS_WIN
        cases.append({{u"NUL"_s, u"не обычный файл"_s},
                      { dir.filePath(u"nul.xls"_s),
                        u"не обычный файл"_s }});
#else
        const QString fifo = dir.filePath(u"pipe.xls"_s);
        // Opening a pipe that has no writer blocks a reader, so a CLI that tried to read this one
        // would hang.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        cases.append({{u"/dev/zero"_s, u"не обычный файл"_s},
                      {u"/dev/urandom"_s, u"не обычный файл"_s},
                      {fifo, u"не обычный файл"_s}});
#endif
        for (const auto& [path, message] : cases) {
            auto run = runCli({u"dump"_s, u"--file"_s, path, u"Лист1"_s}, dir.path());
            QCOMPARE(run.status, 1);
            QVERIFY2(run.err.contains(message), qPrintable(path + u": "_s + run.err));
            const QString out = dir.filePath(u"out.xls"_s);
            run = runCli({u"resave"_s, path, out}, dir.path());
            QCOMPARE(run.status, 1);
            QVERIFY2(run.err.contains(message), qPrintable(path + u": "_s + run.err));
            // A refused input must leave no output behind. The same output name serves each case,
            // so a leftover would also spoil the check of the next one.
            QVERIFY(!QFile::exists(out));
        }
    }

    // A damaged file: every reader refuses it naming the problem and the place; dump --file shows what
    // could be read, says it is incomplete, and exits 1.
    void damagedFileShownAsFarAsItReads() {
        QTemporaryDir dir;
        writeLogbook(dir.path());
        const QString path = dir.filePath(u"Skyledger.xls"_s);
        QByteArray bytes = skyledger::test::fileBytes(path);
        // The record of G10's duration (a NUMBER at row 9, column 6) gets a length one byte too long.
        const qsizetype at = bytes.indexOf(QByteArray::fromHex("03020e0009000600"));
        QVERIFY(at > 0);
        // The length field follows the two bytes of the record type, low byte first, so its low
        // byte is at offset 2 and goes from 14 to 15. A reader that believes it looks for the next
        // record one byte too late.
        bytes[at + 2] = char(15);
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        // Closing writes out the buffered bytes before the file is read again below.
        out.close();

        const skyledger::Result<Workbook> strict = loadWorkbook(path);
        QVERIFY(!strict.ok());
        QVERIFY2(strict.error().message.contains(u"повреждён"_s) &&
                     strict.error().message.contains(u"лист «Лист1», смещение"_s),
                 qPrintable(strict.error().text()));
        // Without --file the same damage gives no cells at all, just the error with its place.
        auto run = runCli({u"dump"_s, u"Лист1"_s}, dir.path());
        QCOMPARE(run.status, 1);
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.err.contains(u"лист «Лист1», смещение"_s), qPrintable(run.err));

        run = runCli({u"dump"_s, u"--file"_s, path, u"Лист1"_s}, u"/nonexistent"_s);
        QCOMPARE(run.status, 1);
        // G9 is the last cell stored before the damaged record, so at least the cells up to it
        // must be shown.
        QVERIFY2(run.out.startsWith(u"A9\t24\nB9\tЛ-39\nG9\t1:05\n"_s), qPrintable(run.out));
        QVERIFY2(run.err.contains(u"повреждена"_s) && run.err.contains(u"неполным"_s), qPrintable(run.err));
    }

    void resaveKeepsTheWorkbook() {
        QTemporaryDir dir;
        const QString in = skyledger::test::corpusDir() + u"/excel2013-ru-accounting-merges-shrfmla.xls"_s;
        const QString out = dir.filePath(u"copy.xls"_s);
        const auto run = runCli({u"resave"_s, in, out}, dir.path());
        QCOMPARE(run.status, 0);
        const auto original = loadWorkbook(in);
        const auto copy = loadWorkbook(out);
        QVERIFY(original.ok() && copy.ok());
        // Equal sheet counts are checked first, because the loop uses the original's sheet numbers
        // on the copy.
        QCOMPARE(copy->sheetCount(), original->sheetCount());
        for (int s = 0; s < original->sheetCount(); ++s)
            for (int r = 0; r < original->sheet(s).rowCount(); ++r)
                for (int c = 0; c < kMaxColumns; ++c)
                    QVERIFY(original->sheet(s).value(r, c) == copy->sheet(s).value(r, c));
        // A file held open by another program is not overwritten.
        QFile lock(dir.filePath(u".~lock.copy.xls#"_s));
        // An empty file of this name, LibreOffice's lock file for copy.xls, is enough to count as
        // held open. The first resave to the same path succeeded, so the lock is what makes the
        // second one fail.
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.close();
        const auto refused = runCli({u"resave"_s, in, out}, dir.path());
        QCOMPARE(refused.status, 1);
        QVERIFY(refused.err.contains(u"открыта в другой программе"_s));
    }
};

QTEST_GUILESS_MAIN(TestCliDump)
#include "tst_CliDump.moc"
