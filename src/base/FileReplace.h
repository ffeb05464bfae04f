#pragma once

#include "base/ByteSink.h"
#include "base/Result.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace skyledger {

// Puts `bytes` at `path` so that the file is either the old one, byte for byte, or the new one in
// full: the bytes go to a new temporary file beside it (our own name, see isOwnTemporaryName,
// created exclusively, so that no planted link is followed), every write is checked, the data is
// synced to the disk and the file closed, then it is renamed over `path` and the folder is synced.
// Whatever `path` is (a link included) is replaced, never what it points to. A rewrite keeps the
// old file's permissions and owner where the file system allows it (FAT does not: the save goes
// on). A full disk gives an error that says so.
//
// FileSync::None leaves out the waits for the disk (the file's and the folder's sync), for a small
// file whose loss or emptiness after a power cut the reader takes as no file: the rename still puts
// it in place whole or not at all while the system runs.
enum class FileSync { ToDisk, None };
Status replaceFile(const QString& path, const QByteArray& bytes, FileSync sync = FileSync::ToDisk);

// The same, for bytes made while they are written: a new version of the file at a path, written
// beside it under our temporary name and put in its place in one step by commit(). Until then the
// old file stays as it was, byte for byte; a replacement dropped without commit() (or one whose
// write failed) leaves nothing behind. After the first failure every call gives that error again.
class FileReplacement final : public ByteSink {
public:
    // Creates the temporary file; refused for a file marked read-only, with the messages of replaceFile.
    static Result<FileReplacement> begin(const QString& path, FileSync sync = FileSync::ToDisk);
    FileReplacement(FileReplacement&& other) noexcept;
    FileReplacement& operator=(FileReplacement&&) = delete;
    ~FileReplacement() override;

    Status append(QByteArrayView bytes) override;
    Status writeAt(qint64 offset, QByteArrayView bytes) override;
    qint64 size() const override { return size_; }

    // Syncs the data written to the disk and closes the temporary file: nothing may be written
    // afterwards, and no handle of it stays open for the rename. commit() does it when not done.
    Status finish();
    // Renames the temporary file over the path and syncs the folder.
    Status commit();

private:
    struct NewFile;
    FileReplacement(const QFileInfo& target, bool existed, std::unique_ptr<NewFile> file);
    // Gives up: the temporary file goes, and the error is kept for every later call.
    Status fail(const Error& error);
    void discard();

    QFileInfo target_;
    bool existed_ = false;
    std::unique_ptr<NewFile> file_; // open until finish()
    QString tempPath_;
    qint64 size_ = 0;
    FileSync sync_ = FileSync::ToDisk;
    bool closed_ = false;
    bool done_ = false; // committed or discarded
    std::optional<Error> failed_;
};

// The path a write of the file at `path` works on: a link (or a chain of them) followed to the file
// it names, which may not exist yet; any other path made absolute and clean. Every name of one file
// gives the same path, so that writers through different names take one lock and replace one file.
QString resolvedFilePath(const QString& path);

// Whether `fileName` is a temporary name replaceFile uses for the file `targetName` in the same folder.
bool isOwnTemporaryName(const QString& fileName, const QString& targetName);

// Removes the temporary files replaceFile left beside `path` when it was killed before the rename;
// nothing but our own temporary names for that file is touched.
void removeStaleTemporaries(const QString& path);
// The same in `folder` for every file whose name `isOurs` accepts.
void removeStaleTemporaries(const QString& folder, const std::function<bool(const QString&)>& isOurs);

} // namespace skyledger
