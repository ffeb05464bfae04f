/*
 * Checks the number and date helpers against tables of inputs and expected results: half-to-even
 * rounding, the number at the front of a text, a 16-bit integer that throws when it overflows,
 * short dates and spreadsheet day serials. A slot ending in _data fills rows, and Qt Test runs the
 * slot of the same name once per row, where QFETCH picks up the columns by name and type. The
 * tests share no state, so their order does not matter.
 */
#include "base/DateText.h"
#include "base/VbValue.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace skyledger;

class TestVbValue : public QObject {
    Q_OBJECT
private slots:
    // A tie goes to the even neighbour, whichever side that is: 2.5 falls to 2, 3.5 rises to 4.
    // Halves are exact in binary, so these rows are true ties; 2.4 is the one ordinary case.
    void roundsHalfToEven_data() {
        QTest::addColumn<double>("in");
        QTest::addColumn<double>("out");
        QTest::newRow("1.5") << 1.5 << 2.0;
        QTest::newRow("2.5") << 2.5 << 2.0;
        QTest::newRow("-2.5") << -2.5 << -2.0;
        QTest::newRow("150/60") << 2.5 << 2.0;
        QTest::newRow("210/60") << 3.5 << 4.0;
        QTest::newRow("100.5") << 100.5 << 100.0;
        QTest::newRow("101.5") << 101.5 << 102.0;
        QTest::newRow("2.4") << 2.4 << 2.0;
    }
    void roundsHalfToEven() {
        QFETCH(double, in);
        QFETCH(double, out);
        QCOMPARE(roundHalfEven(in), out);
    }

    void leadingNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("empty") << QString() << 0.0;
        QTest::newRow("plain") << u"1500"_s << 1500.0;
        // Blanks are skipped even between digits, so this reads as 15 and not as 1.
        QTest::newRow("blanks inside") << u" 1 5 "_s << 15.0;
        QTest::newRow("trailing text") << u"12abc"_s << 12.0;
        QTest::newRow("no number") << u"abc"_s << 0.0;
        QTest::newRow("point") << u"4.5"_s << 4.5;
        QTest::newRow("comma stops") << u"4,5"_s << 4.0;
        QTest::newRow("leading zero") << u"05"_s << 5.0;
        QTest::newRow("negative") << u"-3"_s << -3.0;
        QTest::newRow("exponent") << u"1e3"_s << 1000.0;
        // An e with no digits after it is no exponent; the number ends before it.
        QTest::newRow("bare e") << u"2e"_s << 2.0;
    }
    void leadingNumber() {
        QFETCH(QString, text);
        QFETCH(double, value);
        // Qualified because inside the class the plain name would find the test slot, not the
        // function under test.
        QCOMPARE(skyledger::leadingNumber(text), value);
    }

    void int16ChecksItsRange() {
        QCOMPARE(Int16::from(32767).value(), 32767);
        QCOMPARE(Int16::fromReal(9 * 3600 + 6 * 60).value(), 32760); // 9 h 06 min fits
        bool overflowed = false;
        try {
            Int16::fromReal(9 * 3600 + 7 * 60); // 9 h 07 min does not
        } catch (const VbError& e) {
            overflowed = e.number == vb::Overflow;
        }
        QVERIFY(overflowed);
        overflowed = false;
        try {
            Int16 a = Int16::from(30000);
            // Each operand fits, but 33000 is above 32767, so the sum itself has to be checked.
            a += Int16::from(3000);
        } catch (const VbError&) {
            overflowed = true;
        }
        QVERIFY(overflowed);
    }

    void datesReadAndWrite_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("dd.mm.yy") << u"24.09.04"_s << QDate(2004, 9, 24);
        QTest::newRow("d.m.yy") << u"4.9.04"_s << QDate(2004, 9, 4);
        QTest::newRow("dd.mm.yyyy") << u"24.09.2004"_s << QDate(2004, 9, 24);
        QTest::newRow("1930s") << u"01.05.98"_s << QDate(1998, 5, 1);
        // Two-digit years split here: 29 is still 2029, while 30 is already 1930.
        QTest::newRow("pivot 29") << u"01.01.29"_s << QDate(2029, 1, 1);
        QTest::newRow("pivot 30") << u"01.01.30"_s << QDate(1930, 1, 1);
        QTest::newRow("31 February") << u"31.02.04"_s << QDate();
        QTest::newRow("words") << u"вчера"_s << QDate();
        QTest::newRow("three-digit year") << u"01.01.004"_s << QDate();
    }
    void datesReadAndWrite() {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        const auto parsed = parseDateText(text);
        QCOMPARE(parsed.value_or(QDate()), date);
        // Compares dates, not texts, since "4.9.04" need not be written back as it was typed.
        if (date.isValid()) QCOMPARE(parseDateText(dateToText(date)).value_or(QDate()), date);
    }

    void spreadsheetSerials() {
        QCOMPARE(dateToSerial(QDate(1900, 1, 1)), 1.0);
        // January and February 1900 have 59 days, yet 1 March is 61: serial 60 is the 29 February
        // 1900 that spreadsheets count although it never existed.
        QCOMPARE(dateToSerial(QDate(1900, 3, 1)), 61.0);
        QCOMPARE(dateToSerial(QDate(2004, 9, 24)), 38254.0);
        QCOMPARE(serialToDate(38254), QDate(2004, 9, 24));
        QCOMPARE(serialToDate(59), QDate(1900, 2, 28));
        // The flag selects the 1904 date system, whose serials are 1462 lower: 36792 here.
        QCOMPARE(dateToSerial(QDate(2004, 9, 24), true), 38254.0 - 1462);
        QCOMPARE(serialToDate(38254.0 - 1462, true), QDate(2004, 9, 24));
    }
};

QTEST_APPLESS_MAIN(TestVbValue)
#include "tst_VbValue.moc"
