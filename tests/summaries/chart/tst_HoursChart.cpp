// The chart of the hours: the bars and the line read back from the layout it is painted from and
// from the painted pixels, against a plain sum over the fixture's flights; texts that fit any font.
#include "summaries/chart/HoursChart.h"
#include "support/HoursFixture.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace skyledger;
using skyledger::test::HoursFixture;

namespace {

QFont fontOf(const QString& family, double points, bool bold = false) {
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// The tolerance is relative to the expected value b, but never tighter than 1e-6: for b = 200 it
// is 0.0002, for b = 0 it is 1e-6. An empty month, whose hours are 0, can therefore be compared as
// well.
bool near(double a, double b) {
    return std::abs(a - b) < 1e-6 * std::max(1.0, std::abs(b));
}

// A colour as painted, within the rounding of antialiased edges.
bool sameColour(QRgb painted, const QColor& wanted) {
    // Alpha is left out of the comparison; each of red, green and blue may be off by 2 of 255.
    const QColor c = QColor::fromRgb(painted);
    return std::abs(c.red() - wanted.red()) <= 2 && std::abs(c.green() - wanted.green()) <= 2 &&
           std::abs(c.blue() - wanted.blue()) <= 2;
}

} // namespace

// The tests climb from numbers to pixels: the axis alone, then the layout computed from the model,
// then the painted image. The layout serves as the map for the image, telling which pixel belongs
// to which month, so the pixel tests lean on the layout being right.
class tst_HoursChart : public QObject {
    Q_OBJECT
private slots:
    void axisSteps_data();
    void axisSteps();
    void barsAndLineAreTheMonthsHours();
    void paintedPixelsFollowTheLayout();
    void monthsToComeHaveNoLine();
    void textsFitAnyFont_data();
    void textsFitAnyFont();
};

// The step is a round number that covers the largest value in no more than maxSteps steps. For 32
// hours and 8 steps, a step of 2 would need 16, while 5 needs 7 and ends at 35. With room for only
// 2 steps, 10 would need 4, so it becomes 20 and the top 40.
void tst_HoursChart::axisSteps_data() {
    QTest::addColumn<double>("largest");
    QTest::addColumn<int>("maxSteps");
    QTest::addColumn<double>("step");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QString>("topLabel");
    // A year without hours still gets an axis of one hour, six steps of 10 minutes, so the scale
    // never has zero height.
    QTest::newRow("empty year") << 0.0 << 8 << 10.0 / 60 << 6 << u"1:00"_s;
    // Steps below an hour are labelled as hours and minutes, whole-hour steps as plain numbers.
    QTest::newRow("40 minutes") << 40.0 / 60 << 8 << 5.0 / 60 << 8 << u"0:40"_s;
    QTest::newRow("exactly 10 hours") << 10.0 << 5 << 2.0 << 5 << u"10"_s;
    QTest::newRow("32 hours") << 32.0 << 8 << 5.0 << 7 << u"35"_s;
    QTest::newRow("32 hours, room for two ticks") << 32.0 << 2 << 20.0 << 2 << u"40"_s;
    QTest::newRow("1234 hours") << 1234.0 << 10 << 200.0 << 7 << u"1400"_s;
}

void tst_HoursChart::axisSteps() {
    QFETCH(double, largest);
    QFETCH(int, maxSteps);
    QFETCH(double, step);
    QFETCH(int, steps);
    QFETCH(QString, topLabel);
    const HoursAxis axis = hoursAxis(largest, maxSteps);
    QVERIFY(near(axis.step, step));
    QCOMPARE(axis.steps, steps);
    // No tolerance here: when the largest value falls exactly on the last tick, as 40 minutes does
    // with 8 steps of 5, rounding must not leave the top below it.
    QVERIFY(axis.top() >= largest);
    QCOMPARE(hoursAxisLabel(axis.top(), axis), topLabel);
}

void tst_HoursChart::barsAndLineAreTheMonthsHours() {
    HoursFixture fx;
    const auto hours = yearHours(fx.logbook.flightsSheet(), 2025);
    QVERIFY(hours.ok());
    const HoursChartModel model = hoursChartModel(hours.value());
    QVERIFY(!model.noFlights);
    // Nothing is painted on this image; it only gives the layout a device to measure the font on.
    QImage device(10, 10, QImage::Format_ARGB32_Premultiplied);
    const HoursChartLayout layout =
        layoutHoursChart(model, QRectF(0, 0, 1280, 760), fontOf(u"DejaVu Sans"_s, 11), &device);
    const auto expected = fx.expected(2025);
    QVERIFY(layout.axis.top() >= 32); // June: twelve flights of 2:30 by day and 2:00 by night
    for (size_t i = 0; i < 12; ++i) {
        const QByteArray month = QByteArray::number(static_cast<int>(i) + 1);
        const double pph = layout.pixelsPerHour;
        QVERIFY2(near(layout.dayBars[i].bottom(), layout.plot.bottom()), month.constData());
        // Bar heights are turned back into hours through pixelsPerHour; the fixture counts in
        // minutes, hence the 60.
        QVERIFY2(near(layout.dayBars[i].height() / pph, expected[i].day / 60.0), month.constData());
        // The night bar stands on top of the day bar, so the height of the stack is the month's
        // day and night hours together.
        QVERIFY2(near(layout.nightBars[i].bottom(), layout.dayBars[i].top()), month.constData());
        QVERIFY2(near(layout.nightBars[i].height() / pph, expected[i].night / 60.0), month.constData());
        // y grows downwards, so a point's value is its distance up from the bottom of the plot.
        QVERIFY2(near((layout.plot.bottom() - layout.smuPoints[i].y()) / pph, expected[i].smu / 60.0),
                 month.constData());
        // The night bar's top is the top of the stack; inside the plot means that the scale holds
        // the month's sum, not just each part.
        QVERIFY2(layout.plot.contains(layout.nightBars[i].topLeft()), month.constData());
        // Bars in month order, each within its twelfth of the plot.
        QVERIFY2(near(layout.smuPoints[i].x(), layout.dayBars[i].center().x()), month.constData());
        // Each month has a twelfth of the width and its point in the middle: June, i = 5, lies at
        // 5.5/12 of the plot.
        QVERIFY2(near(layout.smuPoints[i].x(), layout.plot.left() + layout.plot.width() * (i + 0.5) / 12),
                 month.constData());
    }
}

void tst_HoursChart::paintedPixelsFollowTheLayout() {
    HoursFixture fx;
    const HoursChartModel model = hoursChartModel(yearHours(fx.logbook.flightsSheet(), 2025).value());
    const QFont font = fontOf(u"DejaVu Sans"_s, 11);
    const QImage image = hoursChartImage(model, QSize(1280, 760), font);
    // The same rectangle, font and device as the painted image are needed here, otherwise the
    // coordinates would not be those of its pixels.
    const HoursChartLayout layout = layoutHoursChart(model, QRectF(0, 0, 1280, 760), font, &image);
    const size_t june = 5;
    QVERIFY(sameColour(image.pixel(layout.dayBars[june].center().toPoint()), kHoursDayColour));
    QVERIFY(sameColour(image.pixel(layout.nightBars[june].center().toPoint()), kHoursNightColour));
    // The line between June and July, drawn over everything.
    const QPointF between = (layout.smuPoints[june] + layout.smuPoints[june + 1]) / 2;
    QVERIFY(sameColour(image.pixel(between.toPoint()), kHoursSmuColour));
    // An empty month has no bar: white above its axis line.
    const size_t april = 3;
    // Sampled in April's column, half way up the plot, where a bar would stand.
    const QPoint aboveAxis(qRound(layout.smuPoints[april].x()),
                           qRound(layout.plot.bottom() - layout.plot.height() / 2));
    QVERIFY(sameColour(image.pixel(aboveAxis), Qt::white));
}

void tst_HoursChart::monthsToComeHaveNoLine() {
    HoursFixture fx;
    const YearHours hours = yearHours(fx.logbook.flightsSheet(), 2025).value();
    // The second argument plays the part of today. A past year has all 12 months begun, a future
    // year none, and in the current year the running month counts, so 15 June gives 6.
    QCOMPARE(hoursChartModel(hours, QDate(2026, 1, 2)).monthsBegun, 12);
    QCOMPARE(hoursChartModel(hours, QDate(2024, 12, 31)).monthsBegun, 0);
    const HoursChartModel model = hoursChartModel(hours, QDate(2025, 6, 15));
    QCOMPARE(model.monthsBegun, 6);
    const QFont font = fontOf(u"DejaVu Sans"_s, 11);
    const QImage image = hoursChartImage(model, QSize(1280, 760), font);
    const HoursChartLayout layout = layoutHoursChart(model, QRectF(0, 0, 1280, 760), font, &image);
    // The line runs from January to June and stops there: neither a segment nor a marker after.
    const auto midway = [&](size_t i) {
        // The middle of the segment from month i to the next one, so i may be at most 10. The
        // layout has points for the months to come as well, which is how the test knows where a
        // line must be absent.
        return ((layout.smuPoints[i] + layout.smuPoints[i + 1]) / 2).toPoint();
    };
    // May to June, the last segment that is drawn.
    QVERIFY(sameColour(image.pixel(midway(4)), kHoursSmuColour));
    // From June to July up to November to December.
    for (size_t i = 5; i < 11; ++i)
        QVERIFY2(!sameColour(image.pixel(midway(i)), kHoursSmuColour),
                 QByteArray::number(int(i)).constData());
    const QPoint october = layout.smuPoints[9].toPoint() + QPoint(qRound(layout.plot.width() / 100), 0);
    QVERIFY(!sameColour(image.pixel(october), kHoursSmuColour));
}

// Small, large, bold and narrow faces. Qt replaces a family that is not installed by another, so
// the checks rely on measured widths and not on fixed numbers.
void tst_HoursChart::textsFitAnyFont_data() {
    QTest::addColumn<QFont>("font");
    QTest::newRow("DejaVu Sans 6") << fontOf(u"DejaVu Sans"_s, 6);
    QTest::newRow("DejaVu Sans 11") << fontOf(u"DejaVu Sans"_s, 11);
    QTest::newRow("DejaVu Sans 24") << fontOf(u"DejaVu Sans"_s, 24);
    QTest::newRow("DejaVu Serif 16 bold") << fontOf(u"DejaVu Serif"_s, 16, true);
    QTest::newRow("Liberation Sans Narrow 11") << fontOf(u"Liberation Sans Narrow"_s, 11);
}

void tst_HoursChart::textsFitAnyFont() {
    QFETCH(QFont, font);
    HoursFixture fx;
    const HoursChartModel model = hoursChartModel(yearHours(fx.logbook.flightsSheet(), 2025).value());
    QImage device(10, 10, QImage::Format_ARGB32_Premultiplied);
    // 3780 dots per metre is about 96 dpi, which fixes how points become pixels: 11 points are
    // some 14.7 pixels. The metrics below must use this same device, or they would measure another
    // size than the layout did.
    device.setDotsPerMeterX(3780);
    device.setDotsPerMeterY(3780);
    const QFontMetricsF fm(font, &device);
    const QSizeF least = hoursChartMinimumSize(font, &device);
    // The least size is the tightest case the chart promises to fit, so it is checked along with a
    // common size and a roomy one.
    for (const QSizeF& size : {least, QSizeF(1280, 760), least * 2}) {
        const QRectF area(QPointF(0, 0), size);
        const HoursChartLayout layout = layoutHoursChart(model, area, font, &device);
        const QByteArray where = QByteArray::number(size.width()) + "×" + QByteArray::number(size.height());
        QVERIFY2(area.contains(layout.plot), where.constData());
        for (size_t i = 0; i < 12; ++i) {
            // When the layout chooses short names, the text that has to fit is the first three
            // letters.
            const QString name = layout.shortMonthNames ? model.months[i].name.left(3) : model.months[i].name;
            QVERIFY2(fm.horizontalAdvance(name) <= layout.monthLabelRects[i].width(),
                     (where + " " + name.toUtf8()).constData());
            QVERIFY2(area.contains(layout.monthLabelRects[i]), where.constData());
        }
        for (size_t i = 0; i < 3; ++i) {
            QVERIFY2(area.contains(layout.legend[i].text), where.constData());
            QVERIFY2(layout.legend[i].text.bottom() <= layout.axisCaption.top(), where.constData());
            // Starting at i + 1 compares each pair of legend entries once; text and swatch are
            // joined so that neither may touch another entry.
            for (size_t j = i + 1; j < 3; ++j)
                QVERIFY2(!layout.legend[i]
                              .text.united(layout.legend[i].swatch)
                              .intersects(layout.legend[j].text.united(layout.legend[j].swatch)),
                         where.constData());
        }
        // Tick labels left of the plot, the widest one included.
        for (int k = 0; k <= layout.axis.steps; ++k)
            QVERIFY2(fm.horizontalAdvance(hoursAxisLabel(k * layout.axis.step, layout.axis)) <=
                         layout.plot.left() - area.left(),
                     where.constData());
        // The caption clears the top tick's label, which is centred on the plot's top edge.
        QVERIFY2(layout.axisCaption.bottom() <= layout.plot.top() - fm.height() / 2, where.constData());
    }
    // At the least size the month names are shortened, yet still there.
    QVERIFY(layoutHoursChart(model, QRectF(QPointF(0, 0), least), font, &device).shortMonthNames);
}

// Font metrics and text painting need a GUI application object, so the guiless main would not do
// here.
QTEST_MAIN(tst_HoursChart)
#include "tst_HoursChart.moc"
