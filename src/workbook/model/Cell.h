#pragma once

#include "workbook/model/CellValue.h"

#include <QtGlobal>

namespace skyledger::xls {

// What a stored cell holds. A formula keeps its tokens and cached result in the sheet's formula table.
enum class CellKind : quint8 { Empty, Number, Text, Boolean, Error, Formula };

// One stored cell, 16 bytes: texts live in the sheet's string pool and formulas in its formula
// table, so a sheet of hundreds of thousands of cells makes no allocation per cell.
// An Empty cell that is stored is a formatted blank (BLANK record).
struct Cell {
    double number = 0;  // Number; Boolean as 0/1; Error as its ErrorCode
    quint32 index = 0;  // Text: id in the sheet's StringPool; Formula: id in the sheet's formula table
    quint16 format = 0; // id in the workbook's FormatTable
    CellKind kind = CellKind::Empty;
    quint8 stored = 0; // 1 for a cell that exists; gaps in a row's cell vector are 0

    bool exists() const { return stored != 0; }
    bool isEmpty() const { return kind == CellKind::Empty; }
    bool hasContent() const { return kind != CellKind::Empty; }
};
static_assert(sizeof(Cell) == 16);

} // namespace skyledger::xls
