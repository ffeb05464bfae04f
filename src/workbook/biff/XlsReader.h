#pragma once

#include "base/Result.h"
#include "workbook/model/Workbook.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace skyledger::xls {

// The largest file taken for a workbook; an Excel 97-2003 workbook stays far below it.
inline constexpr qint64 kMaxWorkbookFileBytes = 512LL * 1024 * 1024;

// Reads an Excel 97-2003 workbook (BIFF8 in a compound file) from a file's bytes. Excel 5.0/95 and older
// files, password-protected files and damaged files are refused with a Russian message naming the
// problem; nothing the file says can make the reader crash, hang or allocate without bound. Any
// inconsistency (a record running past its stream, a cell outside the sheet's declared bounds or out
// of its row block, counts that do not add up, a stream cut short) makes the file damaged, named with
// the place it was met, so that nobody saves over a file that was read only in part.
Result<Workbook> readWorkbook(QByteArray fileBytes);

// The bytes of the workbook file at `path`: only a regular file of at most kMaxWorkbookFileBytes is
// read; a folder, a device, a pipe and a bigger file are refused with a message saying what is there.
// A file whose length changes while it is read (another program writes it) is refused with
// changedWhileReadError().
Result<QByteArray> readWorkbookFile(const QString& path);

// The refusal of a file that another program changed while it was being read.
Error changedWhileReadError();

// Reads the workbook file at `path` (see readWorkbook). Only a regular file up to
// kMaxWorkbookFileBytes is read; a folder, a device, a pipe and a bigger file are refused.
Result<Workbook> loadWorkbook(const QString& path);

// What could be read of a damaged workbook, and the problems met (empty for a sound file).
struct SalvagedWorkbook {
    Workbook book;
    QStringList problems;
};

// Reads as much of the workbook file at `path` as can be read, for showing it; never for saving over
// it. Fails only when nothing can be read (not a workbook, encrypted, Excel 5.0/95, unreadable).
Result<SalvagedWorkbook> salvageWorkbook(const QString& path);

} // namespace skyledger::xls
