/*
 * Turns the --period word into a PeriodOption and then checks it against the --from and --to
 * texts, so the two steps run in that order.
 */
#include "cli/CliPeriod.h"

using namespace Qt::StringLiterals;

namespace skyledger::cli {

std::optional<PeriodOption> periodOptionOf(const QString& word) {
    if (word == u"current-month") return PeriodOption::CurrentMonth;
    if (word == u"last-month") return PeriodOption::LastMonth;
    if (word == u"current-year") return PeriodOption::CurrentYear;
    if (word == u"last-year") return PeriodOption::LastYear;
    if (word == u"range") return PeriodOption::FreePeriod;
    return std::nullopt;
}

bool completePeriodChoice(const std::optional<PeriodOption>& period, PeriodChoice& choice, QTextStream& err) {
    if (!period) {
        err << u"Укажите --period "_s << QStringView(kPeriodWords) << Qt::endl;
        return false;
    }
    // Both sides must agree: "range" needs a date and every other word forbids one. One date is
    // enough here, so "range" with --from alone passes.
    if ((*period == PeriodOption::FreePeriod) != (!choice.startText.isEmpty() || !choice.endText.isEmpty())) {
        err << u"Даты --from и --to задаются только с --period range"_s << Qt::endl;
        return false;
    }
    choice.option = *period;
    return true;
}

} // namespace skyledger::cli
