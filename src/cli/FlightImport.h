#pragma once

#include "base/CsvFile.h"
#include "base/Result.h"
#include "cli/Cli.h"
#include "logbook/RecordFlight.h"

#include <QList>

namespace skyledger::cli {

// Where one line of an import went.
struct ImportedFlight {
    int line = 0;
    RecordedFlight recorded;
};

// Records the flights of a CSV file (records: the header line of control names first, one flight a
// line after it) into the logbook of the program folder in file order, each as "Считать" and
// "Записать" would. The logbook is loaded once, every flight written in memory and the file saved
// once at the end, so the work grows with the lines. All or nothing: the first line that would be
// refused ends the import with its line number and leaves the file as it was. The lines are let go
// before the logbook is saved (hand them over with std::move and a big file is not held meanwhile).
Result<QList<ImportedFlight>> importFlights(const CliContext& ctx, QList<CsvRecord> records,
                                            const QString& csvName);

} // namespace skyledger::cli
