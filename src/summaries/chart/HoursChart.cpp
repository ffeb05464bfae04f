/*
 * Draws a year's flying hours as stacked day and night bars with a line for complex weather, on
 * any painter or into a PNG or PDF file. hoursChartModel turns the yearly sums into hours,
 * layoutHoursChart computes every rectangle and point from them, and paintHoursChart draws that
 * layout without measuring the months again. Distances are multiples of the font's line height, so
 * screen, image and page share one geometry. The font and the device must be the same for layout
 * and painting, or texts no longer fit their boxes.
 */
#include "summaries/chart/HoursChart.h"

#include "logbook/MonthCaption.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {

const QColor kInk(0x22, 0x22, 0x22);
const QColor kGridColour(0xDD, 0xDD, 0xDD);

// The sizes of the picture in units of the font's line height, so that it scales with any font.
constexpr double kMargin = 1.0;
constexpr double kBarShare = 0.62;   // of a month's slot
constexpr double kTickSpacing = 1.8; // the least distance between two ticks
constexpr int kMostTicks = 10;
constexpr double kPlotLeast = 6.0; // the least plot height

const QString kAxisCaption = u"часы"_s;

// `item` must be 0 to 2. The order is shared with the swatches in layoutLegend and
// paintHoursChart, so all three change together.
QString legendText(int item) {
    static const QString texts[] = {u"День"_s, u"Ночь"_s, u"СМУ"_s};
    return texts[item];
}

QFont titleFontOf(const QFont& font) {
    QFont title(font);
    title.setBold(true);
    if (font.pointSizeF() > 0)
        title.setPointSizeF(font.pointSizeF() * 1.25);
    else
        title.setPixelSize(static_cast<int>(std::lround(font.pixelSize() * 1.25)));
    return title;
}

QString shortMonthName(const QString& name) {
    return name.left(3);
}

// The complex-weather hours stay out of this sum; they have a line of their own.
double totalHours(const HoursChartMonth& m) {
    return m.dayHours + m.nightHours;
}

// durationText is given days, so this undoes the × 24 of hoursChartModel: 36 hours go in as 1.5.
QString barValueText(const HoursChartMonth& m) {
    return durationText(totalHours(m) / 24);
}

// The widest tick label an axis of at most 10 ticks up to `top` hours needs.
double tickLabelWidth(const HoursAxis& axis, const QFontMetricsF& fm) {
    double width = 0;
    for (int k = 0; k <= axis.steps; ++k)
        width = std::max(width, fm.horizontalAdvance(hoursAxisLabel(k * axis.step, axis)));
    return width;
}

// Legend items flowed into centred rows no wider than `width`; returns the height taken.
double layoutLegend(HoursChartLayout& layout, const QFontMetricsF& fm, double left, double top,
                    double width) {
    const double em = fm.height();
    const double gap = 1.5 * em;
    std::array<double, 3> widths{};
    // The third swatch is wider because it shows a piece of line with a marker on it, not a filled
    // box.
    std::array<double, 3> swatchWidths{0.9 * em, 0.9 * em, 1.6 * em};
    for (int i = 0; i < 3; ++i)
        widths[i] = swatchWidths[i] + 0.4 * em + fm.horizontalAdvance(legendText(i));
    int first = 0;
    double y = top;
    // Each row takes its first item unconditionally, so the loop advances even when that item is
    // wider than `width`; such a row starts at `left`. With items of 5, 5 and 6 em and a width of
    // 12 em, the first two fill a row (5 + 1.5 + 5 = 11.5), the third gets its own, and the height
    // returned is 2 em.
    while (first < 3) {
        int last = first;
        double rowWidth = widths[first];
        while (last + 1 < 3 && rowWidth + gap + widths[last + 1] <= width)
            rowWidth += gap + widths[++last];
        double x = left + std::max(0.0, (width - rowWidth) / 2);
        for (int i = first; i <= last; ++i) {
            const double sw = swatchWidths[i];
            const double sh = i == 2 ? em : 0.9 * em;
            layout.legend[i].swatch = QRectF(x, y + (em - sh) / 2, sw, sh);
            layout.legend[i].text = QRectF(x + sw + 0.4 * em, y, widths[i] - sw - 0.4 * em, em);
            x += widths[i] + gap;
        }
        y += em;
        first = last + 1;
    }
    return y - top;
}

} // namespace

QString HoursChartModel::title() const {
    return u"Налёт по месяцам, %1 г."_s.arg(year);
}

// The line is compared as well as the stacked bars, so that its points also stay inside the axis.
double HoursChartModel::largestHours() const {
    double largest = 0;
    for (const HoursChartMonth& m : months)
        largest = std::max({largest, totalHours(m), m.smuHours});
    return largest;
}

HoursChartModel hoursChartModel(const YearHours& hours, const QDate& today) {
    HoursChartModel model;
    model.year = hours.year;
    // Seen from May 2024, the year 2023 has 12 months begun, 2024 has 5 and 2025 has none. An
    // invalid date leaves the model's default in place.
    if (today.isValid())
        model.monthsBegun = today.year() > hours.year ? 12 : today.year() < hours.year ? 0 : today.month();
    // Judged by the number of flights and not by hours, so a year whose flights add up to zero
    // time still counts as flown.
    model.noFlights = hours.flights() == 0;
    for (int i = 0; i < 12; ++i) {
        const MonthHours& m = hours.months[static_cast<size_t>(i)];
        HoursChartMonth& shown = model.months[static_cast<size_t>(i)];
        shown.name = monthName(u"%1"_s.arg(i + 1, 2, 10, QChar(u'0')));
        // The sums are kept as fractions of a day: 0.5 becomes 12 hours.
        shown.dayHours = m.dayDays * 24;
        shown.nightHours = m.nightDays * 24;
        shown.smuHours = m.smuDays * 24;
    }
    return model;
}

// Picks the smallest step that reaches the largest value in at most maxSteps steps. For 23 hours
// and 5 steps, 1 would need 23 and 2 would need 12, but 5 needs 5, so the axis ends at 25. The
// limit is raised to at least 1, as the search for a large enough step could not end with 0.
HoursAxis hoursAxis(double largestHours, int maxSteps) {
    maxSteps = std::max(1, maxSteps);
    // An empty year gets 0-1 h; a sum beyond any number would never be reached by a step.
    const double largest = largestHours > 0 && std::isfinite(largestHours) ? largestHours : 1.0;
    // Minutes first, then 1, 2, 5 × 10ⁿ hours.
    static const double minuteSteps[] = {5.0 / 60, 10.0 / 60, 15.0 / 60, 30.0 / 60};
    const auto fits = [&](double step) {
        // A hair of tolerance so that a month of exactly 10:00 stays on a 0-10 axis.
        return std::ceil(largest / step - 1e-9) <= maxSteps;
    };
    const auto axisOf = [&](double step) {
        // Called only after `fits`, so the count is within maxSteps and the cast to int cannot
        // overflow. The lower bound of 1 keeps an axis from having no length, which
        // layoutHoursChart divides by.
        return HoursAxis{step, std::max(1, static_cast<int>(std::ceil(largest / step - 1e-9)))};
    };
    for (double step : minuteSteps)
        if (fits(step)) return axisOf(step);
    for (double decade = 1;; decade *= 10)
        for (double m : {1.0, 2.0, 5.0})
            if (fits(m * decade)) return axisOf(m * decade);
}

QString hoursAxisLabel(double hours, const HoursAxis& axis) {
    // Steps such as 5/60 are not exact in binary, so the value is rounded to whole minutes before
    // it is split. With a quarter-hour step the fifth tick, 1.25 hours, is 75 minutes and reads
    // 1:15.
    const long long minutes = std::llround(hours * 60);
    if (axis.step >= 1) return QString::number(minutes / 60);
    return u"%1:%2"_s.arg(minutes / 60).arg(minutes % 60, 2, 10, QChar(u'0'));
}

HoursChartLayout layoutHoursChart(const HoursChartModel& model, const QRectF& area, const QFont& font,
                                  const QPaintDevice* device) {
    // Measuring against the target device matters because the same point size takes more pixels at
    // 300 dpi than on a screen.
    const QFontMetricsF fm(font, device);
    const QFontMetricsF titleFm(titleFontOf(font), device);
    const double em = fm.height();
    HoursChartLayout layout;
    const QRectF inner = area.adjusted(kMargin * em, kMargin * em, -kMargin * em, -kMargin * em);

    layout.titleRect = QRectF(inner.left(), inner.top(), inner.width(), titleFm.height());
    double y = layout.titleRect.bottom() + 0.5 * em;
    y += layoutLegend(layout, fm, inner.left(), y, inner.width()) + 0.6 * em;
    layout.axisCaption = QRectF(inner.left(), y, fm.horizontalAdvance(kAxisCaption), em);
    // Below the caption room for the top tick's label, centred on the plot's top edge, and for the
    // value written above the tallest bar.
    const double plotTop = y + 1.7 * em;
    // In an area that is too small the plot keeps a height of one line and runs past the edge, so
    // its height never becomes zero or negative.
    const double plotBottom = std::max(plotTop + em, inner.bottom() - 1.3 * em);
    // A plot 10 em high has room for 10 / 1.8 = 5 whole steps, one of 30 em would have 16 and is
    // held to 10, and a very low one still gets 1.
    const int maxSteps =
        std::clamp(static_cast<int>((plotBottom - plotTop) / (kTickSpacing * em)), 1, kMostTicks);
    // The order is fixed from here: the plot's height limits the steps, the steps decide the
    // labels, and the widest label decides where the plot begins on the left.
    layout.axis = hoursAxis(model.largestHours(), maxSteps);
    const double labels = tickLabelWidth(layout.axis, fm);
    layout.plot =
        QRectF(QPointF(inner.left() + labels + 0.5 * em, plotTop), QPointF(inner.right(), plotBottom));
    layout.pixelsPerHour = layout.plot.height() / layout.axis.top();

    const double slot = layout.plot.width() / 12;
    const double barWidth = slot * kBarShare;
    double widestName = 0;
    for (const HoursChartMonth& m : model.months)
        widestName = std::max(widestName, fm.horizontalAdvance(m.name));
    // One name too wide for its slot shortens all twelve, so the captions stay uniform. The bar
    // values below follow the same rule, but disappear altogether.
    layout.shortMonthNames = widestName + 0.3 * em > slot;
    layout.barValues = !model.noFlights;
    for (const HoursChartMonth& m : model.months)
        if (fm.horizontalAdvance(barValueText(m)) > slot - 0.1 * em) layout.barValues = false;

    for (size_t i = 0; i < 12; ++i) {
        const HoursChartMonth& m = model.months[i];
        const double centre = layout.plot.left() + slot * (static_cast<double>(i) + 0.5);
        const double day = m.dayHours * layout.pixelsPerHour;
        const double night = m.nightHours * layout.pixelsPerHour;
        // y grows downwards, so a bar's top is its base minus its height, and the night bar stands
        // on the day bar's top. At 10 pixels an hour with the base at 300, 6 day hours reach up to
        // 240 and 2 night hours from there to 220.
        layout.dayBars[i] = QRectF(centre - barWidth / 2, layout.plot.bottom() - day, barWidth, day);
        layout.nightBars[i] = QRectF(centre - barWidth / 2, layout.dayBars[i].top() - night, barWidth, night);
        layout.smuPoints[i] = QPointF(centre, layout.plot.bottom() - m.smuHours * layout.pixelsPerHour);
        layout.monthLabelRects[i] = QRectF(centre - slot / 2, layout.plot.bottom() + 0.3 * em, slot, em);
    }
    return layout;
}

// The terms repeat the spacing of layoutHoursChart and layoutLegend, so a distance changed there
// has to change here too. Month names are measured in their short form; there may be no room for
// bar values at this size.
QSizeF hoursChartMinimumSize(const QFont& font, const QPaintDevice* device) {
    const QFontMetricsF fm(font, device);
    const QFontMetricsF titleFm(titleFontOf(font), device);
    const double em = fm.height();
    double month = 0;
    for (int i = 1; i <= 12; ++i)
        month = std::max(month,
                         fm.horizontalAdvance(shortMonthName(monthName(u"%1"_s.arg(i, 2, 10, QChar(u'0'))))) +
                             0.3 * em);
    const double ticks = fm.horizontalAdvance(u"0000"_s);
    // All three items on one row: two gaps, two box swatches, the line swatch and three spaces
    // before the texts. This is why the height below allows for a single legend row.
    double legend = 2 * 1.5 * em + 0.9 * em * 2 + 1.6 * em + 3 * 0.4 * em;
    for (int i = 0; i < 3; ++i)
        legend += fm.horizontalAdvance(legendText(i));
    const double width =
        std::max({2 * kMargin * em + ticks + 0.5 * em + 12 * month, 2 * kMargin * em + legend,
                  2 * kMargin * em + titleFm.horizontalAdvance(u"Налёт по месяцам, 0000 г."_s)});
    const double height = 2 * kMargin * em + titleFm.height() + 0.5 * em + em + 0.6 * em + 1.7 * em +
                          kPlotLeast * em + 1.3 * em;
    return {std::ceil(width), std::ceil(height)};
}

void paintHoursChart(QPainter& painter, const QRectF& area, const HoursChartModel& model) {
    const QFont font = painter.font();
    const HoursChartLayout layout = layoutHoursChart(model, area, font, painter.device());
    const QFontMetricsF fm(font, painter.device());
    const double em = fm.height();
    // A line never gets thinner than one unit, and grows with the font: 50 units of line height
    // give about 3.
    const double thin = std::max(1.0, em / 16);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillRect(area, Qt::white);

    painter.setFont(titleFontOf(font));
    painter.setPen(kInk);
    painter.drawText(layout.titleRect, Qt::AlignCenter, model.title());
    painter.setFont(font);

    // The legend: day, night, complex weather.
    painter.fillRect(layout.legend[0].swatch, kHoursDayColour);
    painter.fillRect(layout.legend[1].swatch, kHoursNightColour);
    const QRectF lineSwatch = layout.legend[2].swatch;
    painter.setPen(QPen(kHoursSmuColour, em / 8));
    painter.drawLine(QPointF(lineSwatch.left(), lineSwatch.center().y()),
                     QPointF(lineSwatch.right(), lineSwatch.center().y()));
    painter.setBrush(Qt::white);
    painter.drawEllipse(lineSwatch.center(), em / 5, em / 5);
    // drawPath fills with the current brush, so without this reset the complex-weather line
    // further down would be drawn as a white-filled shape.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(kInk);
    for (int i = 0; i < 3; ++i)
        painter.drawText(layout.legend[i].text, Qt::AlignLeft | Qt::AlignVCenter, legendText(i));

    // The axis: grid lines at each tick, their labels on the left, the caption above them.
    const double labelsLeft = layout.axisCaption.left();
    const double labelsWidth = layout.plot.left() - 0.5 * em - labelsLeft;
    // The loop includes both ends, so 5 steps give 6 lines; the one at zero is the base line and
    // takes the ink colour.
    for (int k = 0; k <= layout.axis.steps; ++k) {
        const double hours = k * layout.axis.step;
        const double ty = layout.plot.bottom() - hours * layout.pixelsPerHour;
        painter.setPen(QPen(k == 0 ? kInk : kGridColour, thin));
        painter.drawLine(QPointF(layout.plot.left(), ty), QPointF(layout.plot.right(), ty));
        painter.setPen(kInk);
        painter.drawText(QRectF(labelsLeft, ty - em / 2, labelsWidth, em), Qt::AlignRight | Qt::AlignVCenter,
                         hoursAxisLabel(hours, layout.axis));
    }
    // Drawn after the grid so that the axis covers the left ends of the pale lines.
    painter.setPen(QPen(kInk, thin));
    painter.drawLine(layout.plot.bottomLeft(), layout.plot.topLeft());
    painter.drawText(layout.axisCaption, Qt::AlignLeft | Qt::AlignVCenter, kAxisCaption);

    for (size_t i = 0; i < 12; ++i) {
        const HoursChartMonth& m = model.months[i];
        painter.fillRect(layout.dayBars[i], kHoursDayColour);
        painter.fillRect(layout.nightBars[i], kHoursNightColour);
        painter.setPen(kInk);
        painter.drawText(layout.monthLabelRects[i], Qt::AlignHCenter | Qt::AlignTop,
                         layout.shortMonthNames ? shortMonthName(m.name) : m.name);
        // The night bar's top is the top of the whole stack even when its height is zero, so the
        // value is placed from it, a quarter line above. Months without hours get no value.
        if (layout.barValues && totalHours(m) > 0) {
            const QRectF bar = layout.nightBars[i];
            const QRectF label(layout.monthLabelRects[i].left(), bar.top() - 0.25 * em - em,
                               layout.monthLabelRects[i].width(), em);
            painter.drawText(label, Qt::AlignHCenter | Qt::AlignBottom, barValueText(m));
        }
    }

    if (model.noFlights) {
        painter.setPen(kInk);
        painter.drawText(layout.plot, Qt::AlignCenter, u"Полётов за %1 год нет"_s.arg(model.year));
    } else {
        // The complex-weather line over the bars, a marker at each month.
        const size_t begun = static_cast<size_t>(std::clamp(model.monthsBegun, 0, 12));
        // The line ends at the last month begun, while the bars cover all twelve. With one month
        // begun the path holds only its starting point, and the marker alone shows the value.
        QPainterPath line;
        if (begun > 0) line.moveTo(layout.smuPoints[0]);
        for (size_t i = 1; i < begun; ++i)
            line.lineTo(layout.smuPoints[i]);
        painter.setPen(QPen(kHoursSmuColour, em / 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(line);
        // Set after the path is drawn and before the markers, whose white centres then cover the
        // line beneath them.
        painter.setBrush(Qt::white);
        for (size_t i = 0; i < begun; ++i)
            painter.drawEllipse(layout.smuPoints[i], em / 5, em / 5);
    }
    painter.restore();
}

QImage hoursChartImage(const HoursChartModel& model, const QSize& size, const QFont& font) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // 3780 × 0.0254 = 96.01. The density must be set before the painter measures any text, since
    // the font metrics depend on it.
    image.setDotsPerMeterX(3780); // 96 dpi, the screen the point sizes are meant for
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    paintHoursChart(painter, QRectF(QPointF(0, 0), QSizeF(size)), model);
    // Painting has to be finished before the image is handed out.
    painter.end();
    return image;
}

Status writeHoursChart(const HoursChartModel& model, const QString& path, const QFont& font) {
    // Text cannot be drawn without a QGuiApplication. The cast also gives null when there is no
    // application object at all, so that case ends in the same error.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return Error{u"Рисунок недоступен: нет графической подсистемы."_s, path};
    // The branch further down treats anything that is not png as PDF, so it relies on other
    // endings being turned away here.
    if (!isHoursChartFileName(path))
        return Error{u"Рисунок пишется в файл .png или .pdf, а не «%1»."_s.arg(QFileInfo(path).fileName()),
                     {}};
    const auto failed = [&](const QString& why) {
        return Error{u"Не удалось записать рисунок в файл %1."_s.arg(QDir::toNativeSeparators(path)), why};
    };
    // QSaveFile writes to a temporary file and replaces the target only at commit, so any failure
    // before that leaves an existing picture as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return failed(file.errorString());
    if (QFileInfo(path).suffix().toLower() == u"png") {
        if (!hoursChartImage(model, QSize(1280, 760), font).save(&file, "PNG"))
            return failed(file.errorString());
    } else {
        QPdfWriter writer(&file);
        writer.setTitle(model.title());
        // Set before the painter begins and before the page is measured in pixels, as both depend
        // on it.
        writer.setResolution(300);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(QPageLayout::Landscape);
        QPainter painter;
        if (!painter.begin(&writer)) return failed(u"PDF не создаётся"_s);
        painter.setFont(font);
        // Only the size is used: the painter's origin already lies at the corner inside the page
        // margins.
        const QRectF page(QPointF(0, 0), writer.pageLayout().paintRectPixels(writer.resolution()).size());
        paintHoursChart(painter, page, model);
        // Ending the painter writes the rest of the PDF into the file, so it must happen before
        // the commit below.
        if (!painter.end()) return failed(u"PDF не дописан"_s);
    }
    if (!file.commit()) return failed(file.errorString());
    return Status::success();
}

} // namespace skyledger
