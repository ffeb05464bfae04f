/*
 * Converts between address text and cell coordinates in A1 and R1C1 notation. A table of texts is
 * parsed and compared with the expected corners, then ranges and cells are written back as text.
 * Text counts rows and columns from one while the code counts from zero, so $M$9 is row 8, column
 * 12.
 */
#include "workbook/model/CellAddress.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace skyledger::xls;

class TestWorkbookAddress : public QObject {
    Q_OBJECT

private slots:
    void parsesRanges_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("r1");
        QTest::addColumn<int>("c1");
        QTest::addColumn<int>("r2");
        QTest::addColumn<int>("c2");
        QTest::newRow("cell") << u"A1"_s << true << 0 << 0 << 0 << 0;
        QTest::newRow("absolute cell") << u"$M$9"_s << true << 8 << 12 << 8 << 12;
        QTest::newRow("block") << u"G1:J1"_s << true << 0 << 6 << 0 << 9;
        QTest::newRow("absolute block") << u"$A$1:$U$17"_s << true << 0 << 0 << 16 << 20;
        // The corners may be typed in either order: J5:G1 must equal the range from row 0, column
        // 6 to row 4, column 9.
        QTest::newRow("reversed corners") << u"J5:G1"_s << true << 0 << 6 << 4 << 9;
        QTest::newRow("column") << u"A:A"_s << true << 0 << 0 << kMaxRows - 1 << 0;
        QTest::newRow("columns") << u"B:D"_s << true << 0 << 1 << kMaxRows - 1 << 3;
        QTest::newRow("rows") << u"7:8"_s << true << 6 << 0 << 7 << kMaxColumns - 1;
        // A bare number stands for a whole row, whereas a bare letter is refused further down.
        QTest::newRow("single row") << u"12"_s << true << 11 << 0 << 11 << kMaxColumns - 1;
        // Letters count in base 26 from A = 1, so IV is 9 * 26 + 22 = 256, index 255.
        QTest::newRow("last cell") << u"IV65536"_s << true << 65535 << 255 << 65535 << 255;
        QTest::newRow("lower case") << u"m7"_s << true << 6 << 12 << 6 << 12;
        QTest::newRow("row 0") << u"A0"_s << false << 0 << 0 << 0 << 0;
        QTest::newRow("beyond rows") << u"A65537"_s << false << 0 << 0 << 0 << 0;
        QTest::newRow("beyond columns") << u"IW1"_s << false << 0 << 0 << 0 << 0;
        QTest::newRow("column alone") << u"A"_s << false << 0 << 0 << 0 << 0;
        QTest::newRow("mixed column and cell") << u"A:B7"_s << false << 0 << 0 << 0 << 0;
        QTest::newRow("dangling dollar") << u"A$"_s << false << 0 << 0 << 0 << 0;
        QTest::newRow("double dollar") << u"$$7"_s << false << 0 << 0 << 0 << 0;
        // The letter looks like the Latin M, whose m7 is accepted above, but has another code
        // point.
        QTest::newRow("cyrillic letter") << u"М7"_s << false << 0 << 0 << 0 << 0;
        QTest::newRow("empty") << QString() << false << 0 << 0 << 0 << 0;
    }
    void parsesRanges() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const auto range = parseRangeA1(text);
        QCOMPARE(range.has_value(), valid);
        // Rejected texts leave the optional empty, so it must not be dereferenced; their zero
        // coordinates are filler.
        if (!valid) return;
        QFETCH(int, r1);
        QFETCH(int, c1);
        QFETCH(int, r2);
        QFETCH(int, c2);
        QCOMPARE(*range, CellRange(r1, c1, r2, c2));
    }

    void writesAddresses() {
        QCOMPARE(cellAddress(8, 12, true), u"$M$9"_s);
        QCOMPARE(cellAddress(0, 26), u"AA1"_s);
        QCOMPARE(columnLetters(255), u"IV"_s);
        QCOMPARE(rangeAddress(a1(u"G1:J1")), u"G1:J1"_s);
        QCOMPARE(rangeAddress(a1(u"7:8")), u"7:8"_s);
        QCOMPARE(rangeAddress(a1(u"A:A"), true), u"$A:$A"_s);
        QCOMPARE(rangeAddress(a1(u"A1:U17"), true), u"$A$1:$U$17"_s);
    }

    void readsR1C1() {
        const auto up6 = parseCellR1C1(u"R[-6]C");
        QVERIFY(up6);
        // The offset applies to the base cell: 16 - 6 = 10, and a bare C keeps column 5.
        QCOMPARE(up6->resolve({16, 5}), (CellRef{10, 5}));
        const auto absolute = parseCellR1C1(u"R7C13");
        QVERIFY(absolute);
        QCOMPARE(absolute->resolve({0, 0}), (CellRef{6, 12}));
        QVERIFY(!parseCellR1C1(u"R[-6"));
        QVERIFY(!parseCellR1C1(u"C1"));
        // With both flags false the text is relative to the second cell, 10 - 16 = -6, and a zero
        // offset is written without a number.
        QCOMPARE(cellAddressR1C1({10, 5}, {16, 5}, false, false), u"R[-6]C"_s);
        QCOMPARE(cellAddressR1C1({6, 12}, {16, 5}, true, true), u"R7C13"_s);
    }
};

QTEST_GUILESS_MAIN(TestWorkbookAddress)
#include "tst_WorkbookAddress.moc"
