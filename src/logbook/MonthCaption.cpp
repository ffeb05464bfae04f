#include "logbook/MonthCaption.h"

#include "base/DateText.h"
#include "base/SharedState.h"

#include <QRegularExpression>

#include <array>

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {

// The year a caption names for the last two characters of a date text or period key. Two digits
// stand for 1930-2029; the summaries read the two digits before " г." back, so only the century is
// added. Anything else (an empty date) is kept after "20", as a caption has always shown it.
QString captionYear(const QString& keyText) {
    const QString yy = keyText.right(2);
    if (yy.size() == 2 && yy.at(0).isDigit() && yy.at(1).isDigit() && yy.at(0).unicode() < 128 &&
        yy.at(1).unicode() < 128)
        return QString::number(fullYearOfTwoDigits(yy.toInt()));
    return u"20"_s + yy;
}

} // namespace

QString monthName(const QString& twoDigitMonth) {
    static const std::array<QString, 12> names{u"Январь"_s,   u"Февраль"_s, u"Март"_s,   u"Апрель"_s,
                                               u"Май"_s,      u"Июнь"_s,    u"Июль"_s,   u"Август"_s,
                                               u"Сентябрь"_s, u"Октябрь"_s, u"Ноябрь"_s, u"Декабрь"_s};
    static const std::array<QString, 12> keys{u"01"_s, u"02"_s, u"03"_s, u"04"_s, u"05"_s, u"06"_s,
                                              u"07"_s, u"08"_s, u"09"_s, u"10"_s, u"11"_s, u"12"_s};
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == twoDigitMonth) return names[i];
    return {};
}

std::optional<QDate> monthOfCaption(const QString& caption) {
    static const QRegularExpression form(u"^\\s*(\\S+)\\s+(\\d{4})\\s*г\\.?\\s*$"_s);
    const auto m = form.match(caption);
    if (!m.hasMatch()) return std::nullopt;
    for (int month = 1; month <= 12; ++month)
        if (monthName(QString::asprintf("%02d", month)).compare(m.captured(1), Qt::CaseInsensitive) == 0)
            return QDate(m.captured(2).toInt(), month, 1);
    return std::nullopt;
}

QString monthCaption(CaptionContext context, const SharedState& state) {
    switch (context) {
    case CaptionContext::CurrentYear:
    case CaptionContext::LastYear:
        return state.YearCaption;
    case CaptionContext::CurrentMonth:
    case CaptionContext::LastMonth:
        return monthName(state.CaptionMonth) + u"  "_s + captionYear(state.PeriodKey) + u" г."_s;
    case CaptionContext::Flight:
    case CaptionContext::Period:
        break;
    }
    return monthName(state.CaptionMonth) + u"  "_s + captionYear(state.FlightDate) + u" г."_s;
}

QString flightMonthCaption(const QString& flightDateText) {
    return monthName(flightDateText.mid(3, 2)) + u"  "_s + captionYear(flightDateText) + u" г."_s;
}

} // namespace skyledger
