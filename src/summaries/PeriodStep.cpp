/*
 * Turns the option chosen in the summaries window into the period texts kept in SharedState, and
 * builds the captions from those texts. applyPeriodStep must run first, because periodCaptions and
 * summaryMonthCaption read what it left in the state. An option writes just its own fields; the
 * others keep what an earlier run put there, so captions have to be asked for with the same
 * option.
 */
#include "summaries/PeriodStep.h"

#include "base/DateText.h"
#include "base/SharedState.h"
#include "logbook/MonthCaption.h"

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {

QString twoDigits(int n) {
    // Pads with a zero to width 2: 4 becomes "04", 12 stays "12".
    return u"%1"_s.arg(n, 2, 10, QChar(u'0'));
}

QString yearCaptionOf(int twoDigitYear) {
    return QString::number(fullYearOfTwoDigits(twoDigitYear)) + u" год"_s;
}

} // namespace

void applyPeriodStep(const PeriodChoice& choice, const QDate& today, SharedState& state) {
    const int yy = today.year() % 100;
    switch (choice.option) {
    case PeriodOption::CurrentMonth:
        state.CaptionMonth = twoDigits(today.month());
        state.PeriodKey = state.CaptionMonth + u'.' + twoDigits(yy);
        break;
    // January has to step back into December of the year before. For a day in January 2005 the key
    // is "12.04"; in January 2000 it is "12.99", since the remainder is taken after subtracting
    // the year.
    case PeriodOption::LastMonth: {
        const bool january = today.month() == 1;
        const int month = january ? 12 : today.month() - 1;
        const int year = january ? (today.year() - 1) % 100 : yy;
        state.CaptionMonth = twoDigits(month);
        state.PeriodKey = state.CaptionMonth + u'.' + twoDigits(year);
        break;
    }
    case PeriodOption::CurrentYear:
        state.PeriodKey = twoDigits(yy);
        state.YearCaption = yearCaptionOf(yy);
        break;
    case PeriodOption::LastYear: {
        const int last = (today.year() - 1) % 100;
        state.PeriodKey = twoDigits(last);
        state.YearCaption = yearCaptionOf(last);
        break;
    }
    case PeriodOption::FreePeriod:
        // The typed texts go in unread and unchecked here; callers read them as dates beforehand
        // with readFreePeriod.
        state.PeriodKey = choice.startText;
        state.PeriodEnd = choice.endText;
        break;
    }
}

QString summaryMonthCaption(const SharedState& state) {
    return monthCaption(CaptionContext::CurrentMonth, state);
}

PeriodCaptions periodCaptions(PeriodOption option, const SharedState& state) {
    switch (option) {
    case PeriodOption::CurrentMonth:
    case PeriodOption::LastMonth: {
        const QString caption = summaryMonthCaption(state);
        return {u"Выборка за "_s + caption, u"Всего за "_s + caption};
    }
    case PeriodOption::CurrentYear:
    case PeriodOption::LastYear:
        return {u"Выборка за "_s + state.YearCaption + u"..."_s, u"Всего за "_s + state.YearCaption};
    case PeriodOption::FreePeriod:
        // Leaves the switch for the return below, which serves the free period.
        break;
    }
    return {u"Выборка за период с "_s + state.PeriodKey + u" по  "_s + state.PeriodEnd,
            u"Всего с "_s + state.PeriodKey + u" по "_s + state.PeriodEnd};
}

} // namespace skyledger
