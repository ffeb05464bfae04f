#pragma once

#include "base/Result.h"

#include <QString>

#include <chrono>
#include <memory>

class QLockFile;

namespace skyledger {

// The exclusive right to write one file of ours (the logbook, the reference database), held from
// reading it to replacing it so that two writers never work from the same old copy. It is a lock
// file beside the file (QLockFile: a lock left by a killed program counts as stale and is taken
// over, and so is anything there that is not a regular file, a link planted by another included).
// The caller locks the file's resolved path (resolvedFilePath), so that every name of one file takes
// one lock. Released when the object goes.
class FileWriteLock {
public:
    ~FileWriteLock();
    FileWriteLock(FileWriteLock&&) noexcept;
    FileWriteLock& operator=(FileWriteLock&&) noexcept;

    // Why acquire refused: another writer holds the lock, or no lock file can be made there (a
    // read-only folder or medium, a full disk).
    enum class Refusal { Held, Unwritable };
    // Takes the lock of `path`, waiting up to `wait` for another writer to finish; refused with a
    // message naming the holder (program, process, computer) when it stays taken. `why`, when
    // given, is set to the kind of refusal.
    static Result<FileWriteLock> acquire(const QString& path, std::chrono::milliseconds wait = defaultWait(),
                                         Refusal* why = nullptr);

    // The lock file of `path`: ".<name>.lock" in the same folder.
    static QString lockFilePath(const QString& path);

    // How long a writer waits for another; a few seconds (tests shorten it).
    static std::chrono::milliseconds defaultWait();
    static void setDefaultWait(std::chrono::milliseconds wait);

private:
    explicit FileWriteLock(std::unique_ptr<QLockFile> lock);
    std::unique_ptr<QLockFile> lock_;
};

} // namespace skyledger
