#include "base/DateText.h"

#include <QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;

namespace skyledger {

QString dateToText(const QDate& date) {
    return date.toString(u"dd.MM.yy"_s);
}

int fullYearOfTwoDigits(int yy) {
    return yy < 30 ? 2000 + yy : 1900 + yy;
}

std::optional<QDate> parseDateText(const QString& text) {
    static const QRegularExpression re(uR"(^\s*(\d{1,2})\.(\d{1,2})\.(\d{2}|\d{4})\s*$)"_s);
    const auto m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const int day = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    int year = m.captured(3).toInt();
    if (m.captured(3).size() == 2) year = fullYearOfTwoDigits(year);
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
