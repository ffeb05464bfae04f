/*
 * Turns the calculated entry form and the shared state into a Flight and has it written to the
 * logbook. recordEnteredFlight drives the chain: prepareExerciseText puts the exercise text into
 * the shared state, flightFromForm copies it from there together with the checked fields, and
 * recordFlight gets the result. The first refusal ends the chain and comes back to
 * recordEnteredFlight, which shows it. Altitude, cloud amount and visibility are taken as the last
 * calculation left them in SharedState, so calculateFlight has to run on the same form beforehand.
 */
#include "entry/FlightRecording.h"

#include "base/DateText.h"
#include "base/SharedState.h"
#include "base/UserDialogs.h"
#include "base/VbValue.h"
#include "entry/EntryForm.h"
#include "entry/ExerciseText.h"
#include "entry/FlightEntry.h"
#include "logbook/LogbookFile.h"

#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {

Error fieldError(const QString& text) {
    return Error{text, {}};
}

// A field that is summed by the totals: empty, or a whole number not below 0.
Result<std::optional<double>> countField(const QString& text, const QString& caption) {
    if (text.trimmed().isEmpty()) return std::optional<double>{};
    const auto n = strictNumber(text);
    // The floor comparison refuses fractions: "3" passes, "2.5" and "-1" do not. 0 is kept as a
    // number, distinct from the empty field above.
    if (!n || *n < 0 || *n != std::floor(*n) || *n > 1e9)
        return fieldError(u"В поле «"_s + caption + u"» должно быть целое число или ничего, а не «"_s + text +
                          u"». Полёт не записан."_s);
    return std::optional<double>{*n};
}

// Whole minutes of a time the calculation shows as hours, a full stop and two minute digits
// ("1.05", "10.05").
std::optional<int> minutesOfShownTime(const QString& text) {
    const QStringView shown = QStringView(text).trimmed();
    const qsizetype point = shown.indexOf(u'.');
    // At least one character is needed on each side of the stop, and no second stop: ".05", "1."
    // and "1.0.5" all give none.
    if (point <= 0 || point + 1 >= shown.size() || shown.indexOf(u'.', point + 1) >= 0) return std::nullopt;
    bool okHours = false, okMinutes = false;
    const int hours = shown.left(point).toInt(&okHours);
    const int minutes = shown.mid(point + 1).toInt(&okMinutes);
    if (!okHours || !okMinutes || hours < 0 || minutes < 0 || hours > 100000) return std::nullopt;
    // "10.05" splits into 10 and 05, giving 10 * 60 + 5 = 605 minutes; read as a decimal number it
    // would be 10.05 hours.
    return hours * 60 + minutes;
}

// A time the calculation showed in a result field; none when the field is empty.
Status readShownTime(const ResultField& field, const QString& caption, std::optional<int>& into) {
    // Success with `into` left unset: the calculation leaves the field empty when there is no time
    // to show, and that is recorded as none, not as 0 minutes.
    if (field.text.isEmpty()) return {};
    into = minutesOfShownTime(field.text);
    if (!into)
        return fieldError(u"Время в поле «"_s + caption + u"» («"_s + field.text + u"»)"_s +
                          u" не читается как часы и минуты. Нажмите Считать ещё раз. Полёт не записан."_s);
    return {};
}

// `name` must be a text control the form knows, as the lookup result is dereferenced at once.
// `into` changes only when the field passes.
Status readCount(const EntryForm& form, const QString& name, const QString& caption,
                 std::optional<double>& into) {
    auto r = countField(*form.text(name), caption);
    if (!r) return r.error();
    into = r.value();
    return {};
}

// Visibility is single precision: 4.3 is written as 4.3, not as its nearest float 4.300000190734863.
// The float's seven significant digits, read back as a double.
double decimalOfFloat(float v) {
    char digits[32];
    // General format drops trailing zeros, so the float 4.3 yields just "4.3". Both conversions
    // ignore the locale, and as to_chars writes no terminating zero, written.ptr marks where the
    // digits end.
    const auto written =
        std::to_chars(digits, digits + sizeof digits, double(v), std::chars_format::general, 7);
    double decimal = v;
    std::from_chars(digits, written.ptr, decimal);
    return decimal;
}

// A cloud boundary as the recording keeps it: the number the field starts with, none when empty.
std::optional<double> cloudBoundary(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    return leadingNumber(text);
}

} // namespace

Status prepareExerciseText(const EntryForm& form, SharedState& state, ReferenceTables& tables) {
    const auto exercise = exerciseNumber(form);
    if (!exercise) return exercise.error();
    const auto description = exerciseDescription(tables, exercise.value());
    if (!description) return description.error();
    auto text = exerciseColumnText(form, exercise.value(), description.value());
    if (!text) return text.error();
    state.ExerciseText = text.value();
    return {};
}

Result<Flight> flightFromForm(const EntryForm& form, const SharedState& state) {
    Flight f;
    const auto date = checkedFlightDay(form.txtDate);
    if (!date)
        return fieldError(u"Дата полёта (поле «Число») «"_s + form.txtDate + u"» не читается как дата. "_s +
                          flightDateHint(QDate(2004, 9, 24)) + u". Полёт не записан."_s);
    f.date = *date;
    const bool crew = form.optGavno;

    if (Status s = readCount(form, u"txtPol"_s, u"Полётов"_s, f.flights); !s) return s.error();
    // For a crew flight these fields are not even read: their values stay unset, and a bad entry
    // in them does not stop the recording.
    if (!crew) {
        if (Status s = readCount(form, u"txtVzl"_s, u"Взлётов при минимуме"_s, f.takeoffsMinimum); !s)
            return s.error();
        if (Status s = readCount(form, u"txtZah"_s, u"Заходов с системой"_s, f.approaches); !s)
            return s.error();
        if (Status s = readCount(form, u"txtPos"_s, u"Посадок с системой"_s, f.landings); !s)
            return s.error();
        // This one is a result, not typed input: calculateFlight copies txtPos into it when
        // visibility or cloud base is under the landing minimum.
        if (Status s = readCount(form, u"txtUMP"_s, u"УМП"_s, f.landingsMinimum); !s) return s.error();
    }

    // The flight time in full: 1 h 75 min is 2:15.
    std::optional<double> hours, minutes;
    if (Status s = readCount(form, u"txtTpolChas"_s, u"Налёт, ч"_s, hours); !s) return s.error();
    if (Status s = readCount(form, u"txtTpolMin"_s, u"Налёт, мин"_s, minutes); !s) return s.error();
    const double total = hours.value_or(0) * 60 + minutes.value_or(0);
    // Each field may reach 1e9, and that many hours would be 6e10 minutes, more than an int holds.
    // The limit must therefore come before the cast.
    if (total > 1e7) return fieldError(u"Налёт слишком велик. Полёт не записан."_s);
    f.totalMinutes = static_cast<int>(total);

    // Hood time is read for a crew flight too, unlike the two times below.
    if (Status s = readShownTime(form.txtZakKab, u"в зак.каб."_s, f.hoodMinutes); !s) return s.error();
    if (!crew) {
        if (Status s = readShownTime(form.txtSMU, u"в СМУ всего"_s, f.smuMinutes); !s) return s.error();
        if (Status s = readShownTime(form.txtObl, u"в обл."_s, f.cloudMinutes); !s) return s.error();
        f.landingSystem = form.cboSys.text;
    }

    if (!form.txtHmin.isEmpty()) {
        f.minimumAltitudeMetres = strictNumber(form.txtHmin);
        if (!f.minimumAltitudeMetres)
            return fieldError(u"Минимальная высота полёта (поле «мин.») «"_s + form.txtHmin +
                              u"» — не число. Введите высоту в метрах. Полёт не записан."_s);
    }

    f.aircraftType = form.cboTyp.text;
    f.timeOfDay = state.DayNightMark;
    // An instructor's flight gets this mark whichever seat was chosen.
    f.seat = form.optTeacher ? u"И"_s : state.SeatMark;
    f.exercise = state.ExerciseText;
    f.maxAltitudeMetres = state.MaxAltitude.value();
    f.cloudAmount = state.CloudAmount.value();
    // Both boundaries come from the form because calculateFlight replaces a cloud top of 0 by
    // 12000 in the state; taken from there, an empty field would be logged as 12000.
    f.cloudTop = cloudBoundary(form.txtHv);
    f.cloudBase = cloudBoundary(form.txtHn);
    f.visibilityKm = decimalOfFloat(state.Visibility);
    return f;
}

Result<RecordedFlight> recordEnteredFlight(const QString& programDir, EntryForm& form, SharedState& state,
                                           ReferenceTables& tables, UserDialogs& dialogs) {
    form.lblOgidVisible = true;
    // Each branch below replaces this placeholder. Gathering the outcome in one variable lets the
    // wait label be hidden in a single place, on success and refusal alike.
    Result<RecordedFlight> recorded = Error{};
    if (Status prepared = prepareExerciseText(form, state, tables); !prepared) {
        recorded = prepared.error();
    } else if (auto flight = flightFromForm(form, state); !flight) {
        recorded = flight.error();
    } else {
        recorded = recordFlight(logbookFilePath(programDir, state.LogbookFileName), flight.value());
    }
    form.lblOgidVisible = false;
    if (!recorded) {
        dialogs.tell(recordFlightTitle(), recorded.error().text(), MessageIcon::Exclamation);
        return recorded;
    }
    state.FlightDate = recorded->flightDate;
    // The month digits of dd.mm.yy: "24.09.04" gives "09".
    state.CaptionMonth = recorded->flightDate.mid(3, 2);
    // Keeps the same flight from being written twice; checkEntryComplete enables the button again
    // after a calculation with complete data.
    form.cmdWriteEnabled = false;
    form.unrecordedInput = false;
    // Heights left in both hood fields would make computeSmuTimes count hood time for the next
    // flight as well.
    form.txtShtorkaZ.clear();
    form.txtShtorkaO.clear();
    state.BlinkCount = 0;
    form.tmrAlarmEnabled = true;
    return recorded;
}

} // namespace skyledger
