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

// The flights the last write of this program added to Лист1, as undoing it would take them away:
// "полёт 24.09.04, Лист1, строки 13–14", "3 полёта с 01.10.04 по 03.10.04, Лист1, строки 9–14".
// Empty when it added none (a totals run, an edit in the viewer) or the files do not tell.
QString flightsOfLastWrite(const QString& logbookPath);

// "Отменить последнюю запись" of the entry form: asks first, naming the flights it takes away, then
// undoLastWrite, and tells the outcome. The text told when the write was taken back (for the form's
// status line), nullopt when it was not.
std::optional<QString> undoLastRecording(const QString& logbookPath, UserDialogs& dialogs);

} // namespace skyledger
