#pragma once

#include "base/Result.h"
#include "summaries/MonthlyHours.h"

#include <QColor>
#include <QDate>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <array>
#include <optional>

class QPainter;
class QPaintDevice;

namespace skyledger {

// The colours of the day and night bars and of the complex-weather line.
inline const QColor kHoursDayColour{0xF2, 0xB1, 0x34};
inline const QColor kHoursNightColour{0x2C, 0x3E, 0x6B};
inline const QColor kHoursSmuColour{0xC6, 0x28, 0x28};

// What the chart of the hours shows, in hours: a bar per month of day and night stacked, the time
// in complex weather as a line.
struct HoursChartMonth {
    QString name; // "Январь"
    double dayHours = 0;
    double nightHours = 0;
    double smuHours = 0;
};

struct HoursChartModel {
    int year = 0;
    std::array<HoursChartMonth, 12> months;
    bool noFlights = true; // the year has no flight: the picture says so in place of bars
    // Months of the year that have begun (12 for a past year): the complex-weather line stops at the
    // last of them, since a month still to come has no figure yet, only an empty bar.
    int monthsBegun = 12;

    QString title() const;
    double largestHours() const; // the tallest bar or point of the line
};

// The chart of a year's hours; `today` (when given) ends the complex-weather line at its month.
HoursChartModel hoursChartModel(const YearHours& hours, const QDate& today = {});

// A nice vertical axis: `steps` ticks of `step` hours from 0, the top at or above the largest value.
struct HoursAxis {
    double step = 1;
    int steps = 1;
    double top() const { return step * steps; }
};

// The smallest step of 5, 10, 15, 30 minutes or 1, 2, 5 × 10ⁿ hours that reaches `largestHours` in
// at most `maxSteps` ticks (an empty year gets 0-1 h).
HoursAxis hoursAxis(double largestHours, int maxSteps);

// A tick's label: whole hours ("120"), or h:mm below one-hour steps ("1:30").
QString hoursAxisLabel(double hours, const HoursAxis& axis);

// Where everything goes in a given area, from the fonts' own measurements: the picture is painted
// from this, and the tests read the bars back from it.
struct HoursChartLayout {
    QRectF titleRect;
    QRectF plot; // inside the axes; the value 0 lies on its bottom edge
    HoursAxis axis;
    double pixelsPerHour = 0;
    std::array<QRectF, 12> dayBars;   // from the axis up
    std::array<QRectF, 12> nightBars; // stacked on the day bar
    std::array<QPointF, 12> smuPoints;
    std::array<QRectF, 12> monthLabelRects;
    bool shortMonthNames = false;
    bool barValues = false; // each month's total written above its bar (when every one fits)
    struct LegendItem {
        QRectF swatch;
        QRectF text;
    };
    std::array<LegendItem, 3> legend; // day, night, complex weather
    QRectF axisCaption;               // "часы" above the tick labels
};

HoursChartLayout layoutHoursChart(const HoursChartModel& model, const QRectF& area, const QFont& font,
                                  const QPaintDevice* device);

// The least size in which every text fits at this font (month names shortened).
QSizeF hoursChartMinimumSize(const QFont& font, const QPaintDevice* device);

// Paints the chart into `area` with the painter's font on a white ground.
void paintHoursChart(QPainter& painter, const QRectF& area, const HoursChartModel& model);

// The picture as an image of `size` pixels at 96 dpi.
QImage hoursChartImage(const HoursChartModel& model, const QSize& size, const QFont& font);

// Writes the picture to a .png (1280 × 760 pixels) or a .pdf (one landscape A4 page) file, as the
// suffix says; the file is replaced only once the whole picture is written. Needs a QGuiApplication.
Status writeHoursChart(const HoursChartModel& model, const QString& path, const QFont& font);

} // namespace skyledger
