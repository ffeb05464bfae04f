#pragma once

#include "base/Result.h"
#include "logbook/LogbookBackups.h"

#include <QList>
#include <QString>

#include <optional>

namespace skyledger {

class UserDialogs;

// A kept copy as the backups list shows it.
struct BackupListing {
    LogbookBackup backup;
    std::optional<int> flights; // recorded flight blocks on Лист1; nullopt when the copy does not read
    QString lastFlight;         // dd.mm.yy of the last of them, empty when there is none
};

// The copies of the logbook, newest first, each read to count its flights.
QList<BackupListing> describeBackups(const QString& logbookPath);

// Puts the copy `id` back as the logbook, under the logbook's lock: the copy must read as a
// workbook; the logbook as it is (even a damaged one) is kept as a copy first, then replaced
// atomically. Returns the id of that new copy, or nullopt when there was no logbook.
Result<std::optional<QString>> restoreBackup(const QString& logbookPath, const QString& id);

// Takes back the last write of this program: puts back the copy kept just before it, only while the
// logbook is still byte for byte what that write produced. Returns the id of the copy put back.
Result<QString> undoLastWrite(const QString& logbookPath);

// "Отменить последнюю запись" of the entry form: asks first, then undoLastWrite, and tells the outcome.
// True when the write was taken back.
bool undoLastRecording(const QString& logbookPath, UserDialogs& dialogs);

} // namespace skyledger
