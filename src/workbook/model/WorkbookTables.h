#pragma once

#include "workbook/model/CellFormat.h"

namespace skyledger::xls {

// What every sheet of a workbook shares: the formats, the rich-text fonts and the date system.
// The Workbook owns it at a fixed address so that its sheets can refer to it.
struct WorkbookTables {
    FormatTable formats;
    FontTable fonts;
    bool date1904 = false; // serial days count from 1904-01-01 (old Macintosh files)
};

} // namespace skyledger::xls
