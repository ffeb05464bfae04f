#pragma once

#include "summaries/PeriodStep.h"

#include <QString>
#include <QTextStream>

#include <optional>

namespace skyledger::cli {

// The words --period takes, as the usage and the messages list them.
inline constexpr char16_t kPeriodWords[] = u"current-month|last-month|current-year|last-year|range";

// The summaries' period named by its --period word; nullopt for any other word.
std::optional<PeriodOption> periodOptionOf(const QString& word);

// Once a command's words are read: --period must have been given, and --from and --to exactly with
// "range". Sets choice.option; false, with the reason on `err`, when the words do not fit.
bool completePeriodChoice(const std::optional<PeriodOption>& period, PeriodChoice& choice, QTextStream& err);

} // namespace skyledger::cli
