#pragma once

#include "base/Result.h"
#include "workbook/model/Workbook.h"

#include <QString>

#include <optional>

namespace skyledger::xls {

// The lock file another program keeps beside `path` while it has the file open
// (".~lock.<name>#" of LibreOffice, "~$<name>" of Excel), or nullopt when there is none.
std::optional<QString> foreignLockFile(const QString& path);

// Saves the workbook to `path` atomically: refused while another program holds the file open;
// written to a temporary file in the same folder, flushed and renamed over the old file, so a
// failure (an unwritable folder, a full disk) leaves the old file as it was.
Status saveWorkbook(const Workbook& book, const QString& path);

} // namespace skyledger::xls
