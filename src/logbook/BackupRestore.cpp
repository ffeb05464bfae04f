/*
 * Lists the backups of a logbook, puts a chosen one back, and takes back the last write. Both ways
 * of replacing the logbook end in putBack, which parses the backup before its bytes go to a
 * LogbookWrite the caller has begun. Undo also relies on the stored record of the last write,
 * which names the backup and describes the file as that write left it. undoLastRecording adds the
 * question and the messages around it.
 */
#include "logbook/BackupRestore.h"

#include "base/UserDialogs.h"
#include "logbook/LogbookGrid.h"
#include "logbook/LogbookWrite.h"
#include "logbook/RecordFlight.h"
#include "workbook/biff/XlsReader.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {

Result<QByteArray> readBackup(const LogbookBackup& backup) {
    auto bytes = xls::readWorkbookFile(backup.path);
    if (!bytes)
        return Error{u"Резервная копия %1 не читается: %2"_s.arg(backup.id, bytes.error().message), {}};
    return bytes;
}

Result<LogbookBackup> existingBackup(const QString& logbookPath, const QString& id) {
    const auto backup = findBackup(logbookPath, id);
    if (!backup)
        return Error{u"Резервной копии «%1» нет в папке %2."_s.arg(
                         id, QDir::toNativeSeparators(backupFolder(logbookPath))),
                     {}};
    return *backup;
}

// Puts `bytes` (a copy that reads as a workbook) in place of the logbook within `write`.
Result<LogbookSaved> putBack(LogbookWrite& write, const LogbookBackup& backup, const WriteReason& before,
                             LogbookWrite::UndoRecord undo) {
    auto bytes = readBackup(backup);
    if (!bytes) return bytes.error();
    // The parsed book serves only as a check and is dropped; saveBytes receives the backup's own
    // bytes, not a re-encoded workbook. A damaged copy stops here, before anything is saved.
    if (auto book = xls::readWorkbook(bytes.value()); !book)
        return Error{
            u"Резервная копия %1 повреждена и не восстановлена: %2"_s.arg(backup.id, book.error().message),
            book.error().detail};
    if (Status r = write.read(); !r) return r.error();
    return write.saveBytes(bytes.value(), before, undo);
}

} // namespace

QList<BackupListing> describeBackups(const QString& logbookPath) {
    QList<BackupListing> out;
    for (const LogbookBackup& backup : listBackups(logbookPath)) {
        // A backup that cannot be read or parsed, or has no flight sheet, still gets its entry,
        // with the flight details left empty. Each backup is loaded and parsed in full, so the
        // cost grows with their number and size.
        BackupListing listing{backup, std::nullopt, {}};
        if (auto bytes = readBackup(backup)) {
            if (auto book = xls::readWorkbook(bytes.value())) {
                if (const xls::Worksheet* sheet = book->sheet(kFlightSheet)) {
                    const FlightSheetSummary summary = summarizeFlights(*sheet);
                    listing.flights = summary.flights;
                    listing.lastFlight = summary.lastFlightDate;
                }
            }
        }
        out.append(listing);
    }
    return out;
}

// The id is resolved before the write begins, so an unknown one fails without starting a write.
// The id returned is the one reported by the save, not the id that was asked for.
Result<std::optional<QString>> restoreBackup(const QString& logbookPath, const QString& id) {
    auto backup = existingBackup(logbookPath, id);
    if (!backup) return backup.error();
    auto write = LogbookWrite::begin(logbookPath);
    if (!write) return write.error();
    auto saved =
        putBack(write.value(), backup.value(), WriteReason::restore(), LogbookWrite::UndoRecord::Remember);
    if (!saved) return saved.error();
    return saved->backupId;
}

// Begins the write first, so that the record, the fingerprint and the backup are all looked at
// within it. Returns the id of the backup that was put back, unlike restoreBackup.
Result<QString> undoLastWrite(const QString& logbookPath) {
    auto write = LogbookWrite::begin(logbookPath);
    if (!write) return write.error();
    const auto last = readLastWrite(logbookPath);
    if (!last)
        return Error{
            u"Отменять нечего: программа не помнит своей последней записи в аэротетрадь (её ещё не было, "
            u"она уже отменена или создала новую аэротетрадь)."_s,
            {}};
    if (Status r = write->read(); !r) return r.error();
    const LogbookFingerprint now = write->fingerprint();
    // The file must still be just what the last write left. If that was 40960 bytes and the file
    // now has 41472, or the same size with another hash, undo refuses, since going back would also
    // drop the later changes.
    if (!now.exists || now.size != last->bytes || now.hash != last->contentHash)
        return Error{
            u"Последняя запись не отменена: аэротетрадь изменена после неё (другой программой или "
            u"правкой в окне просмотра). Нужную копию можно восстановить из списка резервных копий."_s,
            {}};
    auto backup = existingBackup(logbookPath, last->backupId);
    if (!backup) return backup.error();
    // Undone once, the write is forgotten: a second undo does not flip the file back.
    auto saved =
        putBack(write.value(), backup.value(), WriteReason::undo(), LogbookWrite::UndoRecord::Forget);
    if (!saved) return saved.error();
    return last->backupId;
}

// Describes the flights the last write added by comparing its backup with the present logbook. Any
// failure gives an empty string rather than an error, because the text is only for display and
// undoLastRecording has a general wording for that case.
QString flightsOfLastWrite(const QString& logbookPath) {
    const auto last = readLastWrite(logbookPath);
    if (!last) return {};
    const auto backup = findBackup(logbookPath, last->backupId);
    if (!backup) return {};
    const auto before = xls::loadWorkbook(backup->path);
    const auto now = xls::loadWorkbook(logbookPath);
    if (!before || !now) return {};
    const xls::Worksheet* beforeSheet = before->sheet(kFlightSheet);
    const xls::Worksheet* nowSheet = now->sheet(kFlightSheet);
    if (!beforeSheet || !nowSheet) return {};
    // The recording appends below the last block the copy held; what lies from there on is new.
    const QList<FlightBlock> added = flightBlocksFrom(*nowSheet, freeBlockRow(*beforeSheet) - 1);
    // Nothing lies below the old end when the last write appended no flights, so there is nothing
    // to name.
    if (added.isEmpty()) return {};
    // The range ends one row after the last block's first row: blocks starting at rows 10, 12 and
    // 14 give "10–15".
    const QString rows = u", "_s + kFlightSheet + u", строки "_s + QString::number(added.first().firstRow) +
                         u"–"_s + QString::number(added.last().firstRow + 1);
    if (added.size() == 1) return u"полёт "_s + added.first().date + rows;
    const qsizetype n = added.size();
    // Russian plural forms: 21 takes "полёт", 22 to 24 take "полёта", and 5, 12, 20 and 111 take
    // "полётов". The last two digits are needed because 11 to 14 do not follow their last digit.
    const qsizetype lastTwo = n % 100, lastOne = n % 10;
    const QString word = (lastTwo >= 11 && lastTwo <= 14) || lastOne == 0 || lastOne >= 5 ? u"полётов"_s
                         : lastOne == 1                                                   ? u"полёт"_s
                                                                                          : u"полёта"_s;
    return QString::number(n) + u' ' + word + u" с "_s + added.first().date + u" по "_s + added.last().date +
           rows;
}

// Returns the text shown on success. An empty result means either that the user declined or that
// the undo failed, and a failure has already been told here, so the caller need not report it.
std::optional<QString> undoLastRecording(const QString& logbookPath, UserDialogs& dialogs) {
    const QString title = u"Отмена записи"_s;
    // Must be read before the undo: afterwards the logbook no longer holds these flights, and the
    // closing message still needs them.
    const QString flights = flightsOfLastWrite(logbookPath);
    if (!dialogs.askYesNo(title,
                          (flights.isEmpty()
                               ? u"Отменить последнюю запись в аэротетрадь?"_s
                               : u"Отменить последнюю запись в аэротетрадь — "_s + flights + u"?"_s) +
                              u" Файл станет таким, каким был до неё; нынешний останется резервной копией."_s,
                          MessageIcon::Question))
        return std::nullopt;
    const auto undone = undoLastWrite(logbookPath);
    if (!undone) {
        dialogs.tell(title, undone.error().text(), MessageIcon::Exclamation);
        return std::nullopt;
    }
    const QString told = flights.isEmpty() ? u"Последняя запись отменена."_s
                                           : u"Запись отменена, из аэротетради убрано: "_s + flights + u"."_s;
    dialogs.tell(title, told, MessageIcon::Information);
    return told;
}

} // namespace skyledger
