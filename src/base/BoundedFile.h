#pragma once

#include "base/Result.h"

#include <QByteArray>
#include <QString>

namespace skyledger {

// The bytes of the file at `path`, read whole only when it is a regular file (a link followed) of at
// most `maxBytes`: a folder, a device (/dev/zero), a pipe (which would keep the reader waiting) and a
// bigger file are refused at once, before anything is read, with a message naming the file and
// what is there. A file that grows past the bound while it is read is refused too.
Result<QByteArray> readBoundedFile(const QString& path, qint64 maxBytes);

// Whether `path` names a device Windows keeps out of every folder (NUL, CON, COM1, with or without a
// folder and an extension): such a name opens, yet QFileInfo sees nothing there. Elsewhere a
// device is a file QFileInfo sees, and this is false.
bool isReservedDeviceName(const QString& path);

} // namespace skyledger
