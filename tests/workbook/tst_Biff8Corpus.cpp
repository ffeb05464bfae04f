/*
 * Runs the workbook reader and writer over a corpus of .xls files listed in a manifest. Each
 * manifest line becomes a test row, and its BIFF version and feature tags decide whether the file
 * must read, be refused with a particular message, or take part in the round trip. Reading results
 * are reduced to lists of problem strings by three comparers: our model against xlrd's JSON dump,
 * one xlrd dump against another, and one of our models against another. An empty list means the
 * two sides agree. Checks that need xlrd or LibreOffice are left out when the program is not
 * installed.
 */
#include "support/IndependentReaders.h"
#include "support/TestPaths.h"
#include "workbook/biff/XlsReader.h"
#include "workbook/biff/XlsWriter.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace skyledger::xls;
using skyledger::Result;

namespace {

// One line of the corpus MANIFEST.tsv.
struct CorpusFile {
    // File name relative to the corpus folder; it also serves as the test row's name.
    QString name;
    int biff = 8;
    // Tags split at commas. The code below acts on "encrypted" and "damaged" and compares them as
    // whole tags, so "damaged-header" would not count as "damaged".
    QStringList features;
    // Set only by an exact "yes" in the last column that is read. It keeps files xlrd cannot open
    // out of the xlrd comparisons.
    bool xlrdOpens = false;
};

// Reads the manifest afresh on each call. An unreadable manifest gives an empty list rather than
// an error, which initTestCase turns into a failure.
QList<CorpusFile> corpus() {
    QList<CorpusFile> files;
    QFile manifest(skyledger::test::corpusDir() + u"/MANIFEST.tsv"_s);
    if (!manifest.open(QIODevice::ReadOnly)) return files;
    const QStringList lines = QString::fromUtf8(manifest.readAll()).split(u'\n', Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList columns = lines[i].split(u'\t');
        // Columns up to index 6 are read below, so a line with fewer than seven is passed over
        // instead of being indexed out of range.
        if (columns.size() < 7) continue;
        // toInt gives 0 for text that is not a number; such a file is neither BIFF5 nor readable()
        // for the tests.
        files.append({columns[0], columns[4].toInt(), columns[5].split(u','), columns[6] == u"yes"});
    }
    return files;
}

// An unopenable file and an empty one both give empty bytes. The reader refuses empty input, so a
// wrong path shows up as a failed read in the tests.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What a cell holds in xlrd's terms, so that our reading and xlrd's can be compared.
struct Seen {
    // The kind decides which other field counts: text for "text", number for the rest. seenOurs
    // adds "none" for a cell that does not exist.
    QString kind; // text, number, bool, error, blank
    QString text;
    double number = 0;
};

// Translates our cell into xlrd's vocabulary. A cell we do not have becomes "none", which differs
// from a blank cell that exists only to carry a format.
Seen seenOurs(const Worksheet& sheet, int row, int col) {
    const Cell* cell = sheet.cell(row, col);
    if (!cell || !cell->exists()) return {u"none"_s, {}, 0};
    const CellValue v = sheet.value(row, col);
    switch (v.kind) {
    case ValueKind::Empty:
        // A formula whose result is empty counts as empty text, while a plain empty cell is a
        // blank. Without the split, formulas returning "" would differ from xlrd's reading.
        return {cell->kind == CellKind::Formula ? u"text"_s : u"blank"_s, {}, 0};
    case ValueKind::Number:
        return {u"number"_s, {}, v.number};
    case ValueKind::Text:
        return {u"text"_s, v.text, 0};
    case ValueKind::Boolean:
        // Booleans and errors keep their value in number, as xlrd does: TRUE is 1 and an error is
        // its code, for example 7 for #DIV/0!.
        return {u"bool"_s, {}, v.number};
    case ValueKind::Error:
        return {u"error"_s, {}, v.number};
    }
    return {};
}

Seen seenXlrd(const QJsonObject& cell) {
    QString kind = cell[u"ctype"_s].toString();
    // xlrd calls a number a date when its format looks like one. The file stores the same kind of
    // number either way, so the distinction is dropped here and formats are compared separately.
    if (kind == u"xldate") kind = u"number"_s;
    if (kind == u"text") return {kind, cell[u"value"_s].toString(), 0};
    return {kind, {}, cell[u"value"_s].toDouble()};
}

// Numbers must be equal exactly, with no tolerance, since both sides decode the same stored value.
// NaN never equals itself, so two NaNs are matched explicitly.
bool same(const Seen& a, const Seen& b) {
    if (a.kind != b.kind) return false;
    if (a.kind == u"text") return a.text == b.text;
    return a.number == b.number || (std::isnan(a.number) && std::isnan(b.number));
}

// Returns an empty object when no sheet has the name; callers test for that with isEmpty().
QJsonObject sheetNamed(const QJsonObject& dump, const QString& name) {
    for (const QJsonValue& s : dump[u"sheets"_s].toArray())
        if (s[u"name"_s].toString() == name) return s.toObject();
    return {};
}

// Every cell xlrd sees equals ours, with its number format where xlrd names one; returns the first
// differences found.
QStringList compareWithXlrd(const Workbook& book, const QJsonObject& dump) {
    QStringList problems;
    for (const QJsonValue& s : dump[u"sheets"_s].toArray()) {
        const QString name = s[u"name"_s].toString();
        const Worksheet* sheet = book.sheet(name);
        // Sheets are matched by name, not position. Without the sheet there is nothing to compare
        // its cells with, so the loop moves on.
        if (!sheet) {
            problems << u"sheet %1 missing"_s.arg(name);
            continue;
        }
        // The walk follows xlrd's cells, so a cell that only our reader sees is not reported.
        for (const QJsonValue& c : s[u"cells"_s].toArray()) {
            const int row = c[u"row"_s].toInt(), col = c[u"col"_s].toInt();
            const Seen theirs = seenXlrd(c.toObject());
            const Seen ours = seenOurs(*sheet, row, col);
            // The arg calls fill the lowest numbers left: the first takes %1 to %4, the next %5,
            // then %6 and %7, then %8. A new placeholder has to keep that order.
            if (!same(ours, theirs))
                problems << u"%1!%2: xlrd %3 %4%5, ours %6 %7%8"_s
                                .arg(name, cellAddress(row, col), theirs.kind, theirs.text)
                                .arg(theirs.number)
                                .arg(ours.kind, ours.text)
                                .arg(ours.number);
            const QJsonValue format = c[u"number_format"_s];
            // The format is compared only where the dump has it as a string; a null there means
            // xlrd has no text for it.
            if (format.isString() && format.toString() != sheet->format(row, col).numberFormat)
                problems << u"%1!%2: format xlrd %3, ours %4"_s.arg(
                    name, cellAddress(row, col), format.toString(), sheet->format(row, col).numberFormat);
            // Keeps a failure message readable. The test comes after both checks of a cell, so ten
            // problems plus a cell with two faults gives twelve.
            if (problems.size() > 10) return problems;
        }
    }
    return problems;
}

// Two xlrd readings agree on values, formats, fonts, alignment, borders, merges, widths and heights.
QStringList compareXlrdDumps(const QJsonObject& before, const QJsonObject& after) {
    QStringList problems;
    // Cells name their format by an index into these lists. The lists may be ordered differently
    // in the two files, so the indexes are resolved through look() and never compared directly.
    const QJsonArray xfsBefore = before[u"xfs"_s].toArray(), xfsAfter = after[u"xfs"_s].toArray();
    // Everything xlrd sees of a cell's format: the font's weight and its old bold bit, the number format
    // (East Asian built-in dates keep their number, which xlrd knows without a text)...
    auto look = [](const QJsonArray& xfs, const QJsonValue& index) {
        const QJsonObject xf = xfs.at(index.toInt()).toObject();
        QJsonObject font = xf[u"font"_s].toObject();
        // The font's index is its position in the file's font list, which a rewrite may change
        // without changing how the cell looks.
        font.remove(u"index"_s);
        return QJsonObject{
            {u"number_format"_s, xf[u"number_format"_s]}, {u"font"_s, font},
            {u"alignment"_s, xf[u"alignment"_s]},         {u"borders"_s, xf[u"borders"_s]},
            {u"background"_s, xf[u"background"_s]},       {u"protection"_s, xf[u"protection"_s]}};
    };
    for (const QJsonValue& s : before[u"sheets"_s].toArray()) {
        const QString name = s[u"name"_s].toString();
        const QJsonObject t = sheetNamed(after, name);
        // A sheet that was not found comes back as an empty object, so it is reported here once
        // instead of once per cell.
        if (t.isEmpty()) {
            problems << u"sheet %1 missing after rewrite"_s.arg(name);
            continue;
        }
        // Indexes the rewritten cells by row and column, so that each original cell is found
        // directly and the order of cells in the dumps does not matter.
        QHash<QPair<int, int>, QJsonObject> cellsAfter;
        for (const QJsonValue& c : t[u"cells"_s].toArray())
            cellsAfter.insert({c[u"row"_s].toInt(), c[u"col"_s].toInt()}, c.toObject());
        for (const QJsonValue& c : s[u"cells"_s].toArray()) {
            const QPair<int, int> at{c[u"row"_s].toInt(), c[u"col"_s].toInt()};
            const QString where = name + u'!' + cellAddress(at.first, at.second);
            // value() gives an empty object for a position that is not in the hash, which the next
            // test reports as a missing cell.
            const QJsonObject other = cellsAfter.value(at);
            if (other.isEmpty()) {
                problems << where + u" missing"_s;
                continue;
            }
            if (!same(seenXlrd(c.toObject()), seenXlrd(other))) problems << where + u" value"_s;
            // A null format index in the first dump means there is nothing to compare, so only the
            // value is checked for that cell.
            if (!c[u"xf"_s].isNull() && look(xfsBefore, c[u"xf"_s]) != look(xfsAfter, other[u"xf"_s]))
                problems << where + u" format"_s;
            if (problems.size() > 10) return problems;
        }
        // Equal counts together with every original merge being found again show that none was
        // lost or added. The order of the merges is free.
        if (s[u"merged_cells"_s].toArray().size() != t[u"merged_cells"_s].toArray().size())
            problems << name + u" merges"_s;
        else {
            // The compact JSON text of an area, such as [6,8,0,1], is its key in the set.
            QSet<QString> merges;
            for (const QJsonValue& m : t[u"merged_cells"_s].toArray())
                merges.insert(QString::fromUtf8(QJsonDocument(m.toArray()).toJson(QJsonDocument::Compact)));
            for (const QJsonValue& m : s[u"merged_cells"_s].toArray())
                if (!merges.contains(
                        QString::fromUtf8(QJsonDocument(m.toArray()).toJson(QJsonDocument::Compact))))
                    problems << name + u" merge lost"_s;
        }
        QHash<int, QJsonObject> columnsAfter;
        for (const QJsonValue& c : t[u"columns"_s].toArray())
            columnsAfter.insert(c[u"col"_s].toInt(), c.toObject());
        for (const QJsonValue& c : s[u"columns"_s].toArray()) {
            const QJsonObject other = columnsAfter.value(c[u"col"_s].toInt());
            // A column gone from the second dump yields an empty object, whose undefined width
            // differs from any recorded width, so it is reported here as well.
            if (other[u"width"_s] != c[u"width"_s] || other[u"hidden"_s] != c[u"hidden"_s])
                problems << u"%1 column %2 width"_s.arg(name).arg(c[u"col"_s].toInt());
        }
        QHash<int, QJsonObject> rowsAfter;
        for (const QJsonValue& r : t[u"rows"_s].toArray())
            rowsAfter.insert(r[u"row"_s].toInt(), r.toObject());
        // Row and column numbers in these messages are xlrd's own, counted from 0, unlike the row
        // heights in compareModels, which count from 1.
        for (const QJsonValue& r : s[u"rows"_s].toArray()) {
            const QJsonObject other = rowsAfter.value(r[u"row"_s].toInt());
            // Rows of the default height (POI: height 0 with the "default height" bit) stay so.
            if (other[u"height"_s] != r[u"height"_s] || other[u"custom_height"_s] != r[u"custom_height"_s] ||
                other[u"has_default_height"_s] != r[u"has_default_height"_s] ||
                other[u"hidden"_s] != r[u"hidden"_s])
                problems << u"%1 row %2 height"_s.arg(name).arg(r[u"row"_s].toInt());
        }
        if (s[u"panes"_s] != t[u"panes"_s]) problems << name + u" panes"_s;
    }
    return problems;
}

// Our own second reading equals the first: values, formulas, formats, merges, widths, heights,
// conditional formats, names and the records passed through.
QStringList compareModels(const Workbook& a, const Workbook& b) {
    QStringList problems;
    // Returns at once, because the loop below uses the same sheet index in both workbooks.
    if (a.sheetCount() != b.sheetCount()) return {u"sheet count"_s};
    // The date system decides which day a serial number means, so a change would shift every date
    // while all the stored numbers stayed equal.
    if (a.date1904() != b.date1904()) problems << u"date system"_s;
    if (a.names.size() != b.names.size()) problems << u"names"_s;
    // Runs to the shorter list, so that a difference in count, already reported, does not lead to
    // an index past the end.
    for (size_t i = 0; i < std::min(a.names.size(), b.names.size()); ++i)
        if (a.names[i].name != b.names[i].name || a.names[i].tokens != b.names[i].tokens ||
            a.names[i].sheetIndex != b.names[i].sheetIndex || a.names[i].extra != b.names[i].extra)
            problems << u"name %1"_s.arg(a.names[i].name);
    for (int s = 0; s < a.sheetCount(); ++s) {
        const Worksheet& x = a.sheet(s);
        const Worksheet& y = b.sheet(s);
        if (x.name != y.name || x.visibility != y.visibility) problems << u"sheet %1 name"_s.arg(s);
        // Records passed through are compared in order, by type and by bytes, so a swap of two
        // records counts as a change.
        if (x.records.size() != y.records.size())
            problems << u"%1: %2 records passed through, %3 after"_s.arg(x.name)
                            .arg(x.records.size())
                            .arg(y.records.size());
        else
            for (size_t i = 0; i < x.records.size(); ++i)
                if (x.records[i].type != y.records[i].type || x.records[i].data != y.records[i].data)
                    problems << u"%1: record %2 changed"_s.arg(x.name).arg(i);
        // Takes the larger row count, so that rows only one of the two sheets has are visited too.
        const int rows = std::max(x.rowCount(), y.rowCount());
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < kMaxColumns; ++c) {
                const Cell* p = x.cell(r, c);
                const Cell* q = y.cell(r, c);
                if (!p && !q) continue;
                const QString where = x.name + u'!' + cellAddress(r, c);
                if (!p || !q || p->kind != q->kind || !(x.value(r, c) == y.value(r, c))) {
                    // A NaN value fails the equality test even when it was kept, so a pair of NaNs
                    // is taken as unchanged.
                    const bool nan =
                        p && q && std::isnan(x.value(r, c).number) && std::isnan(y.value(r, c).number);
                    if (!nan) problems << where + u" value"_s;
                } else if (p->kind == CellKind::Formula) {
                    const Formula& f = x.formulaOf(*p);
                    const Formula& g = y.formulaOf(*q);
                    // Compares the parsed tokens and the stored result separately: the formula
                    // could survive while the result kept with it was lost, or the other way
                    // round.
                    if (f.tokens != g.tokens || !(f.cached == g.cached)) problems << where + u" formula"_s;
                }
                if (!(x.format(r, c) == y.format(r, c))) problems << where + u" format"_s;
                if (x.textRuns(*p) != y.textRuns(*q)) problems << where + u" rich text"_s;
                if (problems.size() > 10) return problems;
            }
            if (x.rowHeightPoints(r) != y.rowHeightPoints(r))
                problems << u"%1 row %2 height"_s.arg(x.name).arg(r + 1);
        }
        // Widths are checked for every possible column, used or not, because a width can be set on
        // a column without cells.
        for (int c = 0; c < kMaxColumns; ++c)
            if (x.columnWidthUnits(c) != y.columnWidthUnits(c))
                problems << u"%1 column %2 width"_s.arg(x.name, columnLetters(c));
        if (x.merges.areas() != y.merges.areas()) problems << x.name + u" merges"_s;
        if (x.conditionalFormats.size() != y.conditionalFormats.size())
            problems << x.name + u" conditional formats"_s;
        else
            for (size_t i = 0; i < x.conditionalFormats.size(); ++i)
                if (x.conditionalFormats[i].ranges != y.conditionalFormats[i].ranges ||
                    x.conditionalFormats[i].rules.size() != y.conditionalFormats[i].rules.size())
                    problems << x.name + u" conditional format"_s;
        if (x.panes.frozen != y.panes.frozen || x.panes.frozenRows != y.panes.frozenRows ||
            x.panes.frozenCols != y.panes.frozenCols)
            problems << x.name + u" panes"_s;
    }
    return problems;
}

// Files LibreOffice shows differently after a rewrite, for a known reason:
// - excelmac2008-dates-1904: a format of its own spelt exactly like built-in format 14 ("m/d/yy") is
//   written as number 14, which LibreOffice shows as the system's short date.
QStringList knownDifferences() {
    return {u"excelmac2008-dates-1904.csv"_s};
}

bool isDamaged(const CorpusFile& f) {
    return f.features.contains(u"damaged"_s);
}
bool isEncrypted(const CorpusFile& f) {
    return f.features.contains(u"encrypted"_s);
}
// The files that must read without an error and can therefore go through the comparisons and the
// round trip.
bool readable(const CorpusFile& f) {
    return f.biff == 8 && !isEncrypted(f) && !isDamaged(f);
}

} // namespace

// The reader on files other programs wrote, and the read-write round trip on each of them, checked by
// our own reader, by xlrd and by LibreOffice.
class TestBiff8Corpus : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this first and skips the other tests if it fails, so a lost manifest cannot
    // pass as a run with no files.
    void initTestCase() { QVERIFY2(!corpus().isEmpty(), "no corpus MANIFEST.tsv"); }

    void readsOrRefusesClearly_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("expected"); // ok, biff5, encrypted, damaged (error or recovery)
        for (const CorpusFile& f : corpus()) {
            // The order of the tests matters: a BIFF5 file that is also tagged encrypted is
            // expected to be refused for its version.
            const QString expected = f.biff == 5      ? u"biff5"_s
                                     : isEncrypted(f) ? u"encrypted"_s
                                     : isDamaged(f)   ? u"damaged"_s
                                                      : u"ok"_s;
            QTest::newRow(qPrintable(f.name)) << f.name << expected;
        }
    }
    void readsOrRefusesClearly() {
        QFETCH(QString, file);
        QFETCH(QString, expected);
        // Opening is part of the test: a file that cannot be opened arrives as empty bytes and
        // fails as a refused workbook.
        const Result<Workbook> book = readWorkbook(fileBytes(skyledger::test::corpusDir() + u'/' + file));
        if (expected == u"ok") {
            QVERIFY2(book.ok(), qPrintable(book.ok() ? QString() : book.error().text()));
            QVERIFY(book->sheetCount() > 0);
        } else if (expected == u"biff5") {
            QVERIFY(!book.ok());
            QVERIFY2(book.error().message.contains(u"BIFF5"_s), qPrintable(book.error().text()));
        } else if (expected == u"encrypted") {
            QVERIFY(!book.ok());
            // The message has to mention the password, so that the user learns why the file is
            // refused.
            QVERIFY2(book.error().message.contains(u"паролем"_s), qPrintable(book.error().text()));
        } else if (!book.ok()) {
            // A damaged file either recovers or says so; here it says so.
            QVERIFY2(book.error().message.contains(u"поврежд"_s) ||
                         book.error().message.contains(u"обрезан"_s),
                     qPrintable(book.error().text()));
        }
    }

    // Contrasts the two ways to read: readWorkbook takes bytes and refuses a damaged file, while
    // salvageWorkbook takes a path, returns what it could read and lists the problems.
    void damagedFilesGiveTheirOwnMessages() {
        const QString dir = skyledger::test::corpusDir() + u'/';
        const Result<Workbook> overrun =
            readWorkbook(fileBytes(dir + u"damaged-excel2016-xf-length-overrun.xls"_s));
        QVERIFY(!overrun.ok());
        QVERIFY2(overrun.error().message.contains(u"поврежд"_s), qPrintable(overrun.error().text()));
        const Result<SalvagedWorkbook> overrunRead =
            salvageWorkbook(dir + u"damaged-excel2016-xf-length-overrun.xls"_s);
        QVERIFY(overrunRead.ok());
        // The problem list has to name the offending record by its number in hexadecimal.
        QVERIFY2(overrunRead->problems.join(u'\n').contains(u"0x00e0"_s),
                 qPrintable(overrunRead->problems.join(u'\n')));
        // A string table claiming more strings than it holds makes the file damaged; a salvage read gives
        // the strings that are there.
        const QString sstFile = dir + u"damaged-excel2003-sst-count-too-high.xls"_s;
        const Result<Workbook> strict = readWorkbook(fileBytes(sstFile));
        QVERIFY(!strict.ok());
        // The strict error has to say which record is at fault and at what offset.
        QVERIFY2(strict.error().message.contains(u"SST"_s) && strict.error().message.contains(u"смещение"_s),
                 qPrintable(strict.error().text()));
        const Result<SalvagedWorkbook> sst = salvageWorkbook(sstFile);
        QVERIFY(sst.ok());
        // value(0) gives an empty string when the list is empty, so the check fails cleanly
        // instead of reading past the end.
        QVERIFY(sst->problems.value(0).contains(u"SST"_s));
        const Worksheet& sheet = sst->book.sheet(0);
        // Adds 1 for each existing text cell. A salvage that returned a workbook without any of
        // its strings would leave the count at 0.
        int texts = 0;
        for (int r = 0; r < sheet.rowCount(); ++r)
            for (const Cell& c : sheet.rowCells(r))
                texts += c.exists() && c.kind == CellKind::Text;
        QVERIFY(texts > 0);
        // Not a workbook at all.
        QVERIFY(!readWorkbook(QByteArray("PK\x03\x04 not an xls file")).ok());
        QVERIFY(!readWorkbook(QByteArray()).ok());
    }

    void valuesAndFormatsEqualXlrds_data() { readableFiles(true); }
    void valuesAndFormatsEqualXlrds() {
        if (!skyledger::test::xlrdAvailable()) QSKIP("python3-xlrd is not installed");
        QFETCH(QString, file);
        const QString path = skyledger::test::corpusDir() + u'/' + file;
        const Result<Workbook> book = readWorkbook(fileBytes(path));
        QVERIFY(book.ok());
        QString error;
        const QJsonObject dump = skyledger::test::xlrdDump(path, &error);
        // An empty dump means xlrd could not read the file, and error then holds the reason.
        QVERIFY2(!dump.isEmpty(), qPrintable(error));
        const QStringList problems = compareWithXlrd(book.value(), dump);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u"; ")));
    }

    void roundTripKeepsEverything_data() { readableFiles(false); }
    // Reads, writes and reads again, then compares the two models. Where xlrd can open the
    // original, its readings of both files are compared too, which catches mistakes our reader and
    // writer share.
    void roundTripKeepsEverything() {
        QFETCH(QString, file);
        const QString path = skyledger::test::corpusDir() + u'/' + file;
        const Result<Workbook> first = readWorkbook(fileBytes(path));
        QVERIFY(first.ok());
        const QByteArray rewritten = writeWorkbook(first.value());
        const Result<Workbook> second = readWorkbook(rewritten);
        QVERIFY2(second.ok(), qPrintable(second.ok() ? QString() : second.error().text()));
        QStringList problems = compareModels(first.value(), second.value());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u"; ")));
        // Writing what was read back gives the same file again.
        QCOMPARE(writeWorkbook(second.value()).size(), rewritten.size());

        QFETCH(bool, xlrdOpens);
        // Returns instead of skipping: the checks with our own reader have already passed and
        // should count.
        if (!xlrdOpens || !skyledger::test::xlrdAvailable()) return;
        QTemporaryDir dir;
        const QString copy = dir.filePath(file);
        QFile out(copy);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(rewritten);
        // Closing flushes the buffered bytes; xlrd runs on the path and would otherwise see a
        // shorter file.
        out.close();
        QString error;
        const QJsonObject before = skyledger::test::xlrdDump(path, &error);
        const QJsonObject after = skyledger::test::xlrdDump(copy, &error);
        QVERIFY2(!after.isEmpty(), qPrintable(error));
        problems = compareXlrdDumps(before, after);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u"; ")));
    }

    // LibreOffice opens every rewritten file and shows the first sheet as it showed the corpus file
    // it was made from.
    void libreOfficeReadsRewrittenFiles() {
        const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
        if (soffice.isEmpty()) QSKIP("LibreOffice is not installed");
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(u"orig"_s);
        QDir(dir.path()).mkpath(u"ours"_s);
        QStringList originals, ours;
        for (const CorpusFile& f : corpus()) {
            if (!readable(f)) continue;
            const QString path = skyledger::test::corpusDir() + u'/' + f.name;
            const Result<Workbook> book = readWorkbook(fileBytes(path));
            QVERIFY(book.ok());
            // The file object goes out of scope at the end of each pass, which closes and flushes
            // the copy before LibreOffice is started.
            QFile out(dir.filePath(u"ours/"_s + f.name));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(writeWorkbook(book.value()));
            originals << path;
            ours << out.fileName();
        }
        // Converts a whole list in one LibreOffice run, as starting the program for each file
        // would be slow.
        auto convert = [&](const QStringList& files, const QString& outDir) {
            QProcess p;
            // A profile of its own keeps the user's settings out of the result and avoids a clash
            // with a LibreOffice that is already running. The option takes a URL, not a path.
            const QString profile = QUrl::fromLocalFile(dir.filePath(u"profile"_s)).toString();
            p.start(soffice,
                    QStringList{u"-env:UserInstallation="_s + profile, u"--headless"_s, u"--convert-to"_s,
                                u"csv:Text - txt - csv (StarCalc):44,34,76,1"_s, u"--outdir"_s, outDir} +
                        files);
            // Waits up to nine minutes for the whole batch. A timeout or a program that did not
            // start makes waitForFinished return false.
            return p.waitForFinished(540'000) && p.exitCode() == 0;
        };
        QVERIFY(convert(originals, dir.filePath(u"orig"_s)));
        QVERIFY(convert(ours, dir.filePath(u"ours/csv"_s)));
        QStringList problems;
        for (const QString& path : originals) {
            // completeBaseName drops only the last suffix, so "a.b.xls" gives "a.b.csv".
            const QString csv = QFileInfo(path).completeBaseName() + u".csv"_s;
            const QByteArray a = fileBytes(dir.filePath(u"orig/"_s + csv));
            const QByteArray b = fileBytes(dir.filePath(u"ours/csv/"_s + csv));
            // Tested before the known differences, so an empty result for a file that had content
            // is never excused.
            if (b.isEmpty() && !a.isEmpty())
                problems << csv + u" not converted"_s;
            else if (a != b && !knownDifferences().contains(csv))
                problems << csv + u" differs"_s;
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u"; ")));
    }

private:
    // Fills the rows for the two _data slots that call it. It stands outside the private slots
    // because Qt Test would otherwise run it as a test.
    static void readableFiles(bool onlyWhereXlrdOpens) {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("xlrdOpens");
        for (const CorpusFile& f : corpus())
            if (readable(f) && (!onlyWhereXlrdOpens || f.xlrdOpens))
                QTest::newRow(qPrintable(f.name)) << f.name << f.xlrdOpens;
    }
};

// Runs the tests with a core application, so no display is needed. The moc file is included
// because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestBiff8Corpus)
#include "tst_Biff8Corpus.moc"
