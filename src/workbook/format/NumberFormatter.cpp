/*
 * Turns a cell value and a number format into the text to display. formatValue picks a ";" section
 * by the sign of the number, strips its brackets and hands it to formatDateTime or formatDigits,
 * with generalNumberText as the fallback. Digit patterns and General round through fixedDigits,
 * which works on magnitudes, so its callers add the sign. Each pass scans the section text afresh,
 * so quotes and backslashes have to survive splitting and stripping until the last pass consumes
 * them.
 */
#include "workbook/format/NumberFormatter.h"

#include "base/DateText.h"

#include <QDate>
#include <QLocale>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

namespace skyledger::xls {

namespace {

// Splits a format into its ";" sections, leaving quoted texts and escaped characters alone.
std::vector<QString> splitSections(QStringView format) {
    // Starting with one empty section means that an empty format still yields an element, which
    // the callers' front() relies on.
    std::vector<QString> sections(1);
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'"') quoted = !quoted;
        // The backslash is copied along with its character because later passes need to see the
        // escape. "0\;0" therefore remains one section.
        if (!quoted && c == u'\\' && i + 1 < format.size()) {
            sections.back() += c;
            sections.back() += format[++i];
            continue;
        }
        if (!quoted && c == u';') {
            sections.emplace_back();
            continue;
        }
        sections.back() += c;
    }
    return sections;
}

// Removes colour and condition brackets ("[Red]", "[>100]", "[$-419]") but keeps elapsed-time
// brackets ([h], [mm], [ss]).
QString stripBrackets(const QString& section) {
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'"') quoted = !quoted;
        if (!quoted && c == u'[') {
            const qsizetype close = section.indexOf(u']', i);
            // An unclosed bracket ends the scan and drops the rest of the section.
            if (close < 0) break;
            const QString inner = section.mid(i + 1, close - i - 1).toLower();
            // The inner text must be a run of one letter: "hh" has 2 of 2 and stays, "red" has no
            // such run and goes. Without the empty check "[]" would pass, as zero matches equal
            // zero length.
            const bool elapsed =
                !inner.isEmpty() && (inner.count(u'h') == inner.size() || inner.count(u'm') == inner.size() ||
                                     inner.count(u's') == inner.size());
            if (elapsed) out += section.mid(i, close - i + 1);
            i = close;
            continue;
        }
        out += c;
    }
    return out;
}

// Looks for a date letter outside quotes and escapes. Brackets have to be stripped beforehand: the
// "d" in "[Red]0" would make a plain number format look like a date.
bool sectionIsDateTime(QStringView s) {
    bool quoted = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'"') {
            quoted = !quoted;
            continue;
        }
        if (quoted) continue;
        // These three take the next character as their operand, so a letter there is not a date
        // code.
        if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
            continue;
        }
        const QChar l = c.toLower();
        if (l == u'd' || l == u'm' || l == u'y' || l == u'h' || l == u's') return true;
    }
    return false;
}

// Rounds |v| to `decimals` places with halves going up, as spreadsheets display them (2.675 -> 2.68).
QString fixedDigits(double v, int decimals) {
    const double a = std::fabs(v);
    if (a >= 1e15 || decimals > 15) return QString::number(a, 'f', decimals);
    const double scale = std::pow(10.0, decimals);
    // The small factor lifts products that land just under a half in binary. 1.005 * 100 comes out
    // as 100.49999999999999, is raised slightly above 100.5, and the floor after adding 0.5 gives
    // 101, hence "1.01".
    const double scaled = std::floor(a * scale * (1 + 4 * DBL_EPSILON) + 0.5);
    QString digits = QString::number(scaled, 'f', 0);
    if (decimals == 0) return digits;
    // Guarantees a digit before the point: 0.05 at two places scales to "5", is padded to "005"
    // and splits into "0.05".
    while (digits.size() <= decimals)
        digits.prepend(u'0');
    return digits.left(digits.size() - decimals) + u'.' + digits.right(decimals);
}

QString groupThousands(const QString& integer) {
    QString out;
    const qsizetype n = integer.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A comma goes where the digits left are a multiple of three: "1234567" gets one before
        // index 1 and one before index 4. The i > 0 test keeps "123456" from starting with a
        // comma.
        if (i > 0 && (n - i) % 3 == 0) out += u',';
        out += integer[i];
    }
    return out;
}

QString scientific(double a, int decimals, int expDigits, bool plusSign) {
    // Zero is written out directly because log10(0) is minus infinity and gives no exponent.
    if (a == 0) {
        return (decimals > 0 ? u"0."_s + QString(decimals, u'0') : u"0"_s) + u'E' +
               (plusSign ? u"+"_s : QString()) + QString(expDigits, u'0');
    }
    int exponent = static_cast<int>(std::floor(std::log10(a)));
    double mantissa = a / std::pow(10.0, exponent);
    QString m = fixedDigits(mantissa, decimals);
    // 99960 at two decimals has exponent 4 and mantissa 9.996, which rounds to "10.00". The
    // exponent becomes 5 and 0.9996 is formatted again as "1.00".
    if (m.startsWith(u"10")) { // rounding carried into the next power of ten
        ++exponent;
        m = fixedDigits(mantissa / 10.0, decimals);
    }
    QString e = QString::number(std::abs(exponent));
    while (e.size() < expDigits)
        e.prepend(u'0');
    return m + u'E' + (exponent < 0 ? u"-"_s : (plusSign ? u"+"_s : QString())) + e;
}

// Names are Russian whatever the system locale, in the standalone form used without a day number.
QString monthName(int month, bool full) {
    static const QLocale russian(QLocale::Russian, QLocale::Russia);
    return russian.standaloneMonthName(month, full ? QLocale::LongFormat : QLocale::ShortFormat);
}

QString dayName(int weekday, bool full) {
    static const QLocale russian(QLocale::Russian, QLocale::Russia);
    return russian.standaloneDayName(weekday, full ? QLocale::LongFormat : QLocale::ShortFormat);
}

QString pad2(qint64 v) {
    return v < 10 ? u"0"_s + QString::number(v) : QString::number(v);
}

// A date and time section: d, dd, ddd, dddd, m..mmmm, yy, yyyy, h, hh, mm (minutes next to h or
// s), ss, [h], [m], [s], fractions of a second after s, AM/PM and literal text.
QString formatDateTime(double serial, const QString& section, bool date1904) {
    // Dates and times run from serial 0 to the last moment of 31.12.9999; a value outside (NaN
    // included) is shown as a row of hashes, and never reaches the integer arithmetic below.
    const double endOfSerials = date1904 ? 2957004.0 : 2958466.0;
    if (!(serial >= 0 && serial < endOfSerials)) return u"########"_s;
    // Count the fraction digits shown after seconds, to round the time to what is displayed.
    int fractionDigits = 0;
    {
        // Only zeros directly after "s." count: "ss.000" gives 3, "ss" gives 0.
        const qsizetype dot = section.indexOf(u"s."_s, 0, Qt::CaseInsensitive);
        if (dot >= 0)
            for (qsizetype k = dot + 2; k < section.size() && section[k] == u'0'; ++k)
                ++fractionDigits;
    }
    const double unitsPerDay = 86400.0 * std::pow(10.0, fractionDigits);
    // The whole serial is rounded to the displayed unit before it is split, so carries reach every
    // field. 59.6 seconds under "h:mm:ss" become 60 units and show as 0:01:00, not 0:00:60, and
    // 23:59:59.6 moves on to the next day.
    const auto totalUnits = static_cast<qint64>(std::floor(serial * unitsPerDay + 0.5));
    const qint64 unitsPerSecond = static_cast<qint64>(std::pow(10.0, fractionDigits));
    const qint64 totalSeconds = totalUnits / unitsPerSecond;
    const qint64 fraction = totalUnits % unitsPerSecond;
    const qint64 days = totalSeconds / 86400;
    const qint64 secondsOfDay = totalSeconds % 86400;
    const QDate date = serialToDate(static_cast<double>(days), date1904);
    // Serial 0 is shown as 00.01.1900 and serial 60 as the phantom 29.02.1900.
    int day = date.isValid() ? date.day() : 0;
    int month = date.isValid() ? date.month() : 1;
    int year = date.isValid() ? date.year() : 1900;
    if (!date1904 && days == 0) {
        day = 0;
        month = 1;
        year = 1900;
    } else if (!date1904 && days == 60) {
        day = 29;
        month = 2;
        year = 1900;
    }
    const bool ampm =
        section.contains(u"AM/PM"_s, Qt::CaseInsensitive) || section.contains(u"A/P"_s, Qt::CaseInsensitive);
    qint64 hour = secondsOfDay / 3600;
    const qint64 minute = secondsOfDay / 60 % 60;
    const qint64 second = secondsOfDay % 60;
    // Taken before the hour is folded to twelve: 13 becomes 1, while 0 and 12 both become 12 and
    // could no longer be told apart.
    const bool pm = hour >= 12;
    if (ampm) {
        hour %= 12;
        if (hour == 0) hour = 12;
    }

    QString out;
    const QString lower = section.toLower();
    // Separators and literals leave the flag set, so the ":" in "h:mm" does not hide the hour from
    // the minutes.
    bool lastWasHour = false; // "m" right after h (or before s) means minutes
    const qsizetype n = section.size();
    // There is no increment here because each branch moves i past what it consumed. Codes are
    // matched in the lowercased copy, while literals come from the section itself to keep their
    // case.
    for (qsizetype i = 0; i < n;) {
        const QChar c = lower[i];
        const auto runLength = [&](QChar ch) {
            qsizetype k = i;
            while (k < n && lower[k] == ch)
                ++k;
            return static_cast<int>(k - i);
        };
        if (section[i] == u'"') {
            const qsizetype close = section.indexOf(u'"', i + 1);
            out += section.mid(i + 1, (close < 0 ? n : close) - i - 1);
            i = close < 0 ? n : close + 1;
            continue;
        }
        if (c == u'\\' && i + 1 < n) {
            out += section[i + 1];
            i += 2;
            continue;
        }
        if (c == u'_' && i + 1 < n) {
            // "_x" asks for a gap as wide as x; in plain text it becomes one space.
            out += u' ';
            i += 2;
            continue;
        }
        if (c == u'*' && i + 1 < n) {
            i += 2;
            continue;
        }
        if (c == u'[') {
            const qsizetype close = section.indexOf(u']', i);
            const QString inner = lower.mid(i + 1, close - i - 1);
            if (inner.startsWith(u'h')) {
                // Elapsed codes use the running total instead of the wrapped clock value: serial
                // 1.5 is 129600 seconds, so "[h]:mm" gives 36:00.
                const QString h = QString::number(totalSeconds / 3600);
                out += inner.size() > 1 && h.size() < 2 ? u"0"_s + h : h;
                lastWasHour = true;
            } else if (inner.startsWith(u'm')) {
                const QString m = QString::number(totalSeconds / 60);
                out += inner.size() > 1 && m.size() < 2 ? u"0"_s + m : m;
                lastWasHour = false;
            } else if (inner.startsWith(u's')) {
                const QString s = QString::number(totalSeconds);
                out += inner.size() > 1 && s.size() < 2 ? u"0"_s + s : s;
            }
            i = close < 0 ? n : close + 1;
            continue;
        }
        // Matched whole, otherwise the A would be copied as a literal and the M read as a month.
        if (lower.mid(i, 5) == u"am/pm"_s) {
            out += pm ? u"PM"_s : u"AM"_s;
            i += 5;
            continue;
        }
        if (lower.mid(i, 3) == u"a/p"_s) {
            out += pm ? u"P"_s : u"A"_s;
            i += 3;
            continue;
        }
        if (c == u'y') {
            const int len = runLength(u'y');
            out += len <= 2 ? pad2(year % 100) : QString::number(year);
            i += len;
            continue;
        }
        if (c == u'd') {
            const int len = runLength(u'd');
            if (len == 1)
                out += QString::number(day);
            else if (len == 2)
                out += pad2(day);
            else
                out += date.isValid() ? dayName(date.dayOfWeek(), len >= 4) : QString();
            i += len;
            continue;
        }
        if (c == u'h') {
            const int len = runLength(u'h');
            out += len >= 2 ? pad2(hour) : QString::number(hour);
            lastWasHour = true;
            i += len;
            continue;
        }
        if (c == u's') {
            const int len = runLength(u's');
            out += len >= 2 ? pad2(second) : QString::number(second);
            i += len;
            if (i < n && section[i] == u'.' && fractionDigits > 0) {
                // The fraction needs its leading zeros: 1.005 seconds under "ss.000" is 1005 units
                // with fraction 5, shown as "01.005". The index then skips the point and its
                // zeros, which would otherwise be copied as text.
                QString f = QString::number(fraction);
                while (f.size() < fractionDigits)
                    f.prepend(u'0');
                out += u'.' + f;
                i += 1 + fractionDigits;
            }
            lastWasHour = false;
            continue;
        }
        if (c == u'm') {
            const int len = runLength(u'm');
            // Minutes when right after an hour or right before seconds, else the month.
            qsizetype next = i + len;
            // Looks past separators to the next letter or bracket. In "dd.mm.yyyy hh:mm" the first
            // mm meets a y and is the month, the second follows hh and is minutes; in "mm:ss" the
            // s ahead decides. Runs of three or more are month names in either case.
            while (next < n && !lower[next].isLetter() && lower[next] != u'[')
                ++next;
            const bool beforeSeconds = next < n && (lower[next] == u's' || lower.mid(next, 2) == u"[s"_s);
            if ((lastWasHour || beforeSeconds) && len <= 2) {
                out += len == 2 ? pad2(minute) : QString::number(minute);
            } else if (len == 1) {
                out += QString::number(month);
            } else if (len == 2) {
                out += pad2(month);
            } else if (len == 5) {
                out += monthName(month, true).left(1);
            } else {
                out += monthName(month, len >= 4);
            }
            lastWasHour = false;
            i += len;
            continue;
        }
        out += section[i];
        ++i;
    }
    return out;
}

// A digit section: "0", "0.0", "#,##0", "0%", "0.00E+00" with literal texts around the number.
std::optional<QString> formatDigits(double v, const QString& section, bool showMinus) {
    // Text before the first digit placeholder goes to the prefix and later text to the suffix,
    // while the pattern collects the layout of the number itself.
    QString prefix;
    QString suffix;
    QString pattern; // the placeholders, "." "," "%" and E parts in order
    bool seenPlaceholder = false;
    bool percent = false;
    const qsizetype n = section.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = section[i];
        QString literal;
        if (c == u'"') {
            const qsizetype close = section.indexOf(u'"', i + 1);
            literal = section.mid(i + 1, (close < 0 ? n : close) - i - 1);
            i = close < 0 ? n : close;
        } else if (c == u'\\' && i + 1 < n) {
            literal = section[++i];
        } else if (c == u'_' && i + 1 < n) {
            literal = u" "_s;
            ++i;
        } else if (c == u'*' && i + 1 < n) {
            ++i;
            continue;
        } else if (c == u'0' || c == u'#' || c == u'?' || c == u'.' || (c == u',' && seenPlaceholder)) {
            pattern += c;
            seenPlaceholder = seenPlaceholder || c != u'.';
            continue;
        } else if ((c == u'E' || c == u'e') && seenPlaceholder && i + 1 < n &&
                   (section[i + 1] == u'+' || section[i + 1] == u'-')) {
            // An E counts as an exponent only after a placeholder and before a sign; elsewhere it
            // is literal text.
            pattern += section.mid(i, 2);
            ++i;
            continue;
        } else if (c == u'%') {
            // The sign keeps its place in the text and the scaling waits until the loop is done:
            // 0.05 under "0%" shows "5%".
            percent = true;
            literal = u"%"_s;
        } else if (c == u'/') {
            return std::nullopt; // fractions are not shown; the caller falls back to General
        } else {
            literal = c;
        }
        (seenPlaceholder ? suffix : prefix) += literal;
    }
    if (!seenPlaceholder) return prefix + suffix; // a section of text only
    if (percent) v *= 100;

    const qsizetype e = pattern.indexOf(u'E', 0, Qt::CaseInsensitive);
    const QString mantissaPattern = e < 0 ? pattern : pattern.left(e);
    QString numberPart = mantissaPattern;
    // Trailing commas scale by thousands.
    while (numberPart.endsWith(u',')) {
        // Chopped before the grouping test, so that a scaling comma does not switch on separators.
        // 1234567 under "#,##0," becomes 1234.567 and shows as "1,235".
        numberPart.chop(1);
        v /= 1000.0;
    }
    const qsizetype dot = numberPart.indexOf(u'.');
    const QString intPattern = dot < 0 ? numberPart : numberPart.left(dot);
    const QString decPattern = dot < 0 ? QString() : numberPart.mid(dot + 1);
    // Every position after the point sets the rounding, but only zeros are mandatory. Under
    // "0.0##" 1.5 gives "1.500", trimmed to "1.5", and 1 keeps "1.0".
    const int decimals = static_cast<int>(decPattern.size());
    const int requiredDecimals = static_cast<int>(decPattern.count(u'0'));
    const int minIntDigits = static_cast<int>(intPattern.count(u'0'));
    const bool grouping = intPattern.contains(u',');

    const bool negative = v < 0;
    QString body;
    if (e >= 0) {
        const QString expPattern = pattern.mid(e + 2);
        body = scientific(std::fabs(v), decimals, std::max<int>(1, static_cast<int>(expPattern.size())),
                          pattern[e + 1] == u'+');
    } else {
        QString digits = fixedDigits(v, decimals);
        QString intPart = digits.section(u'.', 0, 0);
        QString decPart = decimals > 0 ? digits.section(u'.', 1, 1) : QString();
        // Optional decimals (#) drop their trailing zeros.
        while (decPart.size() > requiredDecimals && decPart.endsWith(u'0'))
            decPart.chop(1);
        // Without a 0 before the point the lone zero goes: 0.5 under "#.##" is ".5".
        if (intPart == u"0"_s && minIntDigits == 0) intPart.clear();
        while (intPart.size() < minIntDigits)
            intPart.prepend(u'0');
        // Grouping follows the padding, so padded zeros are separated too: 5 under "0,000" is
        // "0,005".
        if (grouping) intPart = groupThousands(intPart);
        body = intPart;
        // The point stays for a pattern that ends in one ("0.") but goes when optional decimals
        // were all trimmed: 1 under "0.#" is "1".
        if (!decPart.isEmpty() || (dot >= 0 && decimals == 0)) body += u'.' + decPart;
        if (body.isEmpty()) body = u"0"_s;
        // A value that rounds to zero shows no minus sign.
        const bool allZero =
            std::none_of(body.begin(), body.end(), [](QChar ch) { return ch >= u'1' && ch <= u'9'; });
        if (allZero) return prefix + body + suffix;
    }
    return (negative && showMinus ? u"-"_s : QString()) + prefix + body + suffix;
}

} // namespace

QString generalNumberText(double value) {
    if (value == 0) return u"0"_s;
    if (!std::isfinite(value)) return u"#NUM!"_s;
    const double a = std::fabs(value);
    const QString sign = value < 0 ? u"-"_s : QString();
    if (a >= 1e11 || a < 1e-9) {
        QString s = scientific(a, 5, 2, true);
        const qsizetype ePos = s.indexOf(u'E');
        QString mantissa = s.left(ePos);
        if (mantissa.contains(u'.')) {
            // Only the mantissa is trimmed: 1e20 goes from "1.00000E+20" to "1E+20" and keeps the
            // zero of its exponent.
            while (mantissa.endsWith(u'0'))
                mantissa.chop(1);
            if (mantissa.endsWith(u'.')) mantissa.chop(1);
        }
        return sign + mantissa + s.mid(ePos);
    }
    const int intDigits = a < 1 ? 1 : static_cast<int>(std::floor(std::log10(a))) + 1;
    // Ten digits are shared between both sides of the point: 1234.5 has four integer digits and
    // gets six decimals. Eleven integer digits would ask for -1, which is raised to 0, so the
    // integer shows in full.
    const int decimals = std::max(0, (a < 1 ? 9 : 10 - intDigits));
    QString s = fixedDigits(a, decimals);
    // The check for a point protects integers such as 1200000000, formatted without decimals, from
    // losing their own zeros.
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.')) s.chop(1);
    }
    return sign + s;
}

bool isDateTimeFormat(QStringView numberFormat) {
    const auto sections = splitSections(numberFormat);
    return sectionIsDateTime(stripBrackets(sections.front()));
}

QString formatValue(const CellValue& value, QStringView numberFormat, bool date1904) {
    switch (value.kind) {
    case ValueKind::Empty:
        return {};
    case ValueKind::Text: {
        // A fourth section with "@" decorates texts; otherwise a text shows as it is.
        const auto sections = splitSections(numberFormat);
        if (sections.size() >= 4 && sections[3].contains(u'@')) {
            QString s = stripBrackets(sections[3]);
            // Quotes are removed before the text goes in, so quotes that belong to the cell's text
            // survive.
            s.remove(u'"');
            return s.replace(u"@"_s, value.text);
        }
        return value.text;
    }
    case ValueKind::Boolean:
        return value.boolean() ? u"TRUE"_s : u"FALSE"_s;
    case ValueKind::Error:
        return errorText(value.error());
    case ValueKind::Number:
        break;
    }
    const double v = value.number;
    // Built-in format 14 (and the East Asian locale dates) follow the system's short date; ours is
    // dd.mm.yyyy.
    if (const QString plain = stripBrackets(numberFormat.toString());
        plain == u"m/d/yy" || plain == u"m/d/yyyy")
        return formatDateTime(v, u"dd.mm.yyyy"_s, date1904);
    const auto sections = splitSections(numberFormat);
    QString section = sections.front();
    bool showMinus = true;
    // The second section brings its own sign, so the minus is suppressed: -5 under "0;(0)" shows
    // "(5)". With two sections a zero uses the first.
    if (sections.size() >= 2 && v < 0) {
        section = sections[1];
        showMinus = false;
    } else if (sections.size() >= 3 && v == 0) {
        section = sections[2];
    }
    section = stripBrackets(section);
    const QString trimmed = section.trimmed();
    // An empty section among several hides the value: 0 under "0;-0;;@" shows nothing. A format
    // that is empty as a whole means General.
    if (trimmed.isEmpty() && sections.size() > 1) return {};
    if (trimmed.isEmpty() || trimmed.compare(u"General"_s, Qt::CaseInsensitive) == 0 || trimmed == u"@"_s)
        return showMinus ? generalNumberText(v) : generalNumberText(std::fabs(v));
    // Tested before formatDigits, which gives up on the "/" of a date and would take the zeros of
    // "ss.000" for digit placeholders.
    if (sectionIsDateTime(section)) return formatDateTime(v, section, date1904);
    if (auto s = formatDigits(v, section, showMinus)) return *s;
    // The fallback keeps the sign of the number, even when the negative section was chosen.
    return generalNumberText(v);
}

} // namespace skyledger::xls
