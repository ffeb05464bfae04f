#pragma once

#include <QString>

#include <optional>

namespace skyledger {

// The number at the start of a text as leadingNumber (VbValue.h) reads it: blanks ignored, a
// sign, digits with one point, an exponent ("12abc" -> 12, " 1 5" -> 15). Unlike leadingNumber
// it tells the cases apart that leadingNumber reads as 0: nullopt when the text starts with no
// number, an infinity when the number is beyond a double ("1e309").
std::optional<double> leadingNumberValue(const QString& text);

} // namespace skyledger
