#include "base/VbValue.h"

#include "base/LeadingNumber.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

using namespace Qt::StringLiterals;

namespace skyledger {

namespace vb {
VbError overflowError() {
    return {Overflow, u"Переполнение"_s};
}
VbError typeMismatchError(const QString& what) {
    return {TypeMismatch, what.isEmpty() ? u"Несоответствие типа"_s : u"Несоответствие типа: "_s + what};
}
} // namespace vb

// The arithmetic operators compute in long long and end here, so 32767 + 1 arrives as 32768 and
// throws instead of wrapping.
Int16 Int16::from(long long v) {
    if (auto r = tryFrom(v)) return *r;
    throw vb::overflowError();
}

std::optional<Int16> Int16::tryFrom(long long v) {
    if (v < std::numeric_limits<std::int16_t>::min() || v > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return Int16(static_cast<std::int16_t>(v));
}

Int16 Int16::fromReal(double v) {
    if (!std::isfinite(v)) throw vb::overflowError();
    // Rounding comes before the range check: 32767.4 becomes 32767 and fits, while 32767.5 goes to
    // the even 32768 and throws.
    const double r = roundHalfEven(v);
    if (r < -32768.0 || r > 32767.0) throw vb::overflowError();
    return Int16(static_cast<std::int16_t>(r));
}

double roundHalfEven(double v) {
    if (!std::isfinite(v)) return v;
    return std::nearbyint(v); // the default floating-point rounding mode is to nearest, ties to even
}

std::optional<double> leadingNumberValue(const QString& text) {
    // The number's characters are ASCII: they are gathered as bytes and converted without the
    // locale machinery (an import reads tens of thousands of fields).
    std::string number;
    qsizetype i = 0;
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
    // Skips blanks and peeks without consuming; the null character given at the end matches no
    // test below, which stops the loops.
    const auto next = [&]() -> QChar {
        while (i < text.size() && blank(text.at(i)))
            ++i;
        return i < text.size() ? text.at(i) : QChar();
    };
    const auto ascii = [](QChar c, char from, char to) { return c.unicode() >= from && c.unicode() <= to; };

    bool negative = false;
    if (const QChar c = next(); c == u'+' || c == u'-') {
        negative = c == u'-';
        ++i;
    }
    bool digits = false, point = false;
    // A second point ends the number: "1.2.3" gives 1.2.
    for (QChar c = next(); ascii(c, '0', '9') || (c == u'.' && !point); c = next()) {
        digits = digits || c != u'.';
        point = point || c == u'.';
        number += static_cast<char>(c.unicode());
        ++i;
    }
    if (!digits) return std::nullopt;
    // An exponent counts only when digits follow it.
    bool negativeExponent = false;
    if (const QChar c = next(); c == u'e' || c == u'E' || c == u'd' || c == u'D') {
        const qsizetype mark = i++;
        // The mark is stored as "e" whatever the text has, since from_chars knows no "d": "1d3"
        // gives 1000, and "12e+" stays 12.
        std::string exponent = "e";
        if (const QChar sign = next(); sign == u'+' || sign == u'-') {
            negativeExponent = sign == u'-';
            exponent += static_cast<char>(sign.unicode());
            ++i;
        }
        bool exponentDigits = false;
        for (QChar d = next(); ascii(d, '0', '9'); d = next()) {
            exponent += static_cast<char>(d.unicode());
            exponentDigits = true;
            ++i;
        }
        if (exponentDigits)
            number += exponent;
        else
            i = mark;
    }
    double v = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), v);
    // from_chars reports too large and too small by the same error and leaves v unset, so the
    // exponent's sign chooses: "1e309" gives infinity, "1e-400" gives 0.
    if (error == std::errc::result_out_of_range)
        v = negativeExponent ? 0.0 : std::numeric_limits<double>::infinity();
    else if (error != std::errc() || end != number.data() + number.size())
        return std::nullopt;
    return negative ? -v : v;
}

double leadingNumber(const QString& text) {
    const auto v = leadingNumberValue(text);
    return v && std::isfinite(*v) ? *v : 0.0;
}

std::optional<double> strictNumber(const QString& text) {
    QString s = text.trimmed();
    if (s.isEmpty()) return std::nullopt;
    s.replace(u',', u'.');
    // Plain digits, a point and an exponent convert without the locale machinery; anything else
    // (a sign, "inf", letters) goes the general way.
    std::string plain;
    for (QChar c : std::as_const(s)) {
        if (!((c.unicode() >= u'0' && c.unicode() <= u'9') || c == u'.' || c == u'e' || c == u'E' ||
              c == u'-')) {
            plain.clear();
            break;
        }
        plain += static_cast<char>(c.unicode());
    }
    if (!plain.empty() && plain.front() != '-') {
        double v = 0;
        const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), v);
        if (error == std::errc() && end == plain.data() + plain.size()) return v;
    }
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

} // namespace skyledger
