// The printed logbook's content: which entries each choice puts on paper, where the month and
// period totals stand and what they say, the refusals, and how bands are cut into pages.
#include "base/Progress.h"
#include "base/SharedState.h"
#include "summaries/LogbookPrint.h"
#include "summaries/TotalsRun.h"
#include "support/TotalsFixture.h"
#include "workbook/edit/CellEditing.h"
#include "workbook/model/Workbook.h"
#include "workbook/render/PagedSheetPrinting.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace skyledger;
using skyledger::test::FixtureFlight;
using skyledger::test::LogbookFixture;

// Needed for the request to travel through addColumn and QFETCH; the macro has to stand at global
// scope.
Q_DECLARE_METATYPE(skyledger::LogbookPrintRequest)

namespace {

// March to May 2004: a flight on each of the days 1, 11 and 21 of a month, the exercise text
// naming the flight.
LogbookFixture springOf2004() {
    // Nine flights in date order. The last word of each exercise text is day.month, such as 11.3
    // for 11 March, and bandWords uses it to tell the flights apart.
    LogbookFixture fx;
    for (int month = 3; month <= 5; ++month)
        for (int day : {1, 11, 21}) {
            FixtureFlight f;
            f.date = QDate(2004, month, day);
            f.exercise = LogbookFixture::exerciseText(day, u"%1.%2"_s.arg(day).arg(month));
            // 31, 41 and 51 minutes within a month, so totals over different sets of flights come
            // out different.
            f.totalMinutes = 30 + day;
            f.landings = 1;
            fx.flight(f);
        }
    return fx;
}

// Today is fixed at 25 May 2004, which makes May the current month, April the last month and 2004
// the current year. from and to are given only for a free period.
LogbookPrintRequest period(PeriodOption option, const QString& from = {}, const QString& to = {}) {
    LogbookPrintRequest r;
    r.scope = LogbookPrintScope::Period;
    r.period = PeriodChoice{option, from, to};
    r.today = QDate(2004, 5, 25);
    return r;
}

// What the bands show, one word each: a flight's exercise text, "caption", or the label of a
// totals block (with a note when the signature line does not follow it).
QStringList bandWords(const LogbookPrintPlan& plan) {
    QStringList words;
    for (const LogbookPrintBand& b : plan.bands) {
        // Bands on the flights sheet are captions or flights, and keepWithNext tells them apart; a
        // band on another sheet is a totals block.
        if (b.sheet == plan.flights) {
            // Column 4 holds the exercise text, and its last word is the flight's name from the
            // fixture: 1.5 for 1 May.
            words << (b.keepWithNext ? u"caption"_s
                                     : xls::displayText(*b.sheet, b.firstRow, 4).section(u' ', -1));
            continue;
        }
        // The label stands in the eleventh row of a block, as it does in row 17 of Лист4 when the
        // block starts at row 7. The expected lists never contain "unsigned", so they also require
        // the signature line in the last row of each block.
        words << xls::displayText(*b.sheet, b.firstRow + 10, 4) +
                     (xls::displayText(*b.sheet, b.lastRow, 4) == signatureLine() ? QString()
                                                                                  : u" unsigned"_s);
    }
    return words;
}

} // namespace

// Qt Test pairs each slot with the one of the same name ending in _data and runs it once for each
// row that slot adds.
class tst_LogbookPrint : public QObject {
    Q_OBJECT
private slots:
    void choices_data();
    void choices();
    void totalsAreTheTotalsRuns();
    void mixedTypesSayNoTotals();
    void refusals_data();
    void refusals();
    void monthsWithFlightsLatestFirst();
    void pagination_data();
    void pagination();
};

void tst_LogbookPrint::choices_data() {
    QTest::addColumn<LogbookPrintRequest>("request");
    QTest::addColumn<QStringList>("words");
    const QString march = u"Всего за Март  2004 г."_s, april = u"Всего за Апрель  2004 г."_s,
                  may = u"Всего за Май  2004 г."_s;
    // A single month ends with its own totals only; no second block repeats them for the period. A
    // period over several months adds one for the whole at the end. In the cut period 1.3 falls
    // before the start, and the list begins without the March caption.
    QTest::newRow("current month") << period(PeriodOption::CurrentMonth)
                                   << QStringList{u"caption"_s, u"1.5"_s, u"11.5"_s, u"21.5"_s, may};
    QTest::newRow("last month") << period(PeriodOption::LastMonth)
                                << QStringList{u"caption"_s, u"1.4"_s, u"11.4"_s, u"21.4"_s, april};
    // A month the period cuts gets the totals of its part; the months within it their own.
    QTest::newRow("period cutting months") << period(PeriodOption::FreePeriod, u"05.03.04"_s, u"11.05.04"_s)
                                           << QStringList{u"11.3"_s,
                                                          u"21.3"_s,
                                                          u"Всего с 05.03.04 по 31.03.04"_s,
                                                          u"caption"_s,
                                                          u"1.4"_s,
                                                          u"11.4"_s,
                                                          u"21.4"_s,
                                                          april,
                                                          u"caption"_s,
                                                          u"1.5"_s,
                                                          u"11.5"_s,
                                                          u"Всего с 01.05.04 по 11.05.04"_s,
                                                          u"Всего с 05.03.04 по 11.05.04"_s};
    // Every month here is whole, so each closes with its month label, and the year's block follows
    // the last of them.
    QTest::newRow("current year") << period(PeriodOption::CurrentYear)
                                  << QStringList{u"caption"_s,          u"1.3"_s, u"11.3"_s, u"21.3"_s, march,
                                                 u"caption"_s,          u"1.4"_s, u"11.4"_s, u"21.4"_s, april,
                                                 u"caption"_s,          u"1.5"_s, u"11.5"_s, u"21.5"_s, may,
                                                 u"Всего за 2004 год"_s};
    // A default request covers the whole logbook. Its closing label takes its dates from the first
    // and last flights, 1 March and 21 May.
    LogbookPrintRequest whole;
    QTest::newRow("whole")
        << whole << QStringList{u"caption"_s, u"1.3"_s,     u"11.3"_s,    u"21.3"_s,
                                march,        u"caption"_s, u"1.4"_s,     u"11.4"_s,
                                u"21.4"_s,    april,        u"caption"_s, u"1.5"_s,
                                u"11.5"_s,    u"21.5"_s,    may,          u"Всего с 01.03.04 по 21.05.04"_s};
    // Rows 12-15 (0-based 11-14) touch the second and third flights of March and the caption of
    // April; the caption brings no flight with it, the entries stand as they are, without totals.
    LogbookPrintRequest rows;
    // Row 11 is the lower row of the second flight, which starts at row 10; touching one row of a
    // flight is enough to bring in all of it.
    rows.scope = LogbookPrintScope::Rows;
    rows.firstRow = 11;
    rows.lastRow = 14;
    QTest::newRow("rows") << rows << QStringList{u"11.3"_s, u"21.3"_s, u"caption"_s};
}

void tst_LogbookPrint::choices() {
    QFETCH(LogbookPrintRequest, request);
    QFETCH(QStringList, words);
    LogbookFixture fx = springOf2004();
    const auto plan = planLogbookPrint(fx.book(), request);
    QVERIFY2(plan, qPrintable(plan.error().text()));
    QCOMPARE(bandWords(plan.value()), words);
    // Only flight names such as 11.3 match the anchored pattern; captions and totals labels do
    // not, so the count must leave them out.
    QCOMPARE(plan->flightCount, static_cast<int>(words.filter(QRegularExpression(u"^\\d+\\.\\d$"_s)).size()));
    // Printing leaves the logbook's own sheets as they were.
    QCOMPARE(xls::displayText(*fx.book().sheet(u"Лист4"), 16, 4), QString());
}

// Each block shows what a totals run for the same period leaves in rows 7-17 of Лист4, cell for
// cell as displayed.
void tst_LogbookPrint::totalsAreTheTotalsRuns() {
    LogbookFixture printed = springOf2004();
    const auto plan =
        planLogbookPrint(printed.book(), period(PeriodOption::FreePeriod, u"05.03.04"_s, u"11.05.04"_s));
    QVERIFY(plan);
    // One totals run for each block, in the order the plan prints them: the rest of March, all of
    // April, the start of May, the whole period. April is asked for as a current month, with today
    // set in April, because a whole month has its own label.
    const struct {
        PeriodChoice choice;
        QDate today;
    } runs[] = {{{PeriodOption::FreePeriod, u"05.03.04"_s, u"31.03.04"_s}, {}},
                {{PeriodOption::CurrentMonth, {}, {}}, QDate(2004, 4, 30)},
                {{PeriodOption::FreePeriod, u"01.05.04"_s, u"11.05.04"_s}, {}},
                {{PeriodOption::FreePeriod, u"05.03.04"_s, u"11.05.04"_s}, {}}};
    std::vector<const LogbookPrintBand*> blocks;
    // The pointers refer to bands inside the plan, which stays unchanged while they are used.
    for (const LogbookPrintBand& b : plan->bands)
        if (b.sheet != plan->flights) blocks.push_back(&b);
    // The loop uses one index for both lists, so their lengths have to agree first.
    QCOMPARE(blocks.size(), std::size(runs));
    for (size_t i = 0; i < blocks.size(); ++i) {
        // Each run writes its totals into the book, so each gets a fresh logbook and nothing is
        // left from the run before.
        LogbookFixture fx = springOf2004();
        SharedState state;
        RecordingProgress progress;
        const auto period = choicePeriod(runs[i].choice);
        QVERIFY(period);
        const auto built =
            buildPeriodTotals(fx.book(), runs[i].choice, period.value(), runs[i].today, state, progress);
        QVERIFY(built && built.value() == PeriodTotals::Built);
        const xls::Worksheet& totals = *fx.book().sheet(u"Лист4");
        // Eleven rows by columns A to U. Block row 0 is set against row 6 of Лист4, so block row
        // 10 meets row 16, the label row.
        for (int row = 0; row <= 10; ++row)
            for (int col = 0; col <= 20; ++col)
                QCOMPARE(xls::displayText(*blocks[i]->sheet, blocks[i]->firstRow + row, col),
                         xls::displayText(totals, 6 + row, col));
    }
}

// The totals run makes no totals for flights of two types; the page says so where they would be.
void tst_LogbookPrint::mixedTypesSayNoTotals() {
    LogbookFixture fx = springOf2004();
    FixtureFlight other;
    // 24 May lies before the 25 May used as today and within the current month, so May now holds
    // two aircraft types.
    other.date = QDate(2004, 5, 24);
    other.type = u"Су-25"_s;
    other.exercise = LogbookFixture::exerciseText(3, u"24.5"_s);
    other.totalMinutes = 40;
    fx.flight(other);
    const auto plan = planLogbookPrint(fx.book(), period(PeriodOption::CurrentMonth));
    QVERIFY(plan);
    // The totals block comes last, so the final band is where the notice must stand.
    const LogbookPrintBand& last = plan->bands.back();
    QCOMPARE(xls::displayText(*last.sheet, last.firstRow + 10, 4),
             u"Итоги не подбиты: в периоде полёты разных типов самолётов."_s);
    // The flight time beside the notice stays empty, and no rows are ruled, so the page shows no
    // empty table.
    QCOMPARE(xls::displayText(*last.sheet, last.firstRow + 10, 6), QString());
    QCOMPARE(last.ruledRows, 0);
}

void tst_LogbookPrint::refusals_data() {
    // When empty is true the request meets a logbook without flights; otherwise it meets the nine
    // spring flights.
    QTest::addColumn<bool>("empty");
    QTest::addColumn<LogbookPrintRequest>("request");
    QTest::addColumn<QString>("message");
    const QString noFlights =
        u"Записи за указанный период отсутствуют. Проверьте заполнение подённого налёта."_s;
    QTest::newRow("new logbook") << true << LogbookPrintRequest{}
                                 << u"Аэротетрадь не заполнена. Подбивать нечего."_s;
    QTest::newRow("month without flights")
        << false << period(PeriodOption::FreePeriod, u"01.06.04"_s, u"30.06.04"_s) << noFlights;
    // Swapped dates are no error of their own: they get the same answer as a period without
    // flights.
    QTest::newRow("start after end") << false
                                     << period(PeriodOption::FreePeriod, u"11.05.04"_s, u"05.03.04"_s)
                                     << noFlights;
    QTest::newRow("unreadable start")
        << false << period(PeriodOption::FreePeriod, u"5 марта"_s, u"05.03.04"_s)
        << u"Начальная дата периода «5 марта» не читается как дата. Даты вводите по образцу 24.09.04 (день.месяц.год)."_s;
    // The nine flights and three captions end far above row 100, so the selection touches none of
    // them.
    LogbookPrintRequest below;
    below.scope = LogbookPrintScope::Rows;
    below.firstRow = 100;
    below.lastRow = 120;
    QTest::newRow("rows below the entries")
        << false << below << u"В выделенных строках нет записей аэротетради."_s;
}

void tst_LogbookPrint::refusals() {
    QFETCH(bool, empty);
    QFETCH(LogbookPrintRequest, request);
    QFETCH(QString, message);
    LogbookFixture fx = empty ? LogbookFixture() : springOf2004();
    const auto plan = planLogbookPrint(fx.book(), request);
    QVERIFY(!plan);
    // The message is compared word for word, so a change of wording has to be made here too.
    QCOMPARE(plan.error().message, message);
}

void tst_LogbookPrint::monthsWithFlightsLatestFirst() {
    LogbookFixture fx = springOf2004();
    // A flight recorded late, out of order, names its month once.
    FixtureFlight late;
    late.date = QDate(2004, 3, 30);
    fx.flight(late, false);
    // Each month is given as its first day. The flight of 30 March becomes 1 March, which the
    // earlier flights already gave, so three dates are expected and not four.
    QCOMPARE(monthsWithFlights(*fx.book().sheet(u"Лист1")),
             (std::vector<QDate>{QDate(2004, 5, 1), QDate(2004, 4, 1), QDate(2004, 3, 1)}));
}

void tst_LogbookPrint::pagination_data() {
    // heights and kept run side by side, one entry for each band; true means the band must not be
    // parted from the next. pageStarts lists the index of the first band on each page.
    QTest::addColumn<QList<double>>("heights");
    QTest::addColumn<QList<bool>>("kept");
    QTest::addColumn<double>("available");
    QTest::addColumn<QList<int>>("pageStarts");
    // 10 + 10 + 10 fills the 30 exactly, and a page that is exactly full is still allowed.
    QTest::newRow("all on one page") << QList<double>{10, 10, 10} << QList<bool>{false, false, false} << 30.0
                                     << QList<int>{0};
    QTest::newRow("a band never cut")
        << QList<double>{10, 10, 10} << QList<bool>{false, false, false} << 25.0 << QList<int>{0, 2};
    // A caption at the foot of a page goes over with its first flight.
    QTest::newRow("caption kept with its flight")
        << QList<double>{10, 10, 5, 10} << QList<bool>{false, false, true, false} << 30.0 << QList<int>{0, 2};
    // The first three bands take 20 of 25, but the flight would make 30. The break moves back over
    // both captions to band 1, and the second page holds 5 + 5 + 10.
    QTest::newRow("two captions kept with the flight")
        << QList<double>{10, 5, 5, 10} << QList<bool>{false, true, true, false} << 25.0 << QList<int>{0, 1};
    // Kept bands taller than a page are cut where they must, between bands.
    QTest::newRow("kept run taller than a page")
        << QList<double>{10, 10, 10} << QList<bool>{true, true, false} << 25.0 << QList<int>{0, 2};
    // The band of 40 fits no page of 25, so it gets a page to itself and the next band starts
    // another.
    QTest::newRow("band taller than a page")
        << QList<double>{10, 40, 10} << QList<bool>{false, false, false} << 25.0 << QList<int>{0, 1, 2};
    // Without bands there are no pages at all, not one empty page.
    QTest::newRow("nothing") << QList<double>{} << QList<bool>{} << 25.0 << QList<int>{};
}

void tst_LogbookPrint::pagination() {
    QFETCH(QList<double>, heights);
    QFETCH(QList<bool>, kept);
    QFETCH(double, available);
    QFETCH(QList<int>, pageStarts);
    const auto pages = paginateBands(std::vector<double>(heights.begin(), heights.end()),
                                     std::vector<bool>(kept.begin(), kept.end()), available);
    QList<int> starts;
    int next = 0;
    for (const PageSpan& p : pages) {
        QCOMPARE(p.firstBand, next); // every band on exactly one page, in order
        // endBand is one past the last band of the page, so this rules out an empty page.
        QVERIFY(p.endBand > p.firstBand);
        next = p.endBand;
        starts << p.firstBand;
    }
    // The last page must end at the last band. With no pages next is still 0, which matches the
    // empty list.
    QCOMPARE(next, static_cast<int>(heights.size()));
    QCOMPARE(starts, pageStarts);
}

QTEST_MAIN(tst_LogbookPrint)
#include "tst_LogbookPrint.moc"
