#pragma once

#include "base/ByteSink.h"
#include "base/Result.h"
#include "workbook/model/Workbook.h"

#include <QByteArray>
#include <QIODevice>

namespace skyledger::xls {

// The workbook as an Excel 97-2003 file (BIFF8 in a compound file) that Excel, LibreOffice and
// Gnumeric open without repair; records read from a file and not interpreted go back in place.
QByteArray writeWorkbook(const Workbook& book);

// The same file written to `sink` as it is made, so that it is never held whole in memory; the
// sink's first failure (a full disk) is the result.
Status writeWorkbook(const Workbook& book, ByteSink& sink);

// Writes the file to `device`; a device that fails (a full disk) gives an error naming the problem.
Status writeWorkbook(const Workbook& book, QIODevice& device);

} // namespace skyledger::xls
