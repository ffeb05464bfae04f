#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <bit>
#include <cstdint>

namespace skyledger::xls::bytes {

// Little-endian fields of formula tokens, read and written byte by byte (never by casting), so
// no read can run past a short token and no compiler sees an unaligned access.
inline quint16 u16At(const QByteArray& b, qsizetype i) {
    return static_cast<quint16>(static_cast<quint8>(b.at(i)) | static_cast<quint8>(b.at(i + 1)) << 8);
}

inline double doubleAt(const QByteArray& b, qsizetype i) {
    std::uint64_t v = 0;
    for (int k = 7; k >= 0; --k)
        v = v << 8 | static_cast<quint8>(b.at(i + k));
    return std::bit_cast<double>(v);
}

inline void putU16(QByteArray& b, qsizetype i, quint16 v) {
    b[i] = static_cast<char>(v & 0xFF);
    b[i + 1] = static_cast<char>(v >> 8);
}

inline void appendU16(QByteArray& out, quint16 v) {
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>(v >> 8));
}

inline void appendDouble(QByteArray& out, double d) {
    const auto v = std::bit_cast<std::uint64_t>(d);
    for (int k = 0; k < 8; ++k)
        out.append(static_cast<char>(v >> (8 * k) & 0xFF));
}

} // namespace skyledger::xls::bytes
