#pragma once

#include "cli/Command.h"
#include "summaries/PeriodStep.h"

#include <QString>

#include <optional>

namespace skyledger::cli {

// The words --period takes, as the usage and the messages list them.
inline constexpr char16_t kPeriodWords[] = u"current-month|last-month|current-year|last-year|range";

// The summaries' period named by its --period word; nullopt for any other word.
std::optional<PeriodOption> periodOptionOf(const QString& word);

// --period, --from and --to, as totals and squadron take them.
QList<QCommandLineOption> periodOptions();

// The period of a command's --period, --from and --to: --period must be given, and --from and --to
// exactly with "range". An empty text, or why the words do not fit.
QString readPeriodChoice(const CommandLine& line, PeriodChoice& choice);

} // namespace skyledger::cli
