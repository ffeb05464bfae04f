#include "logbook/LogbookWrite.h"

#include "base/ComparingSink.h"
#include "base/FileReplace.h"
#include "base/ProcessMemory.h"
#include "logbook/LogbookBackups.h"
#include "workbook/biff/XlsReader.h"
#include "workbook/biff/XlsSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <future>
#include <utility>

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {

std::function<QDateTime()>& clock() {
    static std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    return now;
}

struct FileState {
    std::optional<QByteArray> bytes; // nullopt: no file
    QDateTime modified;
};

Result<FileState> readFileState(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) return FileState{};
    // Only a regular file of a workbook's size: a device or a pipe named so would be read forever.
    Result<QByteArray> bytes = xls::readWorkbookFile(path);
    if (!bytes) return bytes.error();
    return FileState{std::move(bytes.value()), info.lastModified()};
}

// The file at `path` read, to be compared with and copied from; no bytes when it cannot be read.
struct OldFile {
    explicit OldFile(const QString& path) : file(path) {
        if (path.isEmpty()) return;
        Result<QByteArray> read = xls::readWorkbookFile(path);
        if (read && file.open(QIODevice::ReadOnly)) bytes = std::move(read.value());
    }
    int handle() const { return bytes.isEmpty() ? -1 : file.handle(); }

    QFile file;
    QByteArray bytes;
};

// Whether the file at `path` is still what `seen` describes. The file is hashed piece by piece,
// so a big logbook is never held in memory for the comparison.
Result<bool> fileStillHolds(const QString& path, const LogbookFingerprint& seen) {
    const QFileInfo info(path);
    if (!seen.exists || !info.exists()) return seen.exists == info.exists();
    if (!info.isFile() || info.size() != seen.size) return false;
    auto hash = fileContentHash(path);
    if (!hash) return hash.error();
    return hash.value() == seen.hash;
}

} // namespace

void LogbookWrite::setClock(std::function<QDateTime()> now) {
    clock() = std::move(now);
}

LogbookWrite::LogbookWrite(QString path, FileWriteLock lock)
    : path_(std::move(path)), lock_(std::move(lock)) {}

Result<LogbookWrite> LogbookWrite::begin(const QString& path) {
    auto lock = FileWriteLock::acquire(path);
    if (!lock) return lock.error();
    // Under the lock no other write of ours is under way: a temporary file now is a killed one's.
    removeStaleTemporaries(path);
    return LogbookWrite(path, std::move(lock).value());
}

Status LogbookWrite::read() {
    if (read_) return {};
    auto state = readFileState(path_);
    if (!state) return state.error();
    bytes_ = std::move(state->bytes);
    seen_ = {};
    if (bytes_) {
        seen_.exists = true;
        seen_.size = bytes_->size();
        seen_.modified = state->modified;
        seen_.hash = contentHash(*bytes_);
    }
    read_ = true;
    return {};
}

Result<xls::Workbook> LogbookWrite::load() {
    if (Status r = read(); !r) return r.error();
    if (!seen_.exists) return Error{u"Аэротетради %1 нет."_s.arg(QDir::toNativeSeparators(path_)), {}};
    if (!bytes_) {
        // An earlier load or a save let the bytes go: the file must still be what was seen.
        auto again = readFileState(path_);
        if (!again) return again.error();
        if (!again->bytes || contentHash(*again->bytes) != fingerprint().hash) return changedMeanwhile();
        bytes_ = std::move(again->bytes);
    }
    // The reader gets the only copy of the bytes, which goes once the workbook is read.
    QByteArray bytes = std::move(*bytes_);
    bytes_.reset();
    return xls::readWorkbook(std::move(bytes));
}

LogbookFingerprint LogbookWrite::fingerprint() const {
    LogbookFingerprint seen = seen_;
    if (seen.exists && seen.hash.isEmpty() && seenHash_.valid()) seen.hash = seenHash_.get();
    return seen;
}

Error LogbookWrite::changedMeanwhile() const {
    return Error{
        u"Аэротетрадь %1 изменена другой программой после того, как её прочитали. Ничего не "
        u"записано: повторите, чтобы работать с новым файлом."_s.arg(QDir::toNativeSeparators(path_)),
        {}};
}

Result<LogbookSaved> LogbookWrite::save(const xls::Workbook& book, UndoRecord undo) {
    if (Status r = read(); !r) return r.error();
    // Room freed since the load (what was left of the file's bytes, an import's lines) goes back
    // to the system before the new file is written.
    returnFreedMemory();
    return replaceLogbook([&book](ByteSink& file) { return xls::writeWorkbookFile(book, file); }, undo);
}

Result<LogbookSaved> LogbookWrite::saveBytes(const QByteArray& fileBytes, UndoRecord undo) {
    if (Status r = read(); !r) return r.error();
    return replaceLogbook([&fileBytes](ByteSink& file) { return file.append(fileBytes); }, undo);
}

Result<LogbookSaved> LogbookWrite::replaceLogbook(const std::function<Status(ByteSink&)>& writeFile,
                                                  UndoRecord undo) {
    const LogbookFingerprint seen = fingerprint();
    // Another program (a spreadsheet program ignores our lock) may have saved since we read: that
    // is found out on the other core while the new file is written, and found out again once the
    // bytes the new file shares with the old one have been copied from it, so that none of them can
    // be another program's.
    const auto check = [&] {
        return std::async(std::launch::async, [path = path_, seen] { return fileStillHolds(path, seen); });
    };
    std::future<Result<bool>> checking = check();
    const auto checkAgain = [&] { checking = check(); };
    // The file holds the new bytes already: the file, its copies and the undo record stay as they
    // are, and the new file is dropped.
    const auto keepTheFile = [&] {
        bytes_.reset();
        return LogbookSaved{std::nullopt, seen};
    };
    // The new file goes to the disk beside the logbook as it is made, and takes its place only at
    // the end: until then the logbook is untouched.
    auto replacement = FileReplacement::begin(path_);
    if (!replacement) {
        // Nothing can be written there (a read-only file or folder); a save that would not change a
        // byte is still no failure, so the new file is made in memory to be compared.
        MemorySink inMemory;
        if (!seen.exists || !writeFile(inMemory) || inMemory.size() != seen.size) return replacement.error();
        const Result<bool> unchanged = checking.get();
        if (!unchanged || !unchanged.value() || contentHash(inMemory.take()) != seen.hash)
            return replacement.error();
        return keepTheFile();
    }
    // The new file is compared with the old one as it is made: a save that changes nothing (the
    // totals of a period run again) writes nothing and is known without reading anything back.
    OldFile old(seen.exists ? path_ : QString());
    const int oldHandle = old.handle();
    // The sink holds the only copy of the mapping, so that it can let the pages go behind it.
    ComparingSink compared(replacement.value(), std::move(old.bytes), checkAgain, oldHandle);
    if (Status written = writeFile(compared); !written) return written.error();
    const bool same = seen.exists && compared.sameAsOld();
    if (!same) {
        if (Status written = compared.finish(); !written) return written.error();
        // Nothing is copied from the old file any more; a system that renames no open file may rename.
        old.file.close();
    }
    const Result<bool> unchanged = checking.get();
    if (!unchanged) return unchanged.error();
    if (!unchanged.value()) return changedMeanwhile();
    if (same) return keepTheFile();

    // The fingerprint of what was written, read back on the other core while the copy of the old
    // file is kept and the new file put in its place; the file is opened first, so that the task
    // reads what was written under whatever name it has by then.
    const qint64 size = replacement->size();
    auto writtenFile = std::make_unique<QFile>(replacement->temporaryPath());
    if (!writtenFile->open(QIODevice::ReadOnly))
        return Error{
            u"Записанный файл %1 не читается."_s.arg(QDir::toNativeSeparators(writtenFile->fileName())),
            writtenFile->errorString()};
    auto writtenHash = std::async(std::launch::async, [file = std::move(writtenFile)] {
                           return fileContentHash(*file);
                       }).share();
    // A file of the same size that the comparison gave up on may still be the old one.
    if (seen.exists && size == seen.size && writtenHash.get() && writtenHash.get().value() == seen.hash)
        return keepTheFile();
    // The new file goes to the disk while the copy of the old one is kept.
    replacement->startSync();

    if (Status free = xls::refuseWhileOpenElsewhere(path_); !free) return free.error();
    LogbookSaved saved;
    if (seen.exists) {
        auto kept = keepBackup(path_, seen.hash, clock()());
        if (!kept) return kept.error();
        saved.backupId = kept.value();
    }
    if (Status replaced = replacement->commit(); !replaced) {
        // A copy that equals the file that stays would only take room.
        if (saved.backupId)
            if (const auto b = findBackup(path_, *saved.backupId)) QFile::remove(b->path);
        return replaced.error();
    }
    bytes_.reset();
    // The logbook is written. Without the fingerprint of the new file (it could not be read back)
    // the next save refuses to go on over it, and there is nothing to undo.
    const QByteArray writtenFingerprint = writtenHash.get() ? writtenHash.get().value() : QByteArray();
    saved.written = {true, size, QFileInfo(path_).lastModified(), writtenFingerprint};
    seen_ = saved.written;
    seenHash_ = {};

    // Old copies go beside the undo record's writing.
    std::future<void> rotated;
    if (saved.backupId)
        rotated = std::async(std::launch::async,
                             [path = path_, today = clock()().date()] { dropRotatedBackups(path, today); });
    std::optional<LastWrite> last;
    if (undo == UndoRecord::Remember && saved.backupId && !writtenFingerprint.isEmpty())
        last = LastWrite{*saved.backupId, size, writtenFingerprint};
    // A lost undo record only means undo will refuse.
    (void)writeLastWrite(path_, last);
    return saved;
}

Result<LogbookFileRead> readLogbookFile(const QString& path) {
    auto state = readFileState(path);
    if (!state) return state.error();
    LogbookFingerprint fingerprint;
    if (state->bytes) fingerprint = {true, state->bytes->size(), state->modified, contentHash(*state->bytes)};
    return LogbookFileRead{std::move(state->bytes), std::move(fingerprint)};
}

} // namespace skyledger
