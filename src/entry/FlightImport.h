#pragma once

#include "base/Result.h"
#include "logbook/RecordFlight.h"

#include <QDate>
#include <QList>
#include <QString>

namespace skyledger {

// A file of past flights larger than this holds more flights than a flight sheet takes (32,764
// blocks of two rows, a line of a few hundred bytes each at the most) and is refused unread.
inline constexpr qint64 kMaxImportFileBytes = 16 * 1024 * 1024;

class Progress;

// What an import takes: the CSV file, the program folder (its reference tables), the logbook
// and the date a line without txtDate is flown on; where its progress is shown, when anywhere.
struct FlightImportRequest {
    QString csvPath;
    QString programDir;
    QString logbookPath;
    QDate today;
    Progress* progress = nullptr;
};

// Where one line of an import went.
struct ImportedFlight {
    int line = 0;
    RecordedFlight recorded;
};

// Records the flights of a CSV file (the header line of the entry form's control names first, one
// flight a line after it, UTF-8, commas or semicolons) into the logbook in file order, each as
// "Считать" and "Записать" would: the logbook is loaded once, every flight written in memory and
// the file saved once at the end. All or nothing: a file that is no regular file or is larger than
// kMaxImportFileBytes, a header that names no field, more flights than the sheet has room for (told
// before any flight is made, without the rest of the file split) or the first line that would be
// refused ends the import with its line number and leaves the logbook as it was.
// The progress goes from 0 to the number of flights as they are written, then says the logbook is
// being saved.
Result<QList<ImportedFlight>> importFlights(const FlightImportRequest& request);

// What a finished import added, for the pilot: "Добавлено полётов: 3 (строки файла 2–4), с
// 24.09.04 по 26.09.04; Лист1, строки 9–14."
QString importSummary(const QList<ImportedFlight>& imported);

} // namespace skyledger
