#include "base/DateText.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace skyledger {

QString dateToText(const QDate& date) {
    if (!date.isValid() || date.year() < 0) return date.toString(u"dd.MM.yy"_s);
    // Written out by hand: QDate::toString goes through the calendar and locale machinery, and
    // an import turns tens of thousands of dates into text.
    // One conversion from the day number (each of day(), month() and year() makes its own).
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    const int digits[] = {day / 10, day % 10, month / 10, month % 10, year % 100 / 10, year % 10};
    QString text(8, u'.');
    for (int k = 0; k < 6; ++k)
        text[k + k / 2] = QChar(u'0' + digits[k]);
    return text;
}

int fullYearOfTwoDigits(int yy) {
    return yy < 30 ? 2000 + yy : 1900 + yy;
}

std::optional<QDate> parseDateText(const QString& text) {
    // d.m.yy with 1-2 digit day and month, a 2- or 4-digit year, ASCII blanks around; read by
    // hand rather than by a regular expression, as an import reads one a line.
    const auto blank = [](QChar c) { return c == u' ' || (c.unicode() >= 9 && c.unicode() <= 13); };
    qsizetype from = 0, to = text.size();
    while (from < to && blank(text.at(from)))
        ++from;
    while (to > from && blank(text.at(to - 1)))
        --to;
    int parts[3] = {0, 0, 0};
    int lengths[3] = {0, 0, 0};
    int part = 0;
    for (qsizetype i = from; i < to; ++i) {
        const QChar c = text.at(i);
        if (c == u'.' && part < 2) {
            ++part;
        } else if (c.unicode() >= u'0' && c.unicode() <= u'9' && lengths[part] < 4) {
            parts[part] = parts[part] * 10 + (c.unicode() - u'0');
            ++lengths[part];
        } else {
            return std::nullopt;
        }
    }
    if (part != 2 || lengths[0] < 1 || lengths[0] > 2 || lengths[1] < 1 || lengths[1] > 2 ||
        (lengths[2] != 2 && lengths[2] != 4))
        return std::nullopt;
    const int day = parts[0];
    const int month = parts[1];
    const int year = lengths[2] == 2 ? fullYearOfTwoDigits(parts[2]) : parts[2];
    const QDate d(year, month, day);
    if (!d.isValid()) return std::nullopt;
    return d;
}

static const QDate epoch1900(1899, 12, 30); // serial 0 in the "after February 1900" reckoning
static const QDate epoch1904(1904, 1, 1);

double dateToSerial(const QDate& date, bool date1904) {
    if (date1904) return static_cast<double>(epoch1904.daysTo(date));
    double serial = static_cast<double>(epoch1900.daysTo(date));
    if (serial < 61) serial -= 1; // before the phantom 29.02.1900 serials are one lower
    return serial;
}

QDate serialToDate(double serial, bool date1904) {
    // Far beyond any calendar date (NaN included) there is no date; the test also keeps the
    // conversion to an integer defined.
    if (!(std::abs(serial) < 1e11)) return {};
    const auto days = static_cast<qint64>(std::floor(serial));
    if (date1904) return epoch1904.addDays(days);
    if (days == 60) return QDate(1900, 2, 28); // the phantom 29.02.1900 has no real date
    if (days < 60) return epoch1900.addDays(days + 1);
    return epoch1900.addDays(days);
}

} // namespace skyledger
