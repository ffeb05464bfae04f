#pragma once

#include <QDate>
#include <QString>

namespace skyledger {

struct SharedState;

// The five choices of the summaries window, in the order of its option buttons.
enum class PeriodOption { CurrentMonth, LastMonth, CurrentYear, LastYear, FreePeriod };

// The chosen option with the texts typed for a free period ("период с" txtC "по" txtPo).
struct PeriodChoice {
    PeriodOption option = PeriodOption::CurrentMonth;
    QString startText;
    QString endText;
};

// The period step of a summaries run: sets PeriodKey and, by option, CaptionMonth (month options),
// YearCaption (year options, full year: "2004 год") or PeriodEnd (free period, as typed).
void applyPeriodStep(const PeriodChoice& choice, const QDate& today, SharedState& state);

// The month caption of the summaries' month options (monthCaption of the logbook): month name of
// CaptionMonth, two blanks, the full year of PeriodKey's last two digits and " г." ("Сентябрь  2004 г.").
QString summaryMonthCaption(const SharedState& state);

// The status line while flights are selected and the label of the totals row, for the period the
// period step has just set.
struct PeriodCaptions {
    QString selectionStatus;
    QString totalsLabel;
};
PeriodCaptions periodCaptions(PeriodOption option, const SharedState& state);

} // namespace skyledger
