#pragma once

#include "base/Result.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace skyledger {

// A run-time error of the calculation, with the number the user is shown (13 type mismatch,
// 6 overflow, ...).
struct VbError {
    int number = 0;
    QString description;
};

namespace vb {
inline constexpr int TypeMismatch = 13;
inline constexpr int Overflow = 6;
inline constexpr int FileNotFound = 53;
inline constexpr int ItemNotFound = 3265;
inline constexpr int ObjectNotFound = 3078;
inline constexpr int InvalidProcedureCall = 5;

VbError overflowError();
VbError typeMismatchError(const QString& what = {});
} // namespace vb

// A caught run-time error as the error value the callers pass on.
inline Error toError(const VbError& e) {
    return Error{e.description, {}, e.number};
}

// A 16-bit signed integer whose every operation checks its range: a result outside
// -32768..32767 throws the overflow VbError: the calculation works in 16-bit integers, and a
// number beyond them is an input error the user is told about.
class Int16 {
public:
    constexpr Int16() = default;
    constexpr Int16(std::int16_t v) : v_(v) {}

    // Converts a wider value, throwing the overflow error when it does not fit.
    static Int16 from(long long v);
    // Rounds half to even, then converts; throws overflow when out of range.
    static Int16 fromReal(double v);
    static std::optional<Int16> tryFrom(long long v);

    constexpr int value() const { return v_; }
    constexpr operator int() const { return v_; }

    friend Int16 operator+(Int16 a, Int16 b) { return from(static_cast<long long>(a.v_) + b.v_); }
    friend Int16 operator-(Int16 a, Int16 b) { return from(static_cast<long long>(a.v_) - b.v_); }
    friend Int16 operator*(Int16 a, Int16 b) { return from(static_cast<long long>(a.v_) * b.v_); }
    Int16& operator+=(Int16 o) { return *this = *this + o; }
    Int16& operator-=(Int16 o) { return *this = *this - o; }
    Int16 operator-() const { return from(-static_cast<long long>(v_)); }

private:
    std::int16_t v_ = 0;
};

// Rounds to the nearest integer, halves going to the even integer (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
double roundHalfEven(double v);

// "The number of a text": the number at the start of the text, blanks ignored anywhere,
// a point as decimal separator, 0 when there is none ("12abc" -> 12, " 1 5" -> 15, "abc" -> 0).
double leadingNumber(const QString& text);

// A text read strictly as a number (whole text, surrounding blanks allowed, point or comma
// as decimal separator); nullopt when it is not a number (empty text included).
std::optional<double> strictNumber(const QString& text);

} // namespace skyledger
