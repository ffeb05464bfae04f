#pragma once

#include "base/Result.h"
#include "workbook/model/Workbook.h"

#include <QByteArray>
#include <QIODevice>

namespace skyledger::xls {

// The workbook as an Excel 97-2003 file (BIFF8 in a compound file) that Excel, LibreOffice and
// Gnumeric open without repair; records read from a file and not interpreted go back in place.
QByteArray writeWorkbook(const Workbook& book);

// Writes the file to `device`; a device that fails (a full disk) gives an error naming the problem.
Status writeWorkbook(const Workbook& book, QIODevice& device);

} // namespace skyledger::xls
