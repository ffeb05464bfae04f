#pragma once

#include "workbook/biff/BiffStreamWriter.h"
#include "workbook/biff/XlsFormatWriter.h"
#include "workbook/model/Workbook.h"

#include <QList>

#include <vector>

namespace skyledger::xls {

// The shared string table of a workbook being written, and each sheet's string numbers in it.
struct SharedStrings {
    QList<BiffString> strings;
    quint32 references = 0;                   // text cells of the whole workbook
    std::vector<std::vector<quint32>> sheets; // per sheet: its pool's index -> SST index
};

// Every text cell's string once; rich texts each get their own.
SharedStrings collectSharedStrings(const Workbook& book, const FormatTables& formats);

// The workbook globals substream, BOF to EOF. Returns where each BOUNDSHEET's offset field lies, to
// be filled in when its sheet is written.
std::vector<qsizetype> writeGlobals(const Workbook& book, FormatTables& formats, const SharedStrings& strings,
                                    BiffStreamWriter& out);

} // namespace skyledger::xls
