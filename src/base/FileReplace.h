#pragma once

#include "base/Result.h"

#include <QByteArray>
#include <QString>

namespace skyledger {

// Puts `bytes` at `path` so that the file is either the old one, byte for byte, or the new one in
// full: the bytes go to a temporary file beside it (our own name, see isOwnTemporaryName), every
// write is checked, the data is synced to the disk, then the temporary file is renamed over `path`
// and the folder is synced. A rewrite keeps the old file's permissions and, where allowed, its owner.
// A full disk gives an error that says so.
Status replaceFile(const QString& path, const QByteArray& bytes);

// Gives the file at `existing` (a link: its target) the second name `linkPath` on the same file
// system without copying a byte, durably: the file's data and the new folder entry are synced. Refused
// where the file system has no hard links (FAT), when the file has another name already (a change
// made through that one would change the copy too), or when `linkPath` exists; the caller copies then.
Status linkFileDurably(const QString& existing, const QString& linkPath);

// Whether `fileName` is a temporary name replaceFile uses for the file `targetName` in the same folder.
bool isOwnTemporaryName(const QString& fileName, const QString& targetName);

// Removes the temporary files replaceFile left beside `path` when it was killed before the rename;
// nothing but our own temporary names for that file is touched.
void removeStaleTemporaries(const QString& path);

} // namespace skyledger
