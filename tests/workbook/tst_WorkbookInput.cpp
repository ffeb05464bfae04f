/*
 * Checks how typed text becomes a cell value and how values become displayed text. One table
 * enters text into a formatted cell and compares the stored value, the format left behind and the
 * text shown; another passes numbers straight to formatValue. Dates are day counts and times are
 * fractions of a day, so expected values appear as serials such as 38254 or as minutes over 1440.
 */
#include "workbook/edit/CellEditing.h"
#include "workbook/edit/SheetFormatting.h"
#include "workbook/edit/TypedInput.h"
#include "workbook/format/NumberFormatter.h"
#include "workbook/model/Workbook.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace skyledger::xls;

// Typed input and what cells show under their number formats.
class TestWorkbookInput : public QObject {
    Q_OBJECT

private slots:
    void typedInput_data() {
        QTest::addColumn<QString>("cellFormat");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("kind"); // ValueKind
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("formatAfter");
        QTest::addColumn<QString>("shown");
        const int num = static_cast<int>(ValueKind::Number);
        const int txt = static_cast<int>(ValueKind::Text);
        QTest::newRow("whole number") << u"General"_s << u"12"_s << num << 12.0 << u"General"_s << u"12"_s;
        QTest::newRow("decimal point") << u"General"_s << u"1.5"_s << num << 1.5 << u"General"_s << u"1.5"_s;
        // A decimal comma is accepted on input, but the display uses a point.
        QTest::newRow("decimal comma") << u"General"_s << u"1,5"_s << num << 1.5 << u"General"_s << u"1.5"_s;
        QTest::newRow("number in a digit column") << u"0"_s << u"3"_s << num << 3.0 << u"0"_s << u"3"_s;
        // One hour and five minutes are 65 of the day's 1440 minutes.
        QTest::newRow("duration") << u"[h]:mm"_s << u"1:05"_s << num << 65.0 / 1440 << u"[h]:mm"_s
                                  << u"1:05"_s;
        QTest::newRow("ten hours") << u"[h]:mm"_s << u"10:05"_s << num << 605.0 / 1440 << u"[h]:mm"_s
                                   << u"10:05"_s;
        // Minutes above 59 carry over: 60 + 75 = 135 minutes, shown as 2:15.
        QTest::newRow("minutes carry")
            << u"[h]:mm"_s << u"1:75"_s << num << 135.0 / 1440 << u"[h]:mm"_s << u"2:15"_s;
        // A General cell takes on a duration format; otherwise it would show the bare fraction of
        // a day.
        QTest::newRow("duration gets a format")
            << u"General"_s << u"0:40"_s << num << 40.0 / 1440 << u"[h]:mm"_s << u"0:40"_s;
        // The typed year decides the new format: two digits give dd.mm.yy, four give dd.mm.yyyy,
        // with the same serial.
        QTest::newRow("short date") << u"General"_s << u"24.09.04"_s << num << 38254.0 << u"dd.mm.yy"_s
                                    << u"24.09.04"_s;
        QTest::newRow("long date") << u"General"_s << u"24.09.2004"_s << num << 38254.0 << u"dd.mm.yyyy"_s
                                   << u"24.09.2004"_s;
        // A cell that already has a date format keeps it, so the full date is stored while the day
        // alone is shown.
        QTest::newRow("date in a day column")
            << u"d"_s << u"04.09.04"_s << num << 38234.0 << u"d"_s << u"4"_s;
        QTest::newRow("max/min stays text")
            << u"0.0"_s << u"1.5/0.3"_s << txt << 0.0 << u"0.0"_s << u"1.5/0.3"_s;
        // Under @ nothing is converted, neither digits nor the time in the next row.
        QTest::newRow("text format keeps digits") << u"@"_s << u"12"_s << txt << 0.0 << u"@"_s << u"12"_s;
        QTest::newRow("text format keeps a time") << u"@"_s << u"1:05"_s << txt << 0.0 << u"@"_s << u"1:05"_s;
        QTest::newRow("dashes") << u"0"_s << u"---"_s << txt << 0.0 << u"0"_s << u"---"_s;
        // February has no 31st, so the input stays text and the format remains untouched.
        QTest::newRow("impossible date")
            << u"General"_s << u"31.02.04"_s << txt << 0.0 << u"General"_s << u"31.02.04"_s;
        // The value is stored divided by 100, and the cell gets a percent format to show it as
        // typed.
        QTest::newRow("percent") << u"General"_s << u"5%"_s << num << 0.05 << u"0%"_s << u"5%"_s;
        QTest::newRow("word") << u"General"_s << u"Л-39"_s << txt << 0.0 << u"General"_s << u"Л-39"_s;
    }
    void typedInput() {
        QFETCH(QString, cellFormat);
        QFETCH(QString, typed);
        QFETCH(int, kind);
        QFETCH(double, number);
        QFETCH(QString, formatAfter);
        QFETCH(QString, shown);
        Workbook book;
        Worksheet& sheet = book.addSheet(u"Лист1"_s);
        // The format must be set before typing because it steers the reading: "12" is a number
        // under General but text under @.
        setNumberFormat(sheet, CellRange(6, 6), cellFormat);
        QVERIFY(enterText(sheet, 6, 6, typed).ok());
        const CellValue v = sheet.value(6, 6);
        QCOMPARE(static_cast<int>(v.kind), kind);
        // Fractions such as 65 / 1440 have no exact binary form, hence the tolerance. For text
        // rows the expected number is filler and is not compared.
        if (v.isNumber())
            QVERIFY2(qAbs(v.number - number) < 1e-12, qPrintable(QString::number(v.number, 'g', 17)));
        if (v.isText()) QCOMPARE(v.text, typed);
        QCOMPARE(sheet.format(6, 6).numberFormat, formatAfter);
        QCOMPARE(displayText(sheet, 6, 6), shown);
    }

    void emptyInputEmptiesTheCellButKeepsItsFormat() {
        Workbook book;
        Worksheet& sheet = book.addSheet(u"Лист1"_s);
        setNumberFormat(sheet, CellRange(0, 0), u"0"_s);
        QVERIFY(enterText(sheet, 0, 0, u"7"_s).ok());
        // Empty input clears the value 7 but is no reason to reset the format.
        QVERIFY(enterText(sheet, 0, 0, QString()).ok());
        QVERIFY(sheet.value(0, 0).isEmpty());
        QCOMPARE(sheet.format(0, 0).numberFormat, u"0"_s);
    }

    void display_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("date1904");
        QTest::addColumn<QString>("shown");
        QTest::newRow("general integer") << 38254.0 << u"General"_s << false << u"38254"_s;
        QTest::newRow("general fraction") << 1.5 << u"General"_s << false << u"1.5"_s;
        QTest::newRow("general third") << 1.0 / 3 << u"General"_s << false << u"0.333333333"_s;
        // Cut to eleven characters, the width of 0.333333333 above, the number would end in a
        // zero, which is dropped.
        QTest::newRow("general ten digits") << 1234.56789012 << u"General"_s << false << u"1234.56789"_s;
        QTest::newRow("general negative") << -2.5 << u"General"_s << false << u"-2.5"_s;
        QTest::newRow("general large") << 123456789012.0 << u"General"_s << false << u"1.23457E+11"_s;
        QTest::newRow("general tiny") << 0.0000000001 << u"General"_s << false << u"1E-10"_s;
        // The sum is stored as about 0.30000000000000004, and this noise must not reach the
        // display.
        QTest::newRow("general float noise") << 0.1 + 0.2 << u"General"_s << false << u"0.3"_s;
        QTest::newRow("zero decimals") << 2.5 << u"0"_s << false << u"3"_s;
        QTest::newRow("one decimal") << 1.5 << u"0.0"_s << false << u"1.5"_s;
        // Halves round away from zero. 0.25 is exact in binary, so rounding halves to even would
        // give 0.2.
        QTest::newRow("one decimal rounds") << 0.25 << u"0.0"_s << false << u"0.3"_s;
        // The nearest double lies slightly below 2.675, so rounding its exact value would give
        // 2.67. The expected result follows the decimal digits instead.
        QTest::newRow("two decimals half up") << 2.675 << u"0.00"_s << false << u"2.68"_s;
        QTest::newRow("thousands") << 1234567.0 << u"#,##0"_s << false << u"1,234,567"_s;
        QTest::newRow("percent") << 0.125 << u"0.0%"_s << false << u"12.5%"_s;
        // The section for negatives supplies its own sign, here the brackets, so no minus is
        // added.
        QTest::newRow("negative section") << -5.0 << u"0;(0)"_s << false << u"(5)"_s;
        QTest::newRow("zero section") << 0.0 << u"0;-0;\"-\""_s << false << u"-"_s;
        QTest::newRow("colour ignored") << -3.0 << u"0;[Red]-0"_s << false << u"-3"_s;
        QTest::newRow("day") << 38234.0 << u"d"_s << false << u"4"_s;
        QTest::newRow("day two digits") << 38234.0 << u"dd"_s << false << u"04"_s;
        QTest::newRow("short date") << 38254.0 << u"dd.mm.yy"_s << false << u"24.09.04"_s;
        QTest::newRow("long date") << 38254.0 << u"dd.mm.yyyy"_s << false << u"24.09.2004"_s;
        // The 1904 system starts 1462 days later, so the same day is 38254 - 1462 = 36792.
        QTest::newRow("1904 date") << 36792.0 << u"dd.mm.yyyy"_s << true << u"24.09.2004"_s;
        // This pattern is not followed literally: it comes out day first, with a four-digit year.
        QTest::newRow("builtin short date") << 38254.0 << u"m/d/yy"_s << false << u"24.09.2004"_s;
        QTest::newRow("duration") << 65.0 / 1440 << u"[h]:mm"_s << false << u"1:05"_s;
        // Brackets let hours run past a day: 1.5 days are 36 hours. Without them, as in the next
        // row, 36 wraps to 12.
        QTest::newRow("long duration") << 1.5 + 5.0 / 1440 << u"[h]:mm"_s << false << u"36:05"_s;
        QTest::newRow("clock time wraps") << 1.5 << u"h:mm"_s << false << u"12:00"_s;
        QTest::newRow("time with seconds") << (3600.0 + 125) / 86400 << u"h:mm:ss"_s << false << u"1:02:05"_s;
        // After hours mm means minutes, while in mm.yy further down it means the month.
        QTest::newRow("minutes not months") << 0.5 + 7.0 / 1440 << u"hh:mm"_s << false << u"12:07"_s;
        // The half day still belongs to the last date; the next whole number, 2958466, is the
        // first one refused.
        QTest::newRow("last date") << 2958465.5 << u"dd.mm.yyyy"_s << false << u"31.12.9999"_s;
        QTest::newRow("beyond the last date") << 2958466.0 << u"dd.mm.yyyy"_s << false << u"########"_s;
        // The limit moves with the date system: 2958465 - 1462 = 2957003 is the last valid serial.
        QTest::newRow("beyond the last 1904 date") << 2957004.0 << u"dd.mm.yyyy"_s << true << u"########"_s;
        // 1e300 fits no integer type and converting it would be undefined, so the range has to be
        // tested before days are split off.
        QTest::newRow("huge under a date") << 1e300 << u"dd.mm.yy"_s << false << u"########"_s;
        QTest::newRow("huge duration") << 1e300 << u"[h]:mm"_s << false << u"########"_s;
        // Ordered comparisons with NaN are false, so a test for "too large" alone would let it
        // through.
        QTest::newRow("not a number under a date") << std::nan("") << u"d"_s << false << u"########"_s;
        QTest::newRow("negative date") << -1.0 << u"dd.mm.yy"_s << false << u"########"_s;
        QTest::newRow("month and year") << 38254.0 << u"mm.yy"_s << false << u"09.04"_s;
        QTest::newRow("text format shows number") << 12.0 << u"@"_s << false << u"12"_s;
        // A fraction pattern is not rendered; the number appears as it would under General.
        QTest::newRow("unknown fraction falls back") << 0.5 << u"# ?/?"_s << false << u"0.5"_s;
    }
    void display() {
        QFETCH(double, value);
        QFETCH(QString, format);
        QFETCH(bool, date1904);
        QFETCH(QString, shown);
        QCOMPARE(formatValue(CellValue::fromNumber(value), format, date1904), shown);
    }

    void displayOfOtherKinds() {
        // Number formats don't touch text, and its inner double space is kept.
        QCOMPARE(formatValue(CellValue::fromText(u"Упр.  5"_s), u"0"_s), u"Упр.  5"_s);
        QCOMPARE(formatValue(CellValue::fromError(ErrorCode::DivZero), u"General"_s), u"#DIV/0!"_s);
        QCOMPARE(formatValue(CellValue::fromBoolean(true), u"General"_s), u"TRUE"_s);
        // An empty cell shows nothing even under "0", which sets it apart from a stored zero.
        QCOMPARE(formatValue(CellValue{}, u"0"_s), QString());
    }

    void datesKeepTheirValueThroughTheDateSystem() {
        Workbook book;
        // The date system is chosen before the date is entered, because it decides the serial that
        // setDate stores.
        book.setDate1904(true);
        Worksheet& sheet = book.addSheet(u"Лист1"_s);
        setDate(sheet, 0, 0, QDate(2004, 9, 24));
        QCOMPARE(sheet.value(0, 0).number, 36792.0);
        // The test sets no format itself, so setDate has to provide one; under General the cell
        // would show 36792.
        QCOMPARE(displayText(sheet, 0, 0), u"24.09.2004"_s);
    }
};

QTEST_GUILESS_MAIN(TestWorkbookInput)
#include "tst_WorkbookInput.moc"

#include <cmath>
