#pragma once

#include "workbook/biff/BiffStreamWriter.h"
#include "workbook/biff/XlsFormatWriter.h"
#include "workbook/model/Workbook.h"

#include <vector>

namespace skyledger::xls {

// The worksheet substream of sheet `index`, BOF to EOF, in the writer's fixed record order with
// every passed-through record back at its place; `strings` maps the sheet's texts to the SST.
void writeSheet(const Workbook& book, int index, const FormatTables& formats,
                const std::vector<quint32>& strings, BiffStreamWriter& out);

} // namespace skyledger::xls
