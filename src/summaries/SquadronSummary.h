#pragma once

#include "base/Result.h"
#include "summaries/Breakdown.h"
#include "summaries/FlightSelection.h"
#include "summaries/PeriodStep.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

#include <vector>

namespace skyledger {

namespace xls {
class Workbook;
}

// One pilot's line of the squadron summary: the period's day and night totals as the summaries
// compute them. A logbook of several types gets each type's totals added up.
struct PilotTotals {
    QString pilot;
    CategorySums day;
    CategorySums night;

    // The totals row: day plus night.
    CategorySums all() const;
};

// The squadron's totals: every pilot's day and night figures added up (the summary's last row).
PilotTotals squadronTotals(const std::vector<PilotTotals>& pilots);

// A logbook the summary could not use, and why.
struct SquadronFailure {
    QString file;
    QString message;
};

// A logbook given by a second name (a link, another path to the same file): summed once, under
// the name it came by first.
struct SquadronDuplicate {
    QString file;
    QString sameAs;
};

struct SquadronSummary {
    std::vector<PilotTotals> pilots; // in the order the logbooks were given
    std::vector<SquadronFailure> failed;
    std::vector<SquadronDuplicate> duplicates;
    QString totalsLabel; // the label of the last row: "Всего за 2004 год"
};

// One figure of a pilot's line: its caption in the summary, its key in the JSON, and whether it
// is a duration (days, shown "[h]:mm") or a count.
struct SquadronColumn {
    QString caption;
    QString key;
    bool duration = false;
    double (*value)(const PilotTotals&) = nullptr;
};

// The figures after the pilot's name, in the order of the summary's columns.
const std::vector<SquadronColumn>& squadronColumns();

// The caption of the pilots' column.
QString squadronPilotCaption();

// A duration in days as hours and minutes with the hours not wrapped at 24 ("1234:05").
QString squadronDurationText(double days);

// The pilot a logbook stands for: its file name without ".xls", or its folder's name when the file
// is the program's own "Skyledger.xls".
QString pilotName(const QString& logbookPath);

// The logbooks named on a command line or chosen in the window: a file as it stands, a folder as
// every .xls file in it (by name), then the Skyledger.xls of each folder in it (a pilot's program
// folder). `summaryPath`, the file the summary goes to, is left out of a folder. A name that is
// neither a file nor a folder, and a folder without logbooks, are errors.
Result<QStringList> squadronLogbooks(const QStringList& paths, const QString& summaryPath = {});

// The logbook among `logbooks` that a summary saved at `summaryPath` would be written over, by
// whatever name either is reached (links followed); nullopt when it is none of them.
std::optional<QString> logbookAtSummaryPath(const QStringList& logbooks, const QString& summaryPath);

// The period's totals of one logbook held in memory; the workbook is only read. A logbook without
// flights in the period gives zeros; one without the flight sheet, or with a bad cell among the
// period's flights, is an error. `state` is the one ApplyPeriodStep set for the period.
Result<PilotTotals> logbookPeriodTotals(const xls::Workbook& book, const PeriodChoice& choice,
                                        const FreePeriod& period, const SharedState& state);

// Reads the logbooks one after another, none written, and totals the period in each. Only dates of
// a free period that cannot be read are an error; a logbook that cannot be read or totalled is
// listed in `failed` and the others are summed; a logbook given again by another name (its links
// followed, it is the same file) is listed in `duplicates` and summed once.
Result<SquadronSummary> summariseSquadron(const QStringList& logbooks, const PeriodChoice& choice,
                                          const QDate& today);

// The summary as a workbook of one sheet: the captions in a frozen first row, a row per pilot,
// then the label and SUM formulas with their results; durations "[h]:mm", widths fitting the texts.
xls::Workbook squadronWorkbook(const SquadronSummary& summary);

// squadronWorkbook saved at `path` (atomically; refused while another program has it open).
Status saveSquadronWorkbook(const SquadronSummary& summary, const QString& path);

} // namespace skyledger
