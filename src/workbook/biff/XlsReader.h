#pragma once

#include "base/Result.h"
#include "workbook/model/Workbook.h"

#include <QByteArray>
#include <QString>

namespace skyledger::xls {

// Reads an Excel 97-2003 workbook (BIFF8 in a compound file) held in memory. Excel 5.0/95 and older
// files, password-protected files and damaged files are refused with a Russian message naming the
// problem; nothing the file says can make the reader crash, hang or allocate without bound.
Result<Workbook> readWorkbook(const QByteArray& fileBytes);

// Reads the workbook file at `path` (see readWorkbook); a file that cannot be opened is refused too.
Result<Workbook> loadWorkbook(const QString& path);

} // namespace skyledger::xls
