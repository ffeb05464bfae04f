#include "base/VbValue.h"

#include <cmath>
#include <limits>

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
    const double r = roundHalfEven(v);
    if (r < -32768.0 || r > 32767.0) throw vb::overflowError();
    return Int16(static_cast<std::int16_t>(r));
}

double roundHalfEven(double v) {
    if (!std::isfinite(v)) return v;
    return std::nearbyint(v); // the default floating-point rounding mode is to nearest, ties to even
}

double leadingNumber(const QString& text) {
    QString s;
    s.reserve(text.size());
    for (QChar c : text)
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') s.append(c);

    qsizetype i = 0;
    QString number;
    if (i < s.size() && (s.at(i) == u'+' || s.at(i) == u'-')) number.append(s.at(i++));
    bool digits = false, point = false;
    while (i < s.size()) {
        const QChar c = s.at(i);
        if (c.isDigit() && c.unicode() < 128) {
            digits = true;
            number.append(c);
        } else if (c == u'.' && !point) {
            point = true;
            number.append(c);
        } else {
            break;
        }
        ++i;
    }
    if (!digits) return 0.0;
    // An exponent counts only when digits follow it.
    if (i < s.size() && (s.at(i) == u'e' || s.at(i) == u'E' || s.at(i) == u'd' || s.at(i) == u'D')) {
        qsizetype j = i + 1;
        QString exp = u"e"_s;
        if (j < s.size() && (s.at(j) == u'+' || s.at(j) == u'-')) exp.append(s.at(j++));
        const qsizetype start = j;
        while (j < s.size() && s.at(j).isDigit() && s.at(j).unicode() < 128)
            exp.append(s.at(j++));
        if (j > start) number.append(exp);
    }
    bool ok = false;
    const double v = number.toDouble(&ok);
    return ok ? v : 0.0;
}

std::optional<double> strictNumber(const QString& text) {
    QString s = text.trimmed();
    if (s.isEmpty()) return std::nullopt;
    s.replace(u',', u'.');
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

} // namespace skyledger
