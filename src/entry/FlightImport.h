#pragma once

#include "base/Result.h"
#include "logbook/RecordFlight.h"

#include <QDate>
#include <QList>
#include <QString>

namespace skyledger {

// A file of past flights larger than this holds more flights than a flight sheet takes (32,767
// blocks of two rows, a line of a few hundred bytes each at the most) and is refused unread.
inline constexpr qint64 kMaxImportFileBytes = 16 * 1024 * 1024;

// What an import takes: the CSV file, the program folder (its reference tables), the logbook
// and the date a line without txtDate is flown on.
struct FlightImportRequest {
    QString csvPath;
    QString programDir;
    QString logbookPath;
    QDate today;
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
Result<QList<ImportedFlight>> importFlights(const FlightImportRequest& request);

} // namespace skyledger
