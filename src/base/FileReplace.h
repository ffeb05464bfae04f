#pragma once

#include "base/ByteSink.h"
#include "base/Result.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>

#include <future>
#include <memory>
#include <optional>

class QFile;

namespace skyledger {

// Puts `bytes` at `path` so that the file is either the old one, byte for byte, or the new one in
// full: the bytes go to a temporary file beside it (our own name, see isOwnTemporaryName), every
// write is checked, the data is synced to the disk, then the temporary file is renamed over `path`
// and the folder is synced. A rewrite keeps the old file's permissions and, where allowed, its owner.
// A full disk gives an error that says so.
Status replaceFile(const QString& path, const QByteArray& bytes);

// The same, for bytes made while they are written: a new version of the file at a path, written
// beside it under our temporary name and put in its place in one step by commit(). Until then the
// old file stays as it was, byte for byte; a replacement dropped without commit() (or one whose
// write failed) leaves nothing behind. After the first failure every call gives that error again.
class FileReplacement final : public ByteSink {
public:
    // Creates the temporary file; refused for a file marked read-only, with the messages of replaceFile.
    static Result<FileReplacement> begin(const QString& path);
    FileReplacement(FileReplacement&& other) noexcept;
    FileReplacement& operator=(FileReplacement&&) = delete;
    ~FileReplacement() override;

    Status append(QByteArrayView bytes) override;
    Status writeAt(qint64 offset, QByteArrayView bytes) override;
    qint64 size() const override { return size_; }
    // Copied by the system from file to file where it can (same file system), else written.
    Status appendFileRange(int fd, qint64 offset, QByteArrayView bytes) override;

    // The temporary file, to read back what was written before commit().
    const QString& temporaryPath() const { return tempPath_; }
    // Starts syncing the data written so far to the disk on another thread, so that commit() finds
    // it done while the caller did something else meanwhile (kept a copy of the old file). Nothing
    // may be written afterwards.
    void startSync();
    // Syncs the data to the disk, renames the temporary file over the path and syncs the folder.
    Status commit();

private:
    FileReplacement(QFileInfo target, bool existed, QString tempPath);
    // Gives up: the temporary file goes, and the error is kept for every later call.
    Status fail(int errorNumber, const QString& step);
    void discard();
    void startWriteBack();

    QFileInfo target_;
    bool existed_ = false;
    QString tempPath_;
    qint64 size_ = 0;
    qint64 writeBackFrom_ = 0; // the bytes before it are on their way to the disk
    bool finished_ = false;
    std::optional<Error> failed_;
    std::future<int> syncing_; // startSync's: 0, or the error number
#ifdef Q_OS_UNIX
    int fd_ = -1;
#else
    std::unique_ptr<QFile> file_;
#endif
};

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
