#pragma once

#include "base/Result.h"

#include <QDate>
#include <QString>

#include <vector>

namespace skyledger {

namespace xls {
class Workbook;
}

// One thing wrong in the logbook, with its place: the sheet and the first cell of the block, or
// the exact cell at fault. `kind` is a short English key (for scripts); `message` says it in
// Russian. A warning is listed like a problem but may be intended (two identical flights).
struct LogbookProblem {
    QString sheet;
    QString cell;
    QString kind;
    QString message;
    bool warning = false;
};

struct LogbookCheckReport {
    int flights = 0; // flight blocks on Лист1
    int months = 0;  // month caption blocks on Лист1
    std::vector<LogbookProblem> problems;
};

// Reads the logbook through and lists every problem: missing sheets or a damaged header, month
// captions that do not read, flight blocks whose date, type, time of day, seat, counts, durations
// or weather cells are not what the entry form records, flights dated after `today`, gaps between
// blocks, identical blocks in one month, and totals on Лист4 that differ from the same period
// recomputed from Лист1.
// The totals are recomputed in `book` itself, so Лист2-Лист4 are changed in memory: never save a
// book after checking it.
LogbookCheckReport checkLogbook(xls::Workbook& book, const QDate& today);

// Reads the logbook file and checks it; an unreadable file is an error.
Result<LogbookCheckReport> checkLogbookFile(const QString& path, const QDate& today);

} // namespace skyledger
