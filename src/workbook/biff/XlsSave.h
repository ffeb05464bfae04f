#pragma once

#include "base/ByteSink.h"
#include "base/Result.h"
#include "workbook/model/Workbook.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace skyledger::xls {

// The lock file another program keeps beside `path` while it has the file open
// (".~lock.<name>#" of LibreOffice, "~$<name>" of Excel), or nullopt when there is none.
std::optional<QString> foreignLockFile(const QString& path);

// The workbook as the bytes of an .xls file; running out of memory is an error.
Result<QByteArray> workbookFileBytes(const Workbook& book);

// Refused while another program holds the file at `path` open (foreignLockFile): its next save
// would wipe out ours.
Status refuseWhileOpenElsewhere(const QString& path);

// The workbook file written to `sink` as it is made; running out of memory is an error, and so is
// the sink's first failure.
Status writeWorkbookFile(const Workbook& book, ByteSink& sink);

// Puts the bytes of a workbook file at `path` atomically (replaceFile): refused while another
// program holds the file open; a failure (an unwritable folder, a full disk) leaves the old file
// byte for byte as it was.
Status saveWorkbookFile(const QByteArray& fileBytes, const QString& path);

// saveWorkbookFile for a workbook, written to the disk as it is made (never held whole in memory).
Status saveWorkbook(const Workbook& book, const QString& path);

} // namespace skyledger::xls
