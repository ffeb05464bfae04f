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

// One copy of the logbook kept in Backups/ before a write replaced it.
struct LogbookBackup {
    QString id; // "2026-12-17_09-50-09-123": when it was kept, local time
    QDateTime time;
    QString path;
    qint64 bytes = 0;
};

// The folder of the copies: Backups/ beside the logbook.
QString backupFolder(const QString& logbookPath);

// The copies of the logbook at `logbookPath`, newest first (only files named as we name them).
QList<LogbookBackup> listBackups(const QString& logbookPath);

// The copy with that id, or nullopt.
std::optional<LogbookBackup> findBackup(const QString& logbookPath, const QString& id);

// Which of the copies (newest first) go: the newest 30 stay, and the newest of each calendar month
// of the 24 months up to `today`'s.
QStringList backupsToDrop(const QList<LogbookBackup>& newestFirst, const QDate& today);

// Keeps the logbook as it is in Backups/ under a new id made from `now`. The caller has just found
// the logbook file unchanged (its content hash `hash`) and is about to put a new file in its place:
// the old file itself becomes the copy by a second name where the file system allows (nothing is
// written), else its bytes, read again and checked against `hash`, are written atomically. A copy
// that cannot be made (a full disk, a read-only folder) is an error: the caller must not replace
// the logbook then.
Result<QString> keepBackup(const QString& logbookPath, const QByteArray& hash, const QDateTime& now);
// Drops the copies the rotation no longer keeps (backupsToDrop), once a new one is kept.
void dropRotatedBackups(const QString& logbookPath, const QDate& today);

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
// The content hash of the file at `path`, read piece by piece (a big logbook is not held whole).
Result<QByteArray> fileContentHash(const QString& path);
// The same for a file open for reading, from where it stands to its end.
Result<QByteArray> fileContentHash(QFile& file);

// The record of the last write (Backups/last-write.json), or nullopt when there is none.
std::optional<LastWrite> readLastWrite(const QString& logbookPath);
// Replaces it; nullopt removes it (the last write cannot be undone).
Status writeLastWrite(const QString& logbookPath, const std::optional<LastWrite>& last);

} // namespace skyledger
