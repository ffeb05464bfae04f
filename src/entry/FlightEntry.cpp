/*
 * Carries the entry form from its flight date to the point where "Считать" becomes available.
 * startFlightEntry resets the form and asks the date; after that each input goes through
 * enterField, which stores it and calls inputChanged, which in turn runs updateEntryState for the
 * watched fields. Values that outlive one form (date, caption month, day/night and seat marks,
 * blink count) sit in SharedState, so a fresh form does not clear the marks. Refusals come back as
 * texts for the caller to show; only the date steps open dialogues themselves.
 */
#include "entry/FlightEntry.h"

#include "base/DateText.h"
#include "base/VbValue.h"
#include "entry/FieldRules.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {
// Compared with the text of cboTyp, so it must match that drop-down entry exactly; otherwise the
// type gets the seat letters and captions of all the others.
const QString Su24 = u"Су-24"_s;
} // namespace

QString flightDateTitle() {
    return u"Дата полётов"_s;
}

QString flightDateHint(const QDate& example) {
    return u"Введите день, месяц и год через точку (год от 1930 до 2029), например "_s + dateToText(example);
}

std::optional<QDate> checkedFlightDay(const QString& text) {
    const auto date = parseDateText(text);
    // dd.mm.yy names the years 1930-2029 only; a year outside them would be read back as another.
    if (!date || date->year() < 1930 || date->year() > 2029) return std::nullopt;
    return date;
}

// Writing the parsed date back evens out the spellings: "5.3.24" becomes "05.03.24", with the
// month at a fixed position.
std::optional<QString> checkedFlightDate(const QString& text) {
    const auto date = checkedFlightDay(text);
    if (!date) return std::nullopt;
    return dateToText(*date);
}

void askFlightDate(EntryForm& form, SharedState& state, UserDialogs& dialogs, const QDate& today) {
    try {
        const bool flownToday =
            dialogs.askYesNo(flightDateTitle(), u"Полёты выполнялись сегодня?"_s, MessageIcon::Question);
        // Set before the answer is looked at: "yes" keeps today, while "no" enters the loop, which
        // leaves only with a checked date or an empty one.
        state.FlightDate = dateToText(today);
        if (!flownToday) {
            // A typed date is asked again until it reads as a date, so that every later step can
            // rely on the positions of dd.mm.yy; an empty answer (Cancel) leaves the date empty.
            for (;;) {
                const QString typed = dialogs.askText(
                    flightDateTitle(), u"Введите дату полётов по образцу "_s + dateToText(today), QString());
                if (typed.trimmed().isEmpty()) {
                    state.FlightDate.clear();
                    break;
                }
                if (const auto date = checkedFlightDate(typed)) {
                    state.FlightDate = *date;
                    break;
                }
                dialogs.tell(flightDateTitle(),
                             u"«"_s + typed + u"» не читается как дата полётов. "_s + flightDateHint(today) +
                                 u"."_s,
                             MessageIcon::Exclamation);
            }
        }
        form.txtDate = state.FlightDate;
        // Characters 3-4 counted from 0 are the month: "05.03.24" gives "03". A cancelled date
        // gives an empty month.
        state.CaptionMonth = state.FlightDate.mid(3, 2);
    } catch (const VbError& e) {
        dialogs.tell(u"Error in #MODULE#.#PROC#"_s, QString::number(e.number) + u": "_s + e.description,
                     MessageIcon::Critical);
    }
}

bool startFlightEntry(EntryForm& form, SharedState& state, UserDialogs& dialogs, const QDate& today) {
    // Asked before anything is touched, so a refusal keeps the form, its date and the shared state
    // intact; true then means "show it".
    if (form.unrecordedInput &&
        !dialogs.askYesNo(u"Заполнение"_s,
                          u"В форме введён полёт, который ещё не записан. Начать заполнение заново? "_s
                          u"Всё введённое будет стёрто."_s,
                          MessageIcon::Question))
        return true;
    // The reset has to come before the date is asked, since askFlightDate writes txtDate into this
    // form.
    form = EntryForm();
    askFlightDate(form, state, dialogs, today);
    return !form.txtDate.isEmpty();
}

void updateEntryState(EntryForm& form, SharedState& state) {
    // Only presence counts here; whether the texts are usable numbers is left to checkEntryFields.
    if (!form.cboTyp.text.isEmpty() && !form.txtTpolChas.isEmpty() && !form.txtTpolMin.isEmpty())
        form.cmdOKEnabled = true;

    // With neither option selected the mark keeps its previous value; the seat mark below behaves
    // the same way.
    if (form.optDSMU)
        state.DayNightMark = u"Д"_s;
    else if (form.optNSMU)
        state.DayNightMark = u"Н"_s;

    // The letter depends on type and seat together: the forward option gives "Л" for Су-24 and "П"
    // otherwise. Because cboTyp is watched, choosing the type after the seat corrects the letter.
    const bool su24 = form.cboTyp.text == Su24;
    if (form.optForward)
        state.SeatMark = su24 ? u"Л"_s : u"П"_s;
    else if (form.optBack)
        state.SeatMark = su24 ? u"Пр"_s : u"З"_s;
}

QString calculateUnavailableReason(const EntryForm& form) {
    // The flag is tested before the fields: once enabled, a flight time cleared later gives no
    // reason.
    if (form.cmdOKEnabled) return {};
    QStringList missing;
    if (form.cboTyp.text.isEmpty()) missing << u"выберите тип самолёта"_s;
    if (form.txtTpolChas.isEmpty()) missing << u"введите часы налёта (поле «ч»)"_s;
    if (form.txtTpolMin.isEmpty()) missing << u"введите минуты налёта (поле «мин»)"_s;
    if (missing.isEmpty()) return {};
    return u"«Считать» недоступна: "_s + missing.join(u", "_s) + u"."_s;
}

bool updatesEntryState(const QString& name) {
    static const QSet<QString> watched = {u"cboTyp"_s,   u"txtTpolChas"_s, u"txtTpolMin"_s,  u"txtBal"_s,
                                          u"txtHn"_s,    u"txtHpol"_s,     u"txtShtorkaO"_s, u"txtShtorkaZ"_s,
                                          u"txtVidKm"_s, u"optDSMU"_s,     u"optNSMU"_s,     u"optForward"_s,
                                          u"optBack"_s};
    return watched.contains(name);
}

void inputChanged(EntryForm& form, SharedState& state, const QString& name) {
    // Recording now would write the new inputs beside the times computed from the old ones.
    form.cmdWriteEnabled = false;
    form.unrecordedInput = true;
    // Results can be stale only if there are some, so a form with all four result texts empty is
    // not marked.
    for (const ResultField* result : {&form.txtZakKab, &form.txtObl, &form.txtSMU, &form.txtUMP})
        if (!result->text.isEmpty()) form.resultsStale = true;
    if (updatesEntryState(name)) updateEntryState(form, state);
}

// Each refusal returns before anything is stored, leaving form and state as they were. On success
// inputChanged comes after the store, because updateEntryState reads the new value from the form.
QString enterField(EntryForm& form, SharedState& state, const QString& name, const QString& value) {
    const EntryForm::Field field = form.field(name);
    if (bool* selected = field.option) {
        if (value == u"1") {
            form.selectOption(name);
        } else if (value == u"0") {
            *selected = false;
        } else {
            return u"Вариант "_s + name + u" задаётся значением 1 (выбран) или 0 (не выбран), а не «"_s +
                   value + u"»."_s;
        }
        inputChanged(form, state, name);
        return {};
    }
    // The drop-downs take only their entries (or nothing).
    if (DropDown* box = field.dropDown) {
        if (!value.isEmpty() && !box->items.contains(value))
            return (box == &form.cboTyp ? u"Тип самолёта "_s : u"Система посадки "_s) + quotedInput(value) +
                   u" не из списка: "_s + box->items.join(u", "_s) + u"."_s;
        box->choose(value);
        inputChanged(form, state, name);
        // Captions follow the type alone, so no other drop-down needs this.
        if (box == &form.cboTyp) updateSeatCaptions(form);
        return {};
    }
    if (!field.text) return u"В форме нет поля "_s + name + u"."_s;
    // A limit of 0 means unlimited; a text exactly as long as the limit is accepted.
    const int limit = field.control->limit;
    if (limit > 0 && value.size() > limit)
        return u"Поле "_s + name + u" принимает не больше "_s + QString::number(limit) + u" симв., а "_s +
               quotedInput(value) + u" длиннее."_s;
    *field.text = value;
    inputChanged(form, state, name);
    return {};
}

void updateSeatCaptions(EntryForm& form) {
    const bool su24 = form.cboTyp.text == Su24;
    form.optForwardCaption = su24 ? u"левое"_s : u"переднее"_s;
    form.optBackCaption = su24 ? u"правое"_s : u"заднее"_s;
}

// Counts 0, 2 and 4 paint red, 1, 3 and 5 white; the tick at 6 only stops the timer, so a full run
// ends on white. The count is never set back here, so a new run relies on it starting from 0
// again.
void blinkDateField(EntryForm& form, SharedState& state) {
    const int count = state.BlinkCount;
    if (count > 5) form.tmrAlarmEnabled = false;
    if (count == 0 || count == 2 || count == 4) form.txtDateBackColor = DateFieldRed;
    if (count == 1 || count == 3 || count == 5) form.txtDateBackColor = DateFieldWhite;
    state.BlinkCount += Int16(1);
}

void stopDateBlinking(EntryForm& form) {
    form.tmrAlarmEnabled = false;
}

} // namespace skyledger
