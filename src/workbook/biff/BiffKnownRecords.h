#pragma once

#include <QtGlobal>

namespace skyledger::xls {

// Whether `type` is a record number the Excel 97-2003 file format defines (workbook, worksheet, chart,
// pivot table and revision records). A record header read from the middle of another record's body
// almost never names one, so an unknown number is how a reader sees that it lost its place.
bool isKnownRecordType(quint16 type);

} // namespace skyledger::xls
