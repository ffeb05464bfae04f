#pragma once

#include <QString>

namespace skyledger::test {

// Enters a mount namespace of this process (as root, or as the root of a new user namespace), so
// that a test can mount a small tmpfs of its own. Must run before any thread starts (first thing in
// main). Returns an empty text on success, else why not.
QString enterPrivateMountNamespace();

// Mounts a tmpfs of `bytes` on `dir` (after enterPrivateMountNamespace); an empty text on success.
QString mountSmallDisk(const QString& dir, qint64 bytes);
void unmountSmallDisk(const QString& dir);

// Free bytes on the file system of `dir`.
qint64 freeBytes(const QString& dir);

// Fills the file system of `dir` with the file `path` until `leave` bytes stay free (to the page);
// an empty text on success.
QString fillDiskLeaving(const QString& path, qint64 leave);

} // namespace skyledger::test
