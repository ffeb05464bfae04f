#pragma once

#include "base/Result.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class QFile;

namespace skyledger {

// What a write that replaces the logbook is for: the copy of the old file kept before it says so.
struct WriteReason {
    enum class Kind {
        Unnamed,    // a copy made by an older program, or a write of another kind
        Recording,  // a flight recorded, dated `from`
        Import,     // `flights` past flights imported
        Totals,     // the totals of the period `from`..`to` written
        ViewerSave, // the viewer's save
        Restore,    // a copy put back
        Undo,       // the last write taken back
    };
    Kind kind = Kind::Unnamed;
    QDate from;
    QDate to;
    int flights = 0;

    static WriteReason recording(const QDate& flightDate) { return {Kind::Recording, flightDate, {}, 0}; }
    static WriteReason import(int flights) { return {Kind::Import, {}, {}, flights}; }
    static WriteReason totals(const QDate& from, const QDate& to) { return {Kind::Totals, from, to, 0}; }
    static WriteReason viewerSave() { return {Kind::ViewerSave, {}, {}, 0}; }
    static WriteReason restore() { return {Kind::Restore, {}, {}, 0}; }
    static WriteReason undo() { return {Kind::Undo, {}, {}, 0}; }

    // What the copy was taken before, as the backups list shows it ("запись полёта за 04.01.27");
    // empty for Unnamed.
    QString text() const;
    // The same as a part of the copy's file name ("record-20270104"); empty for Unnamed.
    QString tag() const;
    // The reason a tag names; Unnamed for any other text.
    static WriteReason fromTag(const QString& tag);
};

// One copy of the logbook kept in Backups/ before a write replaced it.
struct LogbookBackup {
    QString id; // "2026-12-17_09-50-09-123": when it was kept, local time
    QDateTime time;
    QString path;
    qint64 bytes = 0;
    WriteReason before; // what it was kept before
};

// The folder of the copies: Backups/ beside the logbook file (a link followed to the file it names,
// so that every name of one logbook has one folder of copies).
QString backupFolder(const QString& logbookPath);

// The copies of the logbook at `logbookPath`, newest first (only regular files named as we name
// them: a link planted there is no copy of ours).
QList<LogbookBackup> listBackups(const QString& logbookPath);

// The copy with that id, or nullopt.
std::optional<LogbookBackup> findBackup(const QString& logbookPath, const QString& id);

// Which of the copies (newest first) go. Copies kept before a totals run are counted apart, so that
// totals run many times never push out the copy kept before a recording: of those the newest 5
// stay; of all others the newest 30, and the newest of each calendar month of the 24 months up to
// `today`'s.
QStringList backupsToDrop(const QList<LogbookBackup>& newestFirst, const QDate& today);

// Keeps `bytes`, the logbook file as the caller read it, in Backups/ under a new id made from `now`,
// as a file of its own (written, synced, then renamed into place), so that nothing done to the
// logbook afterwards can change the copy. A copy that cannot be made (a full disk, a read-only
// folder) is an error: the caller must not replace the logbook then.
Result<QString> keepBackup(const QString& logbookPath, const QByteArray& bytes, const WriteReason& before,
                           const QDateTime& now);
// Drops the copies the rotation no longer keeps (backupsToDrop), once a new one is kept.
void dropRotatedBackups(const QString& logbookPath, const QDate& today);
// Removes what a killed write left in Backups/: our own temporary files of copies and of the
// record of the last write, nothing else.
void removeStaleBackupTemporaries(const QString& logbookPath);

// What the last write of this program left: the copy kept before it and the file it produced, so
// that undo can tell whether the logbook is still exactly that.
struct LastWrite {
    QString backupId;
    qint64 bytes = 0;
    QByteArray contentHash; // contentHash() of the file the write produced
};

// The content hash used to recognise a file: XXH3's 128 bits, hex. It tells a file from one that
// another program changed, not from one made to look the same.
QByteArray contentHash(QByteArrayView bytes);

// The record of the last write (Backups/last-write.json), or nullopt when there is none.
std::optional<LastWrite> readLastWrite(const QString& logbookPath);
// Replaces it; nullopt removes it (the last write cannot be undone).
Status writeLastWrite(const QString& logbookPath, const std::optional<LastWrite>& last);

} // namespace skyledger
