/*
 * Writes a fixed list of flights into a logbook and sums the same list by month without reading
 * the logbook back. A test can so compare the program's figures with sums reached by a separate
 * path.
 */
#include "support/HoursFixture.h"

using namespace Qt::StringLiterals;

namespace skyledger::test {

namespace {

// Exercise 101 goes with night flights and 1 with the rest, a flight without a mark included.
FixtureFlight flight(const QDate& date, const QString& dayNight, int total, int smu,
                     const QString& type = u"Л-39"_s) {
    FixtureFlight f;
    f.date = date;
    f.dayNight = dayNight;
    f.type = type;
    f.exercise = LogbookFixture::exerciseText(dayNight == u"Н" ? 101 : 1);
    f.totalMinutes = total;
    f.smuMinutes = smu;
    return f;
}

} // namespace

HoursFixture::HoursFixture() {
    flights = {flight(QDate(2024, 12, 30), u"Д"_s, 90, 20), flight(QDate(2024, 12, 31), u"Н"_s, 60, 60),
               flight(QDate(2025, 1, 1), u"Д"_s, 45, 10), flight(QDate(2025, 1, 15), u"Н"_s, 75, 30),
               flight(QDate(2025, 1, 15), u"Д"_s, 50, 0, u"Су-25"_s)};
    FixtureFlight instructor = flight(QDate(2025, 3, 3), u"Д"_s, 40, 15);
    instructor.seat = u"И"_s;
    instructor.exercise = u"Инстр. по упр.5 полёт"_s;
    flights.push_back(instructor);
    FixtureFlight unmarked = flight(QDate(2025, 5, 14), QString(), 33, 0);
    flights.push_back(unmarked);
    // 12 x 150 min = 1800 min, or 30 hours of day flying; with the night flight of 20 June the
    // month has 13 flights.
    for (int day = 1; day <= 12; ++day)
        flights.push_back(flight(QDate(2025, 6, day), u"Д"_s, 150, 25));
    flights.push_back(flight(QDate(2025, 6, 20), u"Н"_s, 120, 120));
    flights.push_back(flight(QDate(2025, 12, 31), u"Н"_s, 55, 55));
    flights.push_back(flight(QDate(2026, 1, 1), u"Д"_s, 65, 5));
    for (const FixtureFlight& f : flights)
        logbook.flight(f);
}

std::array<HoursFixture::Month, 12> HoursFixture::expected(int year) const {
    std::array<Month, 12> months{};
    for (const FixtureFlight& f : flights) {
        // A flight with neither mark is left out of the flight count too, so May 2025 stays all
        // zero.
        if (f.date.year() != year || (f.dayNight != u"Д" && f.dayNight != u"Н")) continue;
        Month& m = months[static_cast<size_t>(f.date.month() - 1)];
        ++m.flights;
        (f.dayNight == u"Д" ? m.day : m.night) += f.totalMinutes;
        m.smu += f.smuMinutes;
    }
    return months;
}

} // namespace skyledger::test
