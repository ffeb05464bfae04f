/*
 * Checks the workbook writer and the file saving built on it. A sample workbook with known
 * contents is written once per test and then read back by our reader, by xlrd or by LibreOffice,
 * with each expected number spelt out in the terms of the program that reads it. Two tests patch
 * bytes in a written file to see damage refused, and a device that runs full checks how write
 * errors are passed on. The remaining tests save over a real file in a temporary folder and check
 * both the status and what is left on the disk.
 */
#include "support/GeneratedLogbook.h"
#include "support/IndependentReaders.h"
#include "support/LogbookFixture.h"
#include "workbook/biff/BiffBytes.h"
#include "workbook/biff/XlsAnchors.h"
#include "workbook/biff/XlsReader.h"
#include "workbook/biff/XlsSave.h"
#include "workbook/biff/XlsWriter.h"
#include "workbook/edit/CellEditing.h"
#include "workbook/edit/SheetFormatting.h"
#include "workbook/formula/ConditionalFormatting.h"
#include "workbook/formula/PrintArea.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;
using namespace skyledger::xls;
using skyledger::Result;
using skyledger::Status;

namespace {

// A device that accepts `limit` bytes and then fails, as a full disk does.
class FailingDevice : public QIODevice {
public:
    // Opens itself, so that the writer gets a device that is ready for writing.
    explicit FailingDevice(qint64 limit) : limit_(limit) { open(QIODevice::WriteOnly); }

protected:
    // QIODevice requires this method; the device is only written to, so every read fails.
    qint64 readData(char*, qint64) override { return -1; }
    // Takes what still fits and reports a short write, as a disk does. With a limit of 100, a
    // first write of 512 bytes returns 100 and the next one returns -1 with the error text.
    qint64 writeData(const char*, qint64 size) override {
        if (written_ >= limit_) {
            setErrorString(u"No space left on device"_s);
            return -1;
        }
        // Never more than the room left, so written_ stops exactly at limit_ and the difference
        // cannot become negative.
        const qint64 n = std::min(size, limit_ - written_);
        written_ += n;
        return n;
    }

private:
    qint64 limit_;
    qint64 written_ = 0;
};

// Built once, before main runs. Each piece carries its own number, so a piece lost or repeated
// where the string is split changes the text and is noticed.
const QString kLongText = [] {
    QString text;
    for (int i = 0; i < 1500; ++i)
        text += u"Полёт %1; "_s.arg(i);
    return text; // about 15,000 characters: crosses two CONTINUE boundaries of the string table
}();

// A workbook with every kind of content the logbook uses, in a known place.
Workbook sampleWorkbook() {
    // The tests below rely on these exact cells and values, so a change here has to be followed in
    // the expectations of each reader.
    Workbook book;
    // The reference stays in use after the second addSheet, so this function needs addSheet to
    // leave references to earlier sheets valid.
    Worksheet& sheet = book.addSheet(u"Лист1"_s);
    book.addSheet(u"Итоги"_s);
    // A date serial shown through the format "d" as the day alone: LibreOffice prints it as 24.
    sheet.setNumber(0, 0, 38254);
    setNumberFormat(sheet, CellRange(0, 0), u"d"_s);
    // An hour and a half as a fraction of a day, 0.0625, which the format [h]:mm shows as 1:30.
    sheet.setNumber(0, 1, 1.5 / 24);
    setNumberFormat(sheet, CellRange(0, 1), u"[h]:mm"_s);
    // Has one decimal more than its format shows: the stored value must stay 2.25 while the
    // displayed one is 2.3.
    sheet.setNumber(0, 2, 2.25);
    setNumberFormat(sheet, CellRange(0, 2), u"0.0"_s);
    sheet.setText(0, 3, u"Л-39"_s);
    setNumberFormat(sheet, CellRange(0, 3), u"@"_s);
    sheet.setNumber(0, 4, 0.1); // not an RK number
    sheet.setNumber(0, 5, -123456789.0);
    sheet.setText(1, 0, u"Номер упражнения и краткое содержание задания"_s);
    sheet.setText(1, 1, kLongText);
    // An empty string is still a text cell. xlrd has to report it as text with the value "", not
    // as a blank.
    sheet.setText(1, 2, QString());
    sheet.setBoolean(2, 0, true);
    sheet.setBoolean(2, 1, false);
    sheet.setError(2, 2, ErrorCode::DivZero);
    sheet.setError(2, 3, ErrorCode::NA);
    // Row index 3 is row 4 on the sheet. SUM(A4:C4) gives 1 + 2 + 3.5 = 6.5, and SUM(A4,C4) gives
    // 1 + 3.5 = 4.5, so the two formulas cover a range and a list of arguments.
    sheet.setNumber(3, 0, 1);
    sheet.setNumber(3, 1, 2);
    sheet.setNumber(3, 2, 3.5);
    // This helper returns a workbook, and QVERIFY returns without a value, so it cannot be used
    // here; a failed setup ends the program.
    if (!setFormulaText(sheet, 3, 3, u"=SUM(A4:C4)"_s).ok()) qFatal("formula");
    if (!setFormulaText(sheet, 3, 4, u"=SUM(A4,C4)"_s).ok()) qFatal("formula");

    setFont(sheet, CellRange(1, 0), FontChange{.name = u"Arial Cyr"_s, .points = 8, .bold = true});
    setFont(sheet, CellRange(2, 0), FontChange{.italic = true, .underline = Underline::Single});
    setFont(sheet, CellRange(2, 1), FontChange{.points = 14, .colorIndex = 10, .strike = true});
    setHorizontalAlignment(sheet, CellRange(1, 0), HAlign::Center);
    setVerticalAlignment(sheet, CellRange(1, 0), VAlign::Center);
    setWrap(sheet, CellRange(1, 0), true);
    setRotation(sheet, CellRange(1, 0), 90);
    setHorizontalAlignment(sheet, CellRange(0, 0), HAlign::Right);
    setBorder(sheet, CellRange(5, 0, 5, 3), BorderEdge::Bottom, BorderStyle::Thick);
    setBorder(sheet, CellRange(6, 12), BorderEdge::Bottom, BorderStyle::Medium);
    // This cell becomes the lower, covered half of the merge A7:A8 below; its border has to reach
    // the file all the same.
    setBorder(sheet, CellRange(7, 0), BorderEdge::Left, BorderStyle::Thin);
    merge(sheet, CellRange(6, 0, 7, 0));
    merge(sheet, a1(u"G1:J1"));
    setColumnWidth(sheet, 0, 0, 2.29);
    setColumnWidth(sheet, 4, 4, 22.29);
    setRowHeight(sheet, 0, 0, 19.5);
    setRowHeight(sheet, 2, 2, 21);
    // Cell M7: the six rows above it and the twelve columns to its left stay in view.
    freezePanes(sheet, CellRef{6, 12});
    select(sheet, CellRange::wholeRows(0, 6), CellRef{6, 12});
    // Shows a value equal to 0 in white. The base cell D4 is the top left corner of the range the
    // rule is added to.
    const Result<ConditionalRule> rule =
        cellValueRule(ConditionOperator::Equal, u"0", CellRef{3, 3}, kWhiteColor, std::nullopt);
    if (!rule.ok()) qFatal("rule");
    addConditionalFormat(sheet, a1(u"D4:E10"), rule.value());
    // Takes the workbook and a sheet index because the print area is kept among the workbook's
    // names; xlrd later finds it there as Print_Area.
    setPrintArea(book, 0, a1(u"A1:U17"));
    book.activeSheet = 0;
    return book;
}

// A failed save only prints a warning, and the path is returned either way; the test then fails
// when it tries to read the file.
QString writeToTemp(const QTemporaryDir& dir, const Workbook& book, const QString& name = u"book.xls"_s) {
    const QString path = dir.filePath(name);
    const Status saved = saveWorkbook(book, path);
    if (!saved.ok()) qWarning() << saved.error().text();
    return path;
}

// Searches the list of cells from the start. A position that is not listed gives an empty object.
QJsonObject cellOf(const QJsonObject& sheet, int row, int col) {
    for (const QJsonValue& c : sheet[u"cells"_s].toArray())
        if (c[u"row"_s].toInt() == row && c[u"col"_s].toInt() == col) return c.toObject();
    return {};
}

} // namespace

// The writer checked by readers we did not write, our own reader, and the safe save.
class TestBiff8Writer : public QObject {
    Q_OBJECT

private slots:
    // A big workbook of two sheets reads the same whether the caller keeps a copy of its bytes or
    // hands them over, and the caller's copy is never touched.
    void handedOverBytesReadTheSame() {
        // The sizes are chosen to give a file above 3 MB, which the check below confirms, so that
        // a smaller generated logbook cannot quietly weaken the test.
        Workbook book = skyledger::test::generatedLogbook(2500);
        Worksheet& numbers = book.addSheet(u"Числа"_s);
        for (int r = 0; r < 9000; ++r)
            for (int c = 0; c < 12; ++c)
                numbers.setNumber(r, c, r / 3.0 + c); // a NUMBER record each, not a packed RK
        const QByteArray bytes = writeWorkbook(book);
        QVERIFY(bytes.size() > 3 * 1024 * 1024);

        // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the caller's own copy is the point.
        const QByteArray kept = bytes;
        // kept shares its buffer with bytes, so the reader is working on data that somebody else
        // still holds.
        const Result<Workbook> fromKept = readWorkbook(kept);
        QVERIFY(fromKept.ok());
        QVERIFY(kept == QByteArray(bytes.constData(), bytes.size()));
        // Building from pointer and size makes a deep copy, and the temporary is its only owner.
        // This is the case where the bytes are handed over.
        const Result<Workbook> handedOver = readWorkbook(QByteArray(bytes.constData(), bytes.size()));
        QVERIFY(handedOver.ok());
        // The last row and column of the second sheet: 8999 / 3 + 11, about 3010.67. A reading cut
        // short would not reach it.
        QCOMPARE(handedOver->sheet(u"Числа"_s)->value(8999, 11).number, 8999 / 3.0 + 11);
        QVERIFY(writeWorkbook(handedOver.value()) == writeWorkbook(fromKept.value()));
        QVERIFY(writeWorkbook(handedOver.value()) == bytes);
    }

    // A big file read from the disk reads the same as its bytes in memory.
    void aFileReadsAsItsBytes() {
        const QByteArray bytes = writeWorkbook(skyledger::test::generatedLogbook(1500));
        QTemporaryDir dir;
        const QString path = dir.filePath(u"Skyledger.xls"_s);
        QFile file(path);
        // Comparing the count catches a partial write, which would otherwise look like a reading
        // error further down.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();

        // Not const, so that its bytes can be moved into the reader below. After the move they are
        // not used again.
        Result<QByteArray> read = readWorkbookFile(path);
        QVERIFY(read.ok());
        QVERIFY(read.value() == bytes);
        const Result<Workbook> whole = readWorkbook(std::move(read.value()));
        QVERIFY(whole.ok());
        QVERIFY(writeWorkbook(whole.value()) == bytes);
    }

    // Checks the file in xlrd's own units: heights in twentieths of a point, merged areas with
    // exclusive ends, and alignments and line styles as the numbers the file stores.
    void xlrdReadsWhatWasSet() {
        if (!skyledger::test::xlrdAvailable()) QSKIP("python3-xlrd is not installed");
        QTemporaryDir dir;
        const QString path = writeToTemp(dir, sampleWorkbook());
        QString error;
        const QJsonObject dump = skyledger::test::xlrdDump(path, &error);
        QVERIFY2(!dump.isEmpty(), qPrintable(error));
        // Without formatting information xlrd gives no fonts, borders or merges, and the checks
        // below would fail for a misleading reason.
        QVERIFY(dump[u"formatting_info"_s].toBool());
        const QJsonArray sheets = dump[u"sheets"_s].toArray();
        QCOMPARE(sheets.size(), 2);
        const QJsonObject sheet = sheets[0].toObject();
        QCOMPARE(sheet[u"name"_s].toString(), u"Лист1"_s);
        QCOMPARE(sheets[1][u"name"_s].toString(), u"Итоги"_s);
        const QJsonArray xfs = dump[u"xfs"_s].toArray();
        // Follows a cell's format index into the list of formats. A cell that is not in the dump
        // resolves to index 0 instead of failing, so use it only for cells known to be there.
        auto xf = [&](int row, int col) {
            return xfs.at(cellOf(sheet, row, col)[u"xf"_s].toInt()).toObject();
        };

        struct Expect {
            int row, col;
            const char* ctype;
            QJsonValue value;
            // Left empty where the number format is not part of the check, as for booleans and
            // errors.
            QString format;
        };
        // xlrd tells dates from numbers by the format alone, so "d" and "[h]:mm" give "xldate"
        // while "0.0" gives "number". Booleans are expected as 1 and 0 and errors as their codes.
        const Expect expected[] = {
            {0, 0, "xldate", 38254, u"d"_s},
            {0, 1, "xldate", 1.5 / 24, u"[h]:mm"_s},
            {0, 2, "number", 2.25, u"0.0"_s},
            {0, 3, "text", u"Л-39"_s, u"@"_s},
            {0, 4, "number", 0.1, u"General"_s},
            {0, 5, "number", -123456789.0, u"General"_s},
            {1, 1, "text", kLongText, u"General"_s},
            {1, 2, "text", u""_s, u"General"_s},
            {2, 0, "bool", 1, {}},
            {2, 1, "bool", 0, {}},
            {2, 2, "error", 0x07, {}},
            {2, 3, "error", 0x2A, {}},
            {3, 3, "number", 6.5, u"General"_s},
            {3, 4, "number", 4.5, u"General"_s},
        };
        for (const Expect& e : expected) {
            const QJsonObject c = cellOf(sheet, e.row, e.col);
            const QString where = cellAddress(e.row, e.col);
            // A cell that was not written is reported by its address before its fields are
            // compared.
            QVERIFY2(!c.isEmpty(), qPrintable(where));
            QCOMPARE(c[u"ctype"_s].toString(), QString::fromLatin1(e.ctype));
            QCOMPARE(c[u"value"_s], e.value);
            if (!e.format.isEmpty()) QCOMPARE(c[u"number_format"_s].toString(), e.format);
        }

        const QJsonObject header = xf(1, 0);
        QCOMPARE(header[u"font"_s][u"name"_s].toString(), u"Arial Cyr"_s);
        // 8 points times 20 gives 160; the 14 points further down give 280 in the same way.
        QCOMPARE(header[u"font"_s][u"height"_s].toInt(), 160);
        // Bold is weight 700, normal is 400. Cell B1, whose font was never changed, is checked for
        // 400 below.
        QCOMPARE(header[u"font"_s][u"weight"_s].toInt(), 700);
        // Horizontal alignment 2 is centred and 3 is right; vertical alignment 1 is centred.
        QCOMPARE(header[u"alignment"_s][u"hor_align"_s].toInt(), 2);
        QCOMPARE(header[u"alignment"_s][u"vert_align"_s].toInt(), 1);
        QCOMPARE(header[u"alignment"_s][u"rotation"_s].toInt(), 90);
        QVERIFY(header[u"alignment"_s][u"text_wrapped"_s].toBool());
        QCOMPARE(xf(0, 0)[u"alignment"_s][u"hor_align"_s].toInt(), 3);
        QVERIFY(xf(2, 0)[u"font"_s][u"italic"_s].toBool());
        QCOMPARE(xf(2, 0)[u"font"_s][u"underline_type"_s].toInt(), 1);
        QCOMPARE(xf(2, 1)[u"font"_s][u"height"_s].toInt(), 280);
        QCOMPARE(xf(2, 1)[u"font"_s][u"colour_index"_s].toInt(), 10);
        QVERIFY(xf(2, 1)[u"font"_s][u"struck_out"_s].toBool());
        QCOMPARE(xf(0, 1)[u"font"_s][u"weight"_s].toInt(), 400);

        auto borders = [&](int row, int col) { return xf(row, col)[u"borders"_s].toObject(); };
        // Line style 5 is thick, 2 is medium and 1 is thin. Both ends of the range A6:D6 are
        // checked, to show that the border was set on each cell and not just the first.
        QCOMPARE(borders(5, 0)[u"bottom"_s][u"line_style"_s].toInt(), 5);
        QCOMPARE(borders(5, 3)[u"bottom"_s][u"line_style"_s].toInt(), 5);
        QCOMPARE(borders(6, 12)[u"bottom"_s][u"line_style"_s].toInt(), 2);
        QCOMPARE(borders(7, 0)[u"left"_s][u"line_style"_s].toInt(), 1);

        // xlrd gives first row, end row, first column, end column, with the ends exclusive. A7:A8
        // is therefore 6,8,0,1 and G1:J1 is 0,1,6,10. A set makes the order irrelevant.
        QSet<QString> merges;
        for (const QJsonValue& m : sheet[u"merged_cells"_s].toArray())
            merges.insert(
                u"%1,%2,%3,%4"_s.arg(m[0].toInt()).arg(m[1].toInt()).arg(m[2].toInt()).arg(m[3].toInt()));
        QCOMPARE(merges, (QSet<QString>{u"6,8,0,1"_s, u"0,1,6,10"_s}));

        QHash<int, int> widths;
        for (const QJsonValue& c : sheet[u"columns"_s].toArray())
            widths.insert(c[u"col"_s].toInt(), c[u"width"_s].toInt());
        // Widths are stored in 1/256 of a character. 768 is three characters, more than 2.29
        // because the stored width includes the margins of the cell.
        QCOMPARE(widths.value(0), 768); // 2.29 characters
        QCOMPARE(widths.value(4), columnWidthToUnits(22.29));
        QHash<int, int> heights;
        for (const QJsonValue& r : sheet[u"rows"_s].toArray())
            heights.insert(r[u"row"_s].toInt(), r[u"height"_s].toInt());
        // 19.5 points times 20 is 390, and 21 points give 420.
        QCOMPARE(heights.value(0), 390);
        QCOMPARE(heights.value(2), 420);

        const QJsonObject panes = sheet[u"panes"_s].toObject();
        QVERIFY(panes[u"panes_are_frozen"_s].toBool());
        // The horizontal split counts the frozen rows and the vertical one the frozen columns.
        QCOMPARE(panes[u"horz_split_pos"_s].toInt(), 6);
        QCOMPARE(panes[u"vert_split_pos"_s].toInt(), 12);
        const QJsonArray selection = sheet[u"selection"_s].toArray();
        QVERIFY(!selection.isEmpty());
        QCOMPARE(selection[0][u"active_row"_s].toInt(), 6);
        QCOMPARE(selection[0][u"active_col"_s].toInt(), 12);

        // The name has to be marked as built in and to belong to the first sheet; an ordinary name
        // spelt Print_Area would not make a spreadsheet program use it.
        bool printArea = false;
        for (const QJsonValue& n : dump[u"names"_s].toArray())
            if (n[u"name"_s].toString() == u"Print_Area" && n[u"scope"_s].toInt() == 0) {
                printArea = true;
                QVERIFY(n[u"builtin"_s].toBool());
            }
        QVERIFY(printArea);
    }

    // Compares the model read back with the one written, so it covers what xlrd is not asked
    // about, such as conditional formats and formula text.
    void ourReaderReadsBackEverything() {
        const Workbook book = sampleWorkbook();
        const Result<Workbook> back = readWorkbook(writeWorkbook(book));
        QVERIFY(back.ok());
        const Worksheet& a = book.sheet(0);
        const Worksheet& b = back->sheet(0);
        // Eight rows and thirteen columns take in everything the sample sets, out to the border at
        // M7.
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 13; ++c) {
                QVERIFY2(a.value(r, c) == b.value(r, c), qPrintable(cellAddress(r, c)));
                QVERIFY2(a.format(r, c) == b.format(r, c), qPrintable(cellAddress(r, c)));
            }
        // The text is rebuilt from the tokens that were read, so this checks both the tokens and
        // their conversion to text.
        QCOMPARE(formulaText(b, 3, 3), u"=SUM(A4:C4)"_s);
        // The result is stored beside the formula; it has to survive for programs that show it
        // without calculating.
        QCOMPARE(b.formula(3, 3)->cached, CellValue::fromNumber(6.5));
        QCOMPARE(b.merges.areas(), a.merges.areas());
        QCOMPARE(b.columnWidthUnits(0), quint16(768));
        QCOMPARE(b.rowHeightPoints(0), 19.5);
        QVERIFY(b.panes.frozen);
        QCOMPARE(b.panes.freezeCell(), std::optional<CellRef>(CellRef{6, 12}));
        // Checked before the element is used: a failed QCOMPARE leaves the test, so the index
        // below cannot run past the end.
        QCOMPARE(b.conditionalFormats.size(), size_t(1));
        QCOMPARE(b.conditionalFormats[0].ranges, a.conditionalFormats[0].ranges);
        const ConditionalRule& rule = b.conditionalFormats[0].rules.at(0);
        QCOMPARE(rule.op, ConditionOperator::Equal);
        QCOMPARE(rule.formula1, a.conditionalFormats[0].rules[0].formula1);
        QCOMPARE(rule.fontColor, std::optional<quint16>(kWhiteColor));
        QCOMPARE(printArea(back.value(), 0), std::optional<CellRange>(a1(u"A1:U17")));
        QCOMPARE(back->sheet(1).name, u"Итоги"_s);
        // Writing what was read gives the same bytes: nothing drifts from save to save.
        QCOMPARE(writeWorkbook(back.value()), writeWorkbook(book));
    }

    // Merged areas are indexed when the sheet has been read: a file whose areas overlap is refused,
    // naming the first one that overlaps an earlier one, and a salvage read keeps every other area.
    void overlappingMergedAreasAreNamedAndLeftOut() {
        // The overlap is made by patching the finished file, so that the damage is met by the
        // reader rather than stopped while the workbook is built.
        Workbook book;
        Worksheet& sheet = book.addSheet(u"Лист1"_s);
        for (const char16_t* area : {u"A1:B1", u"D1:E1", u"A3:B4", u"G1:G9"})
            QVERIFY(sheet.merges.add(a1(area)));
        // Not const, because its bytes are changed in place below.
        QByteArray file = workbookFileBytes(book).value();
        // D1:E1 (rows 0-0, columns 3-4) becomes B1:E1, over A1:B1.
        const QByteArray d1e1("\x00\x00\x00\x00\x03\x00\x04\x00", 8);
        // The pattern has to occur exactly once, or the replacement could hit other bytes. The
        // replacement is just as long, so no record length or offset changes.
        QCOMPARE(file.count(d1e1), 1);
        file.replace(d1e1, QByteArray("\x00\x00\x00\x00\x01\x00\x04\x00", 8));

        // B1:E1 shares B1 with A1:B1. The error has to name the later area, the one that could not
        // be added.
        const Result<Workbook> strict = readWorkbook(file);
        QVERIFY(!strict.ok());
        QVERIFY2(strict.error().text().contains(u"B1:E1"_s) &&
                     strict.error().text().contains(u"перекрывает"_s),
                 qPrintable(strict.error().text()));

        // The salvage read takes a path, so the patched bytes go to a real file, closed first to
        // flush them.
        QTemporaryDir dir;
        const QString path = dir.filePath(u"overlap.xls"_s);
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(file) == file.size());
        out.close();
        const Result<SalvagedWorkbook> salvaged = salvageWorkbook(path);
        QVERIFY(salvaged.ok());
        QCOMPARE(salvaged->problems.size(), qsizetype(1));
        // G1:G9 comes after the bad area and A3:B4 before it in the file's list or after it alike
        // are kept: leaving one out must not end the reading of the rest.
        QCOMPARE(salvaged->book.sheet(0).merges.areas(),
                 (std::vector<CellRange>{a1(u"A1:B1"), a1(u"A3:B4"), a1(u"G1:G9")}));
    }

    // A record of the later versions' range (0x08xx) repeats its own number first. A cell record whose
    // number was damaged into that range is refused, not passed through unread with its value; a
    // sound record of the range still is.
    void aCellRecordDamagedIntoALaterVersionsNumberIsRefused() {
        Workbook book;
        Worksheet& sheet = book.addSheet(u"Лист1"_s);
        sheet.setNumber(3, 2, 400);
        // The record's data is its own number followed by 38 zero bytes, 40 bytes in all. The
        // writer fills sheetExt, so this has to be finished before the record is copied into the
        // sheet.
        QByteArray sheetExt;
        ByteWriter ext(sheetExt);
        ext.u16(0x0862);
        ext.zeros(38);
        sheet.records.push_back(RawRecord{0x0862, sheetExt, anchor::sheet::AfterWindow2});
        QByteArray file = workbookFileBytes(book).value();
        // Shows that the file reads with the sound record in it, so the refusal below can come
        // only from the changed byte.
        QVERIFY(readWorkbook(file).ok());

        // RK, 10 bytes, row 3, column 2: its number 0x027E becomes 0x087E.
        const QByteArray rk("\x7E\x02\x0A\x00\x03\x00\x02\x00", 8);
        // Makes sure the patch hits the one cell that was set and nothing else.
        QCOMPARE(file.count(rk), 1);
        // Numbers are stored low byte first, so the byte after the match is the high one: 02
        // becomes 08. The record's data still starts with row 3 and not with 0x087E, which gives
        // the damage away.
        file[file.indexOf(rk) + 1] = '\x08';
        const Result<Workbook> damaged = readWorkbook(file);
        QVERIFY(!damaged.ok());
        QVERIFY2(damaged.error().text().contains(u"0x087e"_s), qPrintable(damaged.error().text()));
    }

    // The CSV holds cells as they are displayed, so it tests the number formats and the calculated
    // results together with the values.
    void libreOfficeConvertsOurFile() {
        if (!skyledger::test::libreOfficeAvailable()) QSKIP("LibreOffice is not installed");
        QTemporaryDir dir;
        const QString path = writeToTemp(dir, sampleWorkbook());
        QTemporaryDir out;
        QString csvPath, error;
        QVERIFY2(skyledger::test::libreOfficeConvert(path, u"csv:Text - txt - csv (StarCalc):44,34,76,1"_s,
                                                     out.path(), &csvPath, &error),
                 qPrintable(error));
        QFile csv(csvPath);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(csv.readAll()).split(u'\n');
        // Guards the four lines indexed below.
        QVERIFY(lines.size() > 4);
        // 38254 shows as day 24, 0.0625 as 1:30 and 2.25 rounded as 2.3. Only the start is
        // compared, since the row goes on past the last value.
        QVERIFY2(lines[0].startsWith(u"24,1:30,2.3,\"Л-39\",0.1,-123456789"_s), qPrintable(lines[0]));
        QVERIFY2(lines[1].contains(u"\"Номер упражнения и краткое содержание задания\""_s),
                 qPrintable(lines[1]));
        QVERIFY2(lines[1].contains(kLongText.left(200)), "long text");
        // LibreOffice shows a boolean in a General cell as 1 or 0.
        QVERIFY2(lines[2].startsWith(u"TRUE,FALSE,\"#DIV/0!\",\"#N/A\""_s) ||
                     lines[2].startsWith(u"1,0,\"#DIV/0!\",\"#N/A\""_s),
                 qPrintable(lines[2]));
        // The last two values are the results of the formulas.
        QVERIFY2(lines[3].startsWith(u"1,2,3.5,6.5,4.5"_s), qPrintable(lines[3]));
    }

    void failingDeviceGivesAnError_data() {
        QTest::addColumn<qint64>("limit");
        // The three limits make the write fail at different stages. A compound file starts with a
        // 512-byte header, so 100 bytes end inside it and 5000 end beyond it.
        QTest::newRow("nothing written") << qint64(0);
        QTest::newRow("in the header") << qint64(100);
        QTest::newRow("in the streams") << qint64(5000);
    }
    void failingDeviceGivesAnError() {
        QFETCH(qint64, limit);
        FailingDevice device(limit);
        const Status status = writeWorkbook(sampleWorkbook(), device);
        QVERIFY(!status.ok());
        // The message tells the user that there is no room on the disk, while the detail keeps the
        // device's own words.
        QVERIFY(status.error().message.contains(u"нет места на диске"_s));
        QCOMPARE(status.error().detail, u"No space left on device"_s);
    }

    void saveRefusesWhileAnotherProgramHoldsTheFile_data() {
        // The names these programs give the lock file they put beside an open document.
        QTest::addColumn<QString>("lockName");
        QTest::newRow("LibreOffice") << u".~lock.Skyledger.xls#"_s;
        QTest::newRow("Excel") << u"~$Skyledger.xls"_s;
    }
    void saveRefusesWhileAnotherProgramHoldsTheFile() {
        QFETCH(QString, lockName);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"Skyledger.xls"_s);
        // The first save has to happen before the lock file exists, or it would be refused as
        // well.
        QVERIFY(saveWorkbook(sampleWorkbook(), path).ok());
        const QByteArray before = [&] {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        // The lock file is left empty: its presence under that name is what has to stop the save.
        QFile lock(dir.filePath(lockName));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.close();
        Workbook changed = sampleWorkbook();
        // Row index 20 lies below everything in the sample, so the new text shows which version of
        // the file is on the disk.
        changed.sheet(0).setText(20, 0, u"новая запись"_s);
        const Status status = saveWorkbook(changed, path);
        QVERIFY(!status.ok());
        QVERIFY2(status.error().message.contains(u"открыта в другой программе"_s),
                 qPrintable(status.error().text()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The refused save has to leave the old file the same to the byte.
        QCOMPARE(f.readAll(), before);
    }

    void saveReplacesTheFileWhole() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"Skyledger.xls"_s);
        QVERIFY(saveWorkbook(sampleWorkbook(), path).ok());
        Workbook changed = sampleWorkbook();
        changed.sheet(0).setText(20, 0, u"новая запись"_s);
        QVERIFY(saveWorkbook(changed, path).ok());
        const Result<Workbook> back = loadWorkbook(path);
        QVERIFY(back.ok());
        QCOMPARE(back->sheet(0).value(20, 0), CellValue::fromText(u"новая запись"_s));
        // Hidden files are listed too, since a temporary file left behind may have a name that
        // starts with a dot.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1); // no temporary left
    }

    // A folder that may not be written to (on Windows, where a folder's rights are its access list,
    // a logbook with the read-only attribute, which binds every user).
    void saveIntoUnwritableFolderKeepsTheOldFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"Skyledger.xls"_s);
        QVERIFY(saveWorkbook(sampleWorkbook(), path).ok());
#ifdef Q_OS_WIN
        const QString locked = path;
        const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ReadUser;
        const auto writable = readOnly | QFileDevice::WriteOwner | QFileDevice::WriteUser;
#else
        // The superuser may write in spite of the permissions, so the save would succeed and the
        // test would prove nothing.
        if (geteuid() == 0) QSKIP("folder permissions do not bind the superuser");
        const QString locked = dir.path();
        // The execute right is needed to reach files inside a folder, so the old logbook stays
        // readable while new files cannot be created.
        const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
        const auto writable = readOnly | QFileDevice::WriteOwner;
#endif
        QVERIFY(QFile::setPermissions(locked, readOnly));
        Workbook changed = sampleWorkbook();
        changed.sheet(0).setText(20, 0, u"новая запись"_s);
        const Status status = saveWorkbook(changed, path);
        // The rights come back before any check on the status: a failing check leaves the test at
        // once, and the temporary folder could not then be removed.
        QVERIFY(QFile::setPermissions(locked, writable));
        QVERIFY(!status.ok());
        QVERIFY(status.error().message.contains(u"Не удаётся сохранить"_s));
        const Result<Workbook> back = loadWorkbook(path);
        QVERIFY(back.ok());
        // The old logbook is still there and has nothing in the row the refused save would have
        // filled.
        QVERIFY(back->sheet(0).value(20, 0).isEmpty());
    }

    // Another program holds the logbook open, letting others read it only, as a spreadsheet program
    // does: Windows lets no one replace the file then, and the save says why and leaves it; other
    // systems replace it all the same.
    void saveOverAFileHeldOpenByAnotherProgram() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"Skyledger.xls"_s);
        QVERIFY(saveWorkbook(sampleWorkbook(), path).ok());
        const QByteArray before = skyledger::test::fileBytes(path);
        Workbook changed = sampleWorkbook();
        changed.sheet(0).setText(20, 0, u"новая запись"_s);
#ifdef Q_OS_WIN
        // Shares the file for reading only. Without shared writing or deleting, Windows refuses to
        // replace it while the handle is open.
        const HANDLE held =
            CreateFileW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(path).utf16()), GENERIC_READ,
                        FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        QVERIFY(held != INVALID_HANDLE_VALUE);
        const Status status = saveWorkbook(changed, path);
        // Closed before the checks, so that a failing one does not leave the file held and the
        // temporary folder impossible to delete.
        CloseHandle(held);
        QVERIFY(!status.ok());
        QVERIFY2(status.error().message.contains(u"открыт в другой программе"_s) &&
                     status.error().message.contains(u"Ничего не записано"_s),
                 qPrintable(status.error().text()));
        QCOMPARE(skyledger::test::fileBytes(path), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1); // no temporary left
#else
        QFile held(path);
        QVERIFY(held.open(QIODevice::ReadOnly));
        QVERIFY(saveWorkbook(changed, path).ok());
        // Nothing was read from held before the save. It still gives the old bytes because the
        // save puts a new file under the name instead of writing into the open one.
        QCOMPARE(held.readAll(), before); // the other program still reads the file it opened
        QVERIFY(skyledger::test::fileBytes(path) != before);
#endif
    }

    // A logbook deep in folders with long Cyrillic names: its path is longer than the 260
    // characters Windows' calls take unless told otherwise.
    void saveIntoAFolderWithALongPath() {
        QTemporaryDir dir;
        QString folder = dir.path();
        // Each level adds 56 characters, so five add 280. The length is spread over levels because
        // file systems limit a single name, often to 255 bytes, and a Cyrillic letter takes two in
        // UTF-8.
        for (int level = 0; level < 5; ++level)
            folder += u"/Лётная книжка пилота первого класса, эскадрилья номер "_s + QString::number(level);
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + u"/Skyledger.xls"_s;
        // Makes sure the path really is beyond the limit, with some margin, whatever the temporary
        // folder is called.
        QVERIFY(QDir::toNativeSeparators(path).size() > 300);
        // The first save creates the file and the second replaces it; both have to cope with the
        // long path.
        QVERIFY(saveWorkbook(sampleWorkbook(), path).ok());
        Workbook changed = sampleWorkbook();
        changed.sheet(0).setText(20, 0, u"новая запись"_s);
        const Status saved = saveWorkbook(changed, path);
        QVERIFY2(saved.ok(), qPrintable(saved.error().text()));
        const Result<Workbook> back = loadWorkbook(path);
        QVERIFY(back.ok());
        QCOMPARE(back->sheet(0).value(20, 0), CellValue::fromText(u"новая запись"_s));
    }

    // Saving does not create the folder; the error has to say that it cannot be written to.
    void saveIntoAMissingFolderIsRefused() {
        QTemporaryDir dir;
        const Status status =
            saveWorkbook(sampleWorkbook(), dir.filePath(u"нет такой папки/Skyledger.xls"_s));
        QVERIFY(!status.ok());
        QVERIFY2(status.error().message.contains(u"недоступна для записи"_s),
                 qPrintable(status.error().text()));
    }

    // A file that cannot be opened has to give an error of its own and not an empty workbook,
    // which a later save could put in place of a logbook.
    void loadingAMissingFileIsRefused() {
        const Result<Workbook> book = loadWorkbook(u"/nonexistent/Skyledger.xls"_s);
        QVERIFY(!book.ok());
        QVERIFY(book.error().message.contains(u"Не удаётся открыть"_s));
    }
};

QTEST_GUILESS_MAIN(TestBiff8Writer)
#include "tst_Biff8Writer.moc"
