#pragma once

#include "base/Result.h"
#include "workbook/model/Workbook.h"

#include <QString>

#include <functional>

namespace skyledger {

// How the viewer reads and writes a workbook file; the program uses the .xls codec, tests may
// put their own in (a writer that fails, a reader that counts).
struct WorkbookFiles {
    std::function<Result<xls::Workbook>(const QString& path)> load;
    std::function<Status(const xls::Workbook& book, const QString& path)> save;
};

// The .xls codec: loadWorkbook, and saveWorkbook (atomic, refused while another program has the
// file open).
WorkbookFiles xlsWorkbookFiles();

} // namespace skyledger
