// The year's hours month by month, against a plain sum over the fixture's flights and against the
// summaries' own totals of each single-type month.
#include "base/Progress.h"
#include "base/SharedState.h"
#include "logbook/LogbookGrid.h"
#include "summaries/MonthlyHours.h"
#include "summaries/TotalsRun.h"
#include "support/HoursFixture.h"
#include "workbook/biff/XlsReader.h"
#include "workbook/model/Workbook.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace skyledger;
using skyledger::test::HoursFixture;

namespace {

int minutesOf(double days) {
    return static_cast<int>(std::lround(days * 1440));
}

} // namespace

class tst_MonthlyHours : public QObject {
    Q_OBJECT
private slots:
    void monthsMatchAPlainSumAcrossYearEnds_data();
    void monthsMatchAPlainSumAcrossYearEnds();
    void singleTypeMonthsMatchTheTotals();
    void refusals();
    void durationsBeyondADay();
};

void tst_MonthlyHours::monthsMatchAPlainSumAcrossYearEnds_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("unmarked");
    QTest::newRow("2024: the last two days") << 2024 << 0;
    QTest::newRow("2025: both ends, two types, an unmarked flight") << 2025 << 1;
    QTest::newRow("2026: the first day") << 2026 << 0;
    QTest::newRow("2023: nothing") << 2023 << 0;
}

void tst_MonthlyHours::monthsMatchAPlainSumAcrossYearEnds() {
    QFETCH(int, year);
    QFETCH(int, unmarked);
    HoursFixture fx;
    const auto hours = yearHours(fx.logbook.flightsSheet(), year);
    QVERIFY2(hours.ok(), qPrintable(hours.error().text()));
    QCOMPARE(hours->year, year);
    QCOMPARE(hours->unmarkedFlights, unmarked);
    const auto expected = fx.expected(year);
    for (size_t i = 0; i < 12; ++i) {
        const MonthHours& m = hours->months[i];
        const QByteArray month = QByteArray::number(static_cast<int>(i) + 1);
        QVERIFY2(m.flights == expected[i].flights, month.constData());
        QVERIFY2(minutesOf(m.dayDays) == expected[i].day, month.constData());
        QVERIFY2(minutesOf(m.nightDays) == expected[i].night, month.constData());
        QVERIFY2(minutesOf(m.smuDays) == expected[i].smu, month.constData());
    }
}

void tst_MonthlyHours::singleTypeMonthsMatchTheTotals() {
    // The totals of a free period of one month, where one type flew: their grand total (row 17) and
    // the chart's month must be the same figures.
    HoursFixture fx;
    const auto hours = yearHours(fx.logbook.flightsSheet(), 2025);
    QVERIFY(hours.ok());
    QTemporaryDir dir;
    QVERIFY(fx.logbook.save(dir.path()));
    int compared = 0;
    for (int month = 2; month <= 12; ++month) { // January flew two types: the totals refuse those
        auto loaded = xls::loadWorkbook(dir.filePath(u"Skyledger.xls"_s));
        QVERIFY(loaded.ok());
        xls::Workbook& book = loaded.value();
        SharedState state;
        RecordingProgress progress;
        const QDate first(2025, month, 1);
        const PeriodChoice choice{PeriodOption::FreePeriod, first.toString(u"dd.MM.yy"_s),
                                  first.addMonths(1).addDays(-1).toString(u"dd.MM.yy"_s)};
        const FreePeriod period{first, first.addMonths(1).addDays(-1)};
        const auto built = buildPeriodTotals(book, choice, period, QDate(2026, 1, 10), state, progress);
        QVERIFY(built.ok());
        const MonthHours& m = hours->months[static_cast<size_t>(month - 1)];
        if (built.value() == PeriodTotals::NoFlights) {
            QCOMPARE(m.flights, 0);
            continue;
        }
        QCOMPARE(built.value(), PeriodTotals::Built);
        const xls::Worksheet& totals = *book.sheet(kTotalsSheet);
        QCOMPARE(minutesOf(m.dayDays + m.nightDays), minutesOf(totals.value(16, kColTotalTime).number));
        QCOMPARE(minutesOf(m.smuDays), minutesOf(totals.value(16, kColSmuTime).number));
        QCOMPARE(m.flights, static_cast<int>(std::lround(totals.value(16, kColFlights).number)));
        ++compared;
    }
    QCOMPARE(compared, 4); // March, May (only the unmarked flight), June, December
}

void tst_MonthlyHours::refusals() {
    HoursFixture fx;
    // The year must be one the logbook's two-digit years can name.
    for (int year : {1929, 2030})
        QVERIFY(!yearHours(fx.logbook.flightsSheet(), year).ok());

    // A date that does not read, anywhere in the sheet, and a summed cell of the year holding a
    // text: both named by their cell.
    {
        HoursFixture bad;
        bad.logbook.flightsSheet().setText(8, 0, u"32.13.25"_s);
        const auto hours = yearHours(bad.logbook.flightsSheet(), 2026);
        QVERIFY(!hours.ok());
        QVERIFY2(hours.error().message.contains(u"A9"_s), qPrintable(hours.error().message));
    }
    {
        HoursFixture bad;
        const int june = 30; // the first June flight: after six flights and five month captions
        bad.logbook.flightsSheet().setText(june, kColSmuTime, u"0:25"_s);
        const auto hours = yearHours(bad.logbook.flightsSheet(), 2025);
        QVERIFY(!hours.ok());
        QVERIFY2(hours.error().message.contains(u"I%1"_s.arg(june + 1)), qPrintable(hours.error().message));
        QVERIFY(yearHours(bad.logbook.flightsSheet(), 2024).ok()); // outside the year it does not count
    }

    QTemporaryDir dir;
    const auto missing = yearHoursOfLogbook(dir.filePath(u"Skyledger.xls"_s), 2025);
    QVERIFY(!missing.ok());
    QVERIFY2(missing.error().message.contains(u"ещё нет"_s), qPrintable(missing.error().message));
    QVERIFY(fx.logbook.save(dir.path()));
    const auto saved = yearHoursOfLogbook(dir.filePath(u"Skyledger.xls"_s), 2025);
    QVERIFY(saved.ok());
    QCOMPARE(saved->flights(), 18);
}

void tst_MonthlyHours::durationsBeyondADay() {
    QCOMPARE(durationText(0), u"0:00"_s);
    QCOMPARE(durationText(32.0 / 24), u"32:00"_s);
    QCOMPARE(durationText((1234 * 60 + 5) / 1440.0), u"1234:05"_s);
}

QTEST_GUILESS_MAIN(tst_MonthlyHours)
#include "tst_MonthlyHours.moc"
