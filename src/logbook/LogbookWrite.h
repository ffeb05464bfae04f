#pragma once

#include "base/ByteSink.h"
#include "base/FileWriteLock.h"
#include "base/Result.h"
#include "workbook/model/Workbook.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <future>
#include <optional>

namespace skyledger {

// What a reader saw of the logbook file: enough to tell later whether somebody changed it.
struct LogbookFingerprint {
    bool exists = false;
    qint64 size = 0;
    QDateTime modified;
    QByteArray hash; // contentHash of the bytes

    // Same content: the time alone does not make a change (a copy over it with the same bytes).
    bool sameContent(const LogbookFingerprint& other) const {
        return exists == other.exists && size == other.size && hash == other.hash;
    }
};

// What a finished write did.
struct LogbookSaved {
    std::optional<QString> backupId; // the copy of the file it replaced (none when there was none)
    LogbookFingerprint written;      // the file as it is now
};

// One write of the logbook, from reading it to replacing it: holds the logbook's lock throughout
// (a second writer waits, then reads what the first saved), remembers the file as read by its
// fingerprint (the bytes themselves go to the workbook reader and are not held), and on save
// checks that nobody changed it meanwhile, keeps the old file in Backups/, replaces the file
// atomically and remembers the write for undo. Our temporary files left by a killed write are
// removed when the write starts.
class LogbookWrite {
public:
    // Takes the lock of the logbook at `path`; refused (naming the holder) when another writer keeps
    // it beyond the wait.
    static Result<LogbookWrite> begin(const QString& path);

    // Reads the file as it is now (it may be missing); later calls reuse what was read.
    Status read();
    // read, then the workbook; a missing, unreadable or damaged file is an error.
    Result<xls::Workbook> load();
    // What read saw (or the last save wrote); for a missing file `exists` is false.
    LogbookFingerprint fingerprint() const;

    // How a save treats the record undo relies on.
    enum class UndoRecord { Remember, Forget };

    // Replaces the logbook with `book` (or with the bytes of a workbook file): refused, with the file
    // untouched, when it is no longer what read saw or when its copy cannot be kept. Bytes equal to
    // the file's own are not written (no copy is kept then: `backupId` stays empty).
    Result<LogbookSaved> save(const xls::Workbook& book, UndoRecord undo = UndoRecord::Remember);
    Result<LogbookSaved> saveBytes(const QByteArray& fileBytes, UndoRecord undo = UndoRecord::Remember);

    const QString& path() const { return path_; }

    // The clock that names the copies (tests set their own).
    static void setClock(std::function<QDateTime()> clock);

private:
    LogbookWrite(QString path, FileWriteLock lock);

    QString path_;
    FileWriteLock lock_;
    Error changedMeanwhile() const;
    // The save: `writeFile` writes the new file's bytes beside the logbook, which then replaces it.
    Result<LogbookSaved> replaceLogbook(const std::function<Status(ByteSink&)>& writeFile, UndoRecord undo);

    bool read_ = false;
    std::optional<QByteArray> bytes_; // the file as read, until load() hands it to the reader
    LogbookFingerprint seen_;         // the file as read or as last saved; its hash may come from seenHash_
    std::shared_future<QByteArray> seenHash_;
};

// The logbook file as it is now, read without the lock: its bytes (nullopt when it is missing) and
// their fingerprint.
struct LogbookFileRead {
    std::optional<QByteArray> bytes;
    LogbookFingerprint fingerprint;
};
Result<LogbookFileRead> readLogbookFile(const QString& path);

} // namespace skyledger
