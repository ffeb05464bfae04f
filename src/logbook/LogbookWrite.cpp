#include "logbook/LogbookWrite.h"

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

LogbookWrite::LogbookWrite(QString path, FileWriteLock lock) : path_(std::move(path)), lock_(std::move(lock)) {}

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
        // Hashed beside the reading of the workbook, on the other core. The task lets its share of
        // the bytes go when done (the future keeps the task), so the file is not held once read.
        seenHash_ = std::async(std::launch::async, [bytes = *bytes_]() mutable {
                        const QByteArray held = std::exchange(bytes, QByteArray());
                        return contentHash(held);
                    }).share();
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
    return Error{u"Аэротетрадь %1 изменена другой программой после того, как её прочитали. Ничего не "
                 u"записано: повторите, чтобы работать с новым файлом."_s.arg(QDir::toNativeSeparators(path_)),
                 {}};
}

Result<LogbookSaved> LogbookWrite::save(const xls::Workbook& book, UndoRecord undo) {
    if (Status r = read(); !r) return r.error();
    // The file is about to be built in memory whole: room freed since the load (the file's bytes
    // read, an import's lines) goes back first, so the two are not counted together.
    returnFreedMemory();
    // Another program (a spreadsheet program ignores our lock) may have saved since we read: that
    // is found out on the other core while the workbook is turned into bytes.
    const LogbookFingerprint seen = fingerprint();
    auto checking = std::async(std::launch::async, [path = path_, seen] { return fileStillHolds(path, seen); });
    auto bytes = xls::workbookFileBytes(book);
    Result<bool> unchanged = checking.get();
    if (!bytes) return bytes.error();
    return replaceLogbook(bytes.value(), undo, seen, unchanged);
}

Result<LogbookSaved> LogbookWrite::saveBytes(const QByteArray& fileBytes, UndoRecord undo) {
    if (Status r = read(); !r) return r.error();
    const LogbookFingerprint seen = fingerprint();
    return replaceLogbook(fileBytes, undo, seen, fileStillHolds(path_, seen));
}

Result<LogbookSaved> LogbookWrite::replaceLogbook(const QByteArray& fileBytes, UndoRecord undo,
                                               const LogbookFingerprint& seen, const Result<bool>& unchanged) {
    if (!unchanged) return unchanged.error();
    if (!unchanged.value()) return changedMeanwhile();
    // The fingerprint of what is written is hashed on the other core while the copy and the file
    // wait on the disk; a file of the same size needs it first.
    std::shared_future<QByteArray> writtenHash =
        std::async(std::launch::async, [fileBytes] { return contentHash(fileBytes); }).share();
    // Nothing to write when the file holds these bytes already (the totals of a period run again):
    // the file, its copies and the undo record stay as they are.
    if (seen.exists && fileBytes.size() == seen.size && writtenHash.get() == seen.hash) {
        bytes_.reset();
        return LogbookSaved{std::nullopt, seen};
    }

    LogbookSaved saved;
    if (seen.exists) {
        auto kept = keepBackup(path_, seen.hash, clock()());
        if (!kept) return kept.error();
        saved.backupId = kept.value();
    }
    if (Status replaced = xls::saveWorkbookFile(fileBytes, path_); !replaced) {
        // The copy equals the file that stays; it would only take room.
        if (saved.backupId)
            if (const auto b = findBackup(path_, *saved.backupId)) QFile::remove(b->path);
        return replaced.error();
    }
    bytes_.reset();
    saved.written = {true, fileBytes.size(), QFileInfo(path_).lastModified(), writtenHash.get()};
    seen_ = saved.written;
    seenHash_ = {};

    std::optional<LastWrite> last;
    if (undo == UndoRecord::Remember && saved.backupId)
        last = LastWrite{*saved.backupId, fileBytes.size(), saved.written.hash};
    // The logbook is written; a lost undo record only means undo will refuse.
    (void)writeLastWrite(path_, last);
    return saved;
}

Result<LogbookFileRead> readLogbookFile(const QString& path) {
    auto state = readFileState(path);
    if (!state) return state.error();
    LogbookFingerprint fingerprint;
    if (state->bytes)
        fingerprint = {true, state->bytes->size(), state->modified, contentHash(*state->bytes)};
    return LogbookFileRead{std::move(state->bytes), std::move(fingerprint)};
}

} // namespace skyledger
