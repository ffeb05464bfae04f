/*
 * Turns the --period word and the --from and --to texts into a PeriodChoice. The dates are passed
 * on as typed: only their presence is checked here, not whether they can be read.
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

QList<QCommandLineOption> periodOptions() {
    return {
        QCommandLineOption(u"period"_s, u"период: "_s + QString::fromUtf16(kPeriodWords), u"ПЕРИОД"_s),
        QCommandLineOption(u"from"_s, u"первый день периода range (ДД.ММ.ГГ)"_s, u"ДАТА"_s),
        QCommandLineOption(u"to"_s, u"последний день периода range (ДД.ММ.ГГ)"_s, u"ДАТА"_s),
    };
}

QString readPeriodChoice(const CommandLine& line, PeriodChoice& choice) {
    if (!line.isSet(u"period"_s)) return u"Укажите --period "_s + QString::fromUtf16(kPeriodWords);
    const std::optional<PeriodOption> period = periodOptionOf(line.value(u"period"_s));
    if (!period)
        return u"Неизвестный период «"_s + line.value(u"period"_s) + u"»; нужен один из "_s +
               QString::fromUtf16(kPeriodWords);
    choice.startText = line.value(u"from"_s);
    choice.endText = line.value(u"to"_s);
    // Both sides must agree: `range` without any date is refused, and so is `last-month` with
    // --from. One date is enough to pass with `range`. On this refusal the two texts in `choice`
    // are already overwritten while `option` is not, so use `choice` only after an empty reply.
    if ((*period == PeriodOption::FreePeriod) != (!choice.startText.isEmpty() || !choice.endText.isEmpty()))
        return u"Даты --from и --to задаются только с --period range"_s;
    choice.option = *period;
    return {};
}

} // namespace skyledger::cli
