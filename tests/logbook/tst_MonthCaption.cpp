#include "base/SharedState.h"
#include "entry/EntryForm.h"
#include "entry/ExerciseText.h"
#include "logbook/MonthCaption.h"
#include "reference/MemoryReferenceTables.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace skyledger;

// Lets the enum be a column type in the test table, for addColumn() and QFETCH. The macro has to
// stand outside any namespace, so the name is written in full.
Q_DECLARE_METATYPE(skyledger::CaptionContext)

class TestMonthCaption : public QObject {
    Q_OBJECT
private slots:
    void monthCaption_data() {
        QTest::addColumn<CaptionContext>("context");
        QTest::addColumn<QString>("captionMonth");
        QTest::addColumn<QString>("flightDate");
        QTest::addColumn<QString>("periodKey");
        QTest::addColumn<QString>("yearCaption");
        QTest::addColumn<QString>("caption");
        const auto flight = CaptionContext::Flight;
        QTest::newRow("flight 2004") << flight << u"09"_s << u"24.09.04"_s << u""_s << u""_s
                                     << u"Сентябрь  2004 г."_s;
        // The century comes from the two-digit year: 98 gives 1998, and the next two rows fix the
        // turning point, with 29 giving 2029 and 30 giving 1930.
        QTest::newRow("flight 1998") << flight << u"05"_s << u"03.05.98"_s << u""_s << u""_s
                                     << u"Май  1998 г."_s;
        QTest::newRow("flight 2029") << flight << u"12"_s << u"31.12.29"_s << u""_s << u""_s
                                     << u"Декабрь  2029 г."_s;
        QTest::newRow("flight 1930") << flight << u"01"_s << u"01.01.30"_s << u""_s << u""_s
                                     << u"Январь  1930 г."_s;
        // A month that is not "01" to "12" has no name, but the two spaces and the year are still
        // written. The single digit "9" two rows below counts as unknown too.
        QTest::newRow("month 00") << flight << u"00"_s << u"24.09.04"_s << u""_s << u""_s << u"  2004 г."_s;
        QTest::newRow("month 13") << flight << u"13"_s << u"24.09.04"_s << u""_s << u""_s << u"  2004 г."_s;
        QTest::newRow("month 9") << flight << u"9"_s << u"24.09.04"_s << u""_s << u""_s << u"  2004 г."_s;
        // The month comes from CaptionMonth, 02, and not from the period key, whose month is 01.
        QTest::newRow("period") << CaptionContext::Period << u"02"_s << u"10.02.99"_s << u"01.01.99"_s
                                << u""_s << u"Февраль  1999 г."_s;
        // Here the year comes from the key: "09.04" gives 2004, while the flight date would have
        // given 1930.
        QTest::newRow("current month") << CaptionContext::CurrentMonth << u"09"_s << u"01.01.30"_s
                                       << u"09.04"_s << u""_s << u"Сентябрь  2004 г."_s;
        QTest::newRow("last month over new year")
            << CaptionContext::LastMonth << u"12"_s << u""_s << u"12.04"_s << u""_s << u"Декабрь  2004 г."_s;
        QTest::newRow("last month 1999")
            << CaptionContext::LastMonth << u"11"_s << u""_s << u"11.99"_s << u""_s << u"Ноябрь  1999 г."_s;
        // In the year contexts the caption equals YearCaption, and the month, although set, does
        // not appear.
        QTest::newRow("current year") << CaptionContext::CurrentYear << u"09"_s << u"24.09.04"_s << u"04"_s
                                      << u"2004 год"_s << u"2004 год"_s;
        QTest::newRow("last year") << CaptionContext::LastYear << u"09"_s << u""_s << u"99"_s << u"1999 год"_s
                                   << u"1999 год"_s;
        // With no date there are no year digits to add, so only the "20" remains.
        QTest::newRow("no flight date") << flight << u"07"_s << u""_s << u""_s << u""_s << u"Июль  20 г."_s;
    }
    void monthCaption() {
        QFETCH(CaptionContext, context);
        SharedState state;
        QFETCH(QString, captionMonth);
        QFETCH(QString, flightDate);
        QFETCH(QString, periodKey);
        QFETCH(QString, yearCaption);
        state.CaptionMonth = captionMonth;
        state.FlightDate = flightDate;
        state.PeriodKey = periodKey;
        state.YearCaption = yearCaption;
        // The qualified name is needed: inside the class, monthCaption alone means the test
        // function.
        QTEST(skyledger::monthCaption(context, state), "caption");
    }

    void monthNames() {
        const QStringList names{u"Январь"_s,   u"Февраль"_s, u"Март"_s,   u"Апрель"_s,
                                u"Май"_s,      u"Июнь"_s,    u"Июль"_s,   u"Август"_s,
                                u"Сентябрь"_s, u"Октябрь"_s, u"Ноябрь"_s, u"Декабрь"_s};
        // The month is padded to two digits, 1 becoming "01", because monthName() takes the text
        // form. The list counts from 0, hence m - 1.
        for (int m = 1; m <= 12; ++m)
            QCOMPARE(monthName(u"%1"_s.arg(m, 2, 10, QChar(u'0'))), names.at(m - 1));
        QVERIFY(monthName(u""_s).isEmpty());
        // Padding with a blank is not accepted in place of the zero.
        QVERIFY(monthName(u" 9"_s).isEmpty());
    }

    // The number as typed is read for its value: "05" is exercise 5, written right-aligned in
    // characters 5-7 so the summaries find it there.
    void exerciseText_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("text");
        const QString d = u"КБП Зад.1 полёт по кругу"_s;
        // "Упр." takes characters 1-4, the number 5-7, then come a space and the whole
        // description. Three digits, as in "own 123", fill the field completely.
        QTest::newRow("own 5") << u"optPrivate"_s << u"5"_s << d << u"Упр.  5 КБП Зад.1 полёт по кругу"_s;
        QTest::newRow("own 05") << u"optPrivate"_s << u"05"_s << d << u"Упр.  5 КБП Зад.1 полёт по кругу"_s;
        QTest::newRow("own 12") << u"optPrivate"_s << u"12"_s << d << u"Упр. 12 КБП Зад.1 полёт по кругу"_s;
        QTest::newRow("own 123") << u"optPrivate"_s << u"123"_s << d << u"Упр.123 КБП Зад.1 полёт по кругу"_s;
        QTest::newRow("own blanks") << u"optPrivate"_s << u" 7 "_s << d
                                    << u"Упр.  7 КБП Зад.1 полёт по кругу"_s;
        // For the instructor the first 10 characters of the description are cut: "КБП Зад.1 " goes
        // and "полёт по кругу" stays.
        QTest::newRow("instructor") << u"optTeacher"_s << u"12"_s << d
                                    << u"Инстр. по упр.12 полёт по кругу"_s;
        // Exactly 10 characters is the shortest description allowed here. Nothing is left after
        // the cut, and the text ends in the space that follows the number.
        QTest::newRow("instructor 10 chars")
            << u"optTeacher"_s << u"3"_s << u"0123456789"_s << u"Инстр. по упр.3 "_s;
        // For the crew role only the first 4 characters, "КБП ", are cut, and the number moves to
        // the end without padding.
        QTest::newRow("crew") << u"optGavno"_s << u"05"_s << d
                              << u"В сост. эк. Зад.1 полёт по кругу по упр.5"_s;
    }
    void exerciseText() {
        QFETCH(QString, role);
        QFETCH(QString, typed);
        QFETCH(QString, description);
        EntryForm form;
        form.selectOption(role);
        form.txtUpr = typed;
        const auto number = exerciseNumber(form);
        QVERIFY(number.ok());
        MemoryReferenceTables tables;
        // Filed under the parsed number and not the typed text, so "05" and " 7 " find their
        // descriptions as 5 and 7.
        tables.addExercise(number.value(), description);
        const auto looked = exerciseDescription(tables, number.value());
        QVERIFY(looked.ok());
        const auto text = exerciseColumnText(form, number.value(), looked.value());
        QVERIFY2(text.ok(), qPrintable(text.error().text()));
        QTEST(text.value(), "text");
    }

    void exerciseRefusals() {
        EntryForm form;
        form.selectOption(u"optPrivate"_s);
        for (const QString& typed : {u"abc"_s, u""_s, u"5.5"_s, u"1e20"_s}) {
            form.txtUpr = typed;
            const auto n = exerciseNumber(form);
            QVERIFY2(!n.ok(), qPrintable(typed));
            QVERIFY(n.error().message.contains(u"«№ упр.»"_s));
        }

        MemoryReferenceTables tables;
        tables.addExercise(1, u"КБП"_s);
        const auto missing = exerciseDescription(tables, 7);
        QVERIFY(!missing.ok());
        QVERIFY(missing.error().message.contains(u"нет упражнения 7"_s));
        MemoryReferenceTables empty; // no exercise list at all: the database's own error
        QVERIFY(!exerciseDescription(empty, 7).ok());

        form.selectOption(u"optTeacher"_s);
        const auto shortForInstructor = exerciseColumnText(form, 1, u"КБП Зад.1"_s);
        QVERIFY(!shortForInstructor.ok());
        QVERIFY(shortForInstructor.error().message.contains(u"10 знаков"_s));
        form.selectOption(u"optGavno"_s);
        QVERIFY(!exerciseColumnText(form, 1, u"КБП"_s).ok());
        QVERIFY(exerciseColumnText(form, 1, u"КБП "_s).ok());
        EntryForm noRole;
        QVERIFY(!exerciseColumnText(noRole, 1, u"КБП Зад.1 полёт"_s).ok());
    }
};

QTEST_GUILESS_MAIN(TestMonthCaption)
#include "tst_MonthCaption.moc"
