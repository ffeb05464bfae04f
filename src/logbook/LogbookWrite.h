#pragma once

#include "base/FileWriteLock.h"
#include "base/Result.h"
#include "logbook/LogbookBackups.h"
#include "workbook/model/Workbook.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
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

// One write of the logbook, from reading it to replacing it. The logbook's path is resolved first
// (links followed), so that every name of one file takes one lock, which is held throughout (a
// second writer waits, then reads what the first saved). The file is read into memory once; a save
// makes the new file's bytes from the workbook in memory: bytes equal to those read write nothing.
// Otherwise the bytes read are kept as a copy in Backups/, the new ones go to a temporary file
// beside the logbook (synced and closed), the logbook is checked to hold still, byte for byte, what
// was read, the temporary file is renamed over it and the write (its bytes hashed once) is
// remembered for undo.
// Temporary files of ours left by a killed write are removed when the write starts.
class LogbookWrite {
public:
    // What begin does where no lock file can be made beside the logbook (a read-only folder or
    // medium): refuses, or goes on for a write that may turn out to change nothing (the totals of
    // a period run again), which save() then refuses only if it would change the file.
    enum class Unwritable { Refuse, ReadOnly };
    // Takes the lock of the logbook at `path`; refused (naming the holder) when another writer keeps
    // it beyond the wait.
    static Result<LogbookWrite> begin(const QString& path, Unwritable unwritable = Unwritable::Refuse);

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
    // the file's own are not written (no copy is kept then: `backupId` stays empty). The copy says
    // what it was kept before (`before`).
    Result<LogbookSaved> save(const xls::Workbook& book, const WriteReason& before,
                              UndoRecord undo = UndoRecord::Remember);
    Result<LogbookSaved> saveBytes(const QByteArray& fileBytes, const WriteReason& before,
                                   UndoRecord undo = UndoRecord::Remember);

    // The logbook file this write works on: the path given with its links followed.
    const QString& path() const { return path_; }

    // The clock that names the copies (tests set their own).
    static void setClock(std::function<QDateTime()> now);

private:
    LogbookWrite(QString path, std::optional<FileWriteLock> lock, std::optional<Error> unwritable);

    Error changedMeanwhile() const;

    QString path_;
    std::optional<FileWriteLock> lock_;
    std::optional<Error> unwritable_; // why nothing can be written here (no lock)
    bool read_ = false;
    QByteArray bytes_;                // the file as read (or as last saved)
    mutable LogbookFingerprint seen_; // and its fingerprint (hashed when first asked for)
};

// The logbook file as it is now, read without the lock: its bytes (nullopt when it is missing) and
// their fingerprint.
struct LogbookFileRead {
    std::optional<QByteArray> bytes;
    LogbookFingerprint fingerprint;
};
Result<LogbookFileRead> readLogbookFile(const QString& path);

} // namespace skyledger
