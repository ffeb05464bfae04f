#pragma once

#include <QtGlobal>

#include <array>

namespace skyledger::xls {

namespace detail {
// A bit per record number, worked out when the program is built.
extern const std::array<quint64, 0x10000 / 64> knownRecordBits;
} // namespace detail

// Whether `type` is a record number the Excel 97-2003 file format defines (workbook, worksheet, chart,
// pivot table and revision records). A record header read from the middle of another record's body
// almost never names one, so an unknown number is how a reader sees that it lost its place. Asked
// once per record of every file read, so it is a lookup inline.
inline bool isKnownRecordType(quint16 type) {
    return (detail::knownRecordBits[type / 64] >> (type % 64)) & 1;
}

} // namespace skyledger::xls
