/*
 * Turns typed text into a cell value and, where the text suggests one, a number format. The tests
 * run in a fixed order and the first match wins: number, percentage, duration, date, boolean, then
 * text. They look at the trimmed text, but a text value keeps its spaces as typed.
 */
#include "workbook/edit/TypedInput.h"

#include "base/DateText.h"
#include "base/VbValue.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace skyledger::xls {

TypedValue parseTypedInput(const QString& text, bool cellIsText, bool date1904) {
    const QString t = text.trimmed();
    if (text.isEmpty()) return {};
    if (cellIsText) return {CellValue::fromText(text), {}};
    if (t.isEmpty()) return {CellValue::fromText(text), {}};

    if (const auto n = strictNumber(t)) return {CellValue::fromNumber(*n), {}};

    if (t.endsWith(u'%')) {
        if (const auto n = strictNumber(t.chopped(1))) {
            // "5%" becomes 0.05 with format 0%; a point or comma in the text picks 0.00% instead.
            const bool decimals = t.contains(u'.') || t.contains(u',');
            return {CellValue::fromNumber(*n / 100.0), decimals ? u"0.00%"_s : u"0%"_s};
        }
    }

    // Hours and minutes (and seconds); minutes beyond 59 carry into the hours, so 1:75 is 2:15.
    static const QRegularExpression duration(uR"(^(\d{1,5}):(\d{1,2})(?::(\d{1,2}))?$)"_s);
    if (const auto m = duration.match(t); m.hasMatch()) {
        // "1:05:30" is 3600 + 300 + 30 = 3930 seconds, stored as a part of a day.
        const qint64 seconds = m.captured(1).toLongLong() * 3600 + m.captured(2).toLongLong() * 60 +
                               (m.capturedLength(3) ? m.captured(3).toLongLong() : 0);
        return {CellValue::fromNumber(static_cast<double>(seconds) / 86400.0),
                m.capturedLength(3) ? u"[h]:mm:ss"_s : u"[h]:mm"_s};
    }

    if (const auto date = parseDateText(t)) {
        // Looks at what follows the second point: "2004" has four characters, "04" does not.
        const bool fullYear = t.section(u'.', 2).trimmed().size() == 4;
        return {CellValue::fromNumber(dateToSerial(*date, date1904)),
                fullYear ? u"dd.mm.yyyy"_s : u"dd.mm.yy"_s};
    }

    if (t.compare(u"TRUE"_s, Qt::CaseInsensitive) == 0 || t.compare(u"ИСТИНА"_s, Qt::CaseInsensitive) == 0)
        return {CellValue::fromBoolean(true), {}};
    if (t.compare(u"FALSE"_s, Qt::CaseInsensitive) == 0 || t.compare(u"ЛОЖЬ"_s, Qt::CaseInsensitive) == 0)
        return {CellValue::fromBoolean(false), {}};

    return {CellValue::fromText(text), {}};
}

} // namespace skyledger::xls
