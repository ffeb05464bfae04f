#include "entry/SmuCalculation.h"

#include "base/DateText.h"
#include "base/VbValue.h"
#include "entry/FieldRules.h"
#include "entry/FlightEntry.h"
#include "entry/TableLookup.h"
#include "reference/ReferenceErrors.h"

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {

// Positions in the type list.
constexpr int L39 = 0;
constexpr int TypeCount = 6;

// "The number of a text" held as a 16-bit integer.
Int16 numberOf(const QString& text) {
    return Int16::fromReal(leadingNumber(text));
}

// A flight-time field read strictly: a text that is not a number is the type-mismatch error.
Result<double> strictFieldNumber(const QString& text, const QString& fieldCaption) {
    if (const auto v = strictNumber(text)) return *v;
    return toError(
        vb::typeMismatchError(u"налёт, поле «"_s + fieldCaption + u"»: «"_s + text + u"» — не число"_s));
}

// The two messages of a number beyond the 16-bit range; `what` names the field and its limit when
// it is known.
QList<UserMessage> overflowMessages(const QString& what = {}) {
    return {
        {u"Ошибка переполнения"_s, u"Переполнение текстового окна ввода данных. Уберите лишний символ."_s,
         MessageIcon::None},
        {u"Ошибка"_s,
         u"По всей видимости, Вы допустили ошибку при вводе данных. Будьте внимательнее. "_s +
             (what.isEmpty() ? u"После нажатия ОК проверьте числа налёта, высот и облачности: в поле не "_s
                               u"должно быть лишних цифр."_s
                             : what) +
             u" Аэротетрадь при этом не изменилась. Повторите ввод данных."_s,
         MessageIcon::None}};
}

// The longest flight time the calculation holds: 32767 seconds, 9 h 06 min in whole minutes.
constexpr int kLongestFlightSeconds = 32767;

QString flightTimeOverflowText(double seconds) {
    const int minutes = static_cast<int>(seconds / 60);
    return u"Налёт в полях «Налёт, ч» и «Налёт, мин» — "_s + QString::number(minutes / 60) + u" ч "_s +
           QString::number(minutes % 60) +
           u" мин, а рассчитать можно не больше 9 ч 06 мин за одну запись; "_s
           u"более долгую серию полётов запишите частями."_s;
}

// Takes the date field as the flight date, checked as the date dialogue checks a typed date (the
// recording relies on the positions of dd.mm.yy); the message why not when it holds no date or a
// day after `today`.
std::optional<UserMessage> takeFlightDate(EntryForm& form, SharedState& state, const QDate& today) {
    const auto date = checkedFlightDate(form.txtDate);
    if (!date) {
        const QDate example(2004, 9, 24);
        const QString text =
            (form.txtDate.trimmed().isEmpty()
                 ? u"Не введена дата полётов (поле «Число»). "_s
                 : u"В поле «Число» записано «"_s + form.txtDate + u"», это не дата полётов. "_s) +
            flightDateHint(example) + u", и снова нажмите Считать."_s;
        return UserMessage{flightDateTitle(), text, MessageIcon::Exclamation};
    }
    if (const auto day = checkedFlightDay(*date); day && *day > today)
        return UserMessage{flightDateTitle(),
                           u"В поле «Число» дата полётов "_s + *date + u" позже сегодняшней ("_s +
                               dateToText(today) +
                               u"): полёт, которого ещё не было, не записывается. Исправьте дату и "
                               u"снова нажмите Считать."_s,
                           MessageIcon::Exclamation};
    form.txtDate = *date;
    state.FlightDate = *date;
    state.CaptionMonth = date->mid(3, 2);
    return std::nullopt;
}

// The time above the clouds as the СМУ total counts it. The case table makes it negative when part
// of the time below the clouds was flown under the hood, or when a short flight meets long table
// times; no time above the clouds is then flown, and none is taken from the rest.
Int16 countedAboveClouds(const SharedState& s) {
    return s.TimeAboveClouds > 0 ? s.TimeAboveClouds : Int16(0);
}

void resetWorkingValues(SharedState& s) {
    s.TimeBelowClouds = s.TimeInClouds = s.TimeAboveClouds = s.TimeUnderHood = s.TimeOutsideHood = 0;
    s.SmuBelowClouds = s.SmuTotal = 0;
}

// The hood time and the time-in-clouds fields: a positive time is shown, 0 hides the field, and
// a negative one leaves it empty as it is.
void showTime(ResultField& field, Int16 minutes) {
    if (minutes > 0) {
        field.text = minutesText(minutes);
        field.visible = true;
    } else if (minutes == 0) {
        field.text.clear();
        field.visible = false;
    }
}

} // namespace

QString calculationErrorTitle() {
    return u"frmSMU.cmdOK_Click"_s;
}

QString minutesText(int minutes) {
    const int rest = minutes % 60;
    return QString::number(minutes / 60) + u'.' + QString::number(rest / 10) + QString::number(rest % 10);
}

void loadTypeSettings(const EntryForm& form, SharedState& state) {
    const int position = form.cboTyp.listIndex;
    if (position < 0 || position >= TypeCount) return;

    // The views come below-cloud tables first, each group in the order of the type list.
    state.BelowCloudQuery = referenceViewNames().at(position);
    state.InCloudQuery = referenceViewNames().at(TypeCount + position);

    const bool night = form.optNSMU;
    if (position == L39) {
        state.MinBase1 = night ? 300 : 250;
        state.MinVisibility1 = night ? 4.5f : 4.0f;
        state.MinBase2 = night ? 400 : 300;
        state.MinVisibility2 = night ? 5.0f : 4.5f;
        // The Л-39 grid is keyed by the cloud top, the grids of the other types by the thickness.
        state.CloudKey = state.CloudTop;
        state.LandingMinBase = 300;
        state.LandingMinVisibility = 3.0f;
    } else {
        state.MinBase1 = night ? 500 : 400;
        state.MinVisibility1 = night ? 4.0f : 3.0f;
        state.MinBase2 = night ? 600 : 500;
        state.MinVisibility2 = night ? 5.0f : 4.0f;
        // Су-25 included: its grid is keyed by the thickness like the others', not by whatever
        // key an earlier calculation left behind.
        state.CloudKey = state.CloudTop - state.CloudBase;
    }
}

Result<int> computeSmuTimes(SharedState& s, ReferenceTables& tables) {
    const bool hood = s.HoodCloseHeight > 0 && s.HoodOpenHeight > 0;
    auto weatherAboveMinimum = [&s] {
        return s.CloudBase > s.MinBase1 && s.Visibility > s.MinVisibility1 &&
               (s.CloudBase > s.MinBase2 || s.Visibility > s.MinVisibility2);
    };
    auto hoodTime = [&]() -> Status {
        if (Status looked = lookupHoodTime(s, tables); !looked) return looked;
        s.TimeUnderHood = s.FlightTime - s.TimeOutsideHood;
        return {};
    };

    if (s.CloudAmount < 7 || s.FlightTime <= 0) {
        if (s.Visibility > s.MinVisibility1) {
            if (!hood) return 2;
            if (Status looked = hoodTime(); !looked) return looked.error();
            return 1;
        }
        s.SmuBelowClouds = s.FlightTime;
        return 3;
    }

    if (s.MaxAltitude < s.CloudBase) { // below the clouds
        if (weatherAboveMinimum()) {
            if (!hood) return 5;
            if (Status looked = hoodTime(); !looked) return looked.error();
            return 4;
        }
        if (!hood) {
            s.SmuBelowClouds = s.FlightTime;
            return 7;
        }
        if (Status looked = hoodTime(); !looked) return looked.error();
        s.SmuBelowClouds = s.TimeOutsideHood;
        return 6;
    }

    // Into the clouds.
    if (Status looked = lookupCloudTimes(s, tables); !looked) return looked.error();
    const bool above = weatherAboveMinimum();
    if (!hood) {
        s.TimeAboveClouds = s.FlightTime - s.TimeBelowClouds - s.TimeInClouds;
        if (above) return 10;
        s.SmuBelowClouds = s.TimeBelowClouds;
        return 13;
    }
    if (Status looked = lookupHoodTime(s, tables); !looked) return looked.error();
    if (s.TimeOutsideHood > s.TimeBelowClouds) {
        s.TimeUnderHood = s.FlightTime - s.TimeOutsideHood;
        s.TimeAboveClouds = s.TimeOutsideHood - s.TimeBelowClouds - s.TimeInClouds;
        if (above) return 8;
        s.SmuBelowClouds = s.TimeBelowClouds;
        return 11;
    }
    s.TimeUnderHood = s.FlightTime - s.TimeOutsideHood - s.TimeInClouds;
    if (above) return 9;
    s.SmuBelowClouds = s.TimeOutsideHood;
    return 12;
}

void roundToMinutes(SharedState& s) {
    for (Int16* seconds : {&s.TimeBelowClouds, &s.TimeInClouds, &s.TimeAboveClouds, &s.TimeUnderHood,
                           &s.SmuBelowClouds, &s.TimeOutsideHood, &s.FlightTime})
        *seconds = Int16::fromReal(seconds->value() / 60.0);
    s.SmuTotal = s.SmuBelowClouds + s.TimeInClouds + countedAboveClouds(s);
}

void adjustMinutes(SharedState& s) {
    // Rounding each part to minutes may lose or gain a minute against the flight time; at most
    // one minute is given back or taken away.
    if (s.HoodCloseHeight == 0 && s.HoodOpenHeight == 0 && s.SmuBelowClouds > 0) {
        const Int16 sum = s.SmuBelowClouds + s.TimeInClouds + countedAboveClouds(s);
        if (s.FlightTime > sum) {
            s.TimeInClouds += Int16(1);
            s.SmuTotal = sum + Int16(1);
        } else if (s.FlightTime < sum) {
            s.TimeAboveClouds -= Int16(1);
            s.SmuTotal = sum - Int16(1);
        }
    }

    if (s.FlightCount >= 2) {
        const Int16 n = s.FlightCount;
        if (s.CloudTop < s.MaxAltitude) { // each flight of the series went through the clouds
            s.TimeInClouds = n * s.TimeInClouds;
            if (s.SmuBelowClouds == 0) s.SmuTotal = s.SmuTotal - (n - Int16(1)) * s.TimeBelowClouds;
        } else if (s.CloudTop > s.MaxAltitude) { // the series stayed in the clouds
            if (s.TimeInClouds > 0) s.TimeInClouds = s.FlightTime - n * s.TimeBelowClouds;
            if (s.SmuBelowClouds == 0) s.SmuTotal = s.TimeInClouds;
        }
    }

    // Time in clouds is time in complex weather, and neither is longer than the flight.
    if (s.TimeInClouds > s.FlightTime) s.TimeInClouds = s.FlightTime;
    if (s.SmuTotal < s.TimeInClouds) s.SmuTotal = s.TimeInClouds;
    if (s.SmuTotal > s.FlightTime) s.SmuTotal = s.FlightTime;
}

std::optional<UserMessage> checkEntryComplete(EntryForm& form, UserDialogs& dialogs) {
    std::optional<UserMessage> refusal;
    // Named as the frames of the form are captioned, in the order of the form.
    QStringList missing;
    if (!form.optDSMU && !form.optNSMU) missing << u"«Полёты» (день или ночь)"_s;
    if (!form.optForward && !form.optBack) missing << u"«Сидение»"_s;
    if (!form.optGavno && !form.optTeacher && !form.optPrivate)
        missing << u"«Полёт» (в составе экипажа, инструкторский или на себя)"_s;
    if (form.txtPol.isEmpty()) missing << u"«Полётов»"_s;
    if (form.txtUpr.isEmpty()) missing << u"«№ упр.»"_s;
    if (missing.isEmpty()) {
        form.cmdWriteEnabled = true;
    } else {
        refusal = UserMessage{u"Проверка данных"_s,
                              u"Не все необходимые данные внесены. Не заполнено: "_s + missing.join(u", "_s) +
                                  u". Исправьте и снова нажмите Считать."_s,
                              MessageIcon::Exclamation};
        dialogs.show(*refusal);
    }

    if (form.cboTyp.text != u"Л-39") {
        refusal =
            UserMessage{u"Информация"_s,
                        u"Данная версия ограничена и предназначена только для ведения учёта и подбивания  "_s
                        u"итогов по самолёту Л-39. Для других типов возможен только расчёт СМУ."_s,
                        MessageIcon::Information};
        dialogs.show(*refusal);
        form.cmdWriteEnabled = false;
    }
    return refusal;
}

CalculationRun calculateFlight(EntryForm& form, SharedState& s, UserDialogs& dialogs, ReferenceTables& tables,
                               const QDate& today) {
    CalculationRun run;
    const auto stop = [&](CalculationOutcome outcome, const QList<UserMessage>& messages) {
        for (const UserMessage& m : messages)
            dialogs.show(m);
        run.outcome = outcome;
        run.stopReason = messages.first();
        return run;
    };
    const auto failed = [&](const Error& e) {
        return stop(CalculationOutcome::Failed,
                    {{calculationErrorTitle(), e.numberedText(), MessageIcon::Critical}});
    };
    try {
        form.txtZakKab.text.clear();
        form.txtObl.text.clear();
        form.txtUMP.text.clear();
        form.txtSMU.text.clear();
        form.resultsStale = false;
        resetWorkingValues(s);

        if (const auto noDate = takeFlightDate(form, s, today))
            return stop(CalculationOutcome::BadDate, {*noDate});
        const auto checked = checkEntryFields(form, tables);
        if (!checked) return failed(checked.error());
        if (checked.value()) return stop(CalculationOutcome::BadField, {*checked.value()});

        s.MaxAltitude = numberOf(form.txtHpol);
        if (s.MaxAltitude == 0)
            return stop(
                CalculationOutcome::NoAltitude,
                {{u"Высота"_s, u"На такой высоте можно только ползать. Не забывайте вводить высоту."_s,
                  MessageIcon::None}});

        const auto minutes = strictFieldNumber(form.txtTpolMin, u"мин"_s);
        if (!minutes) return failed(minutes.error());
        const auto hours = strictFieldNumber(form.txtTpolChas, u"ч"_s);
        if (!hours) return failed(hours.error());
        const double flightSeconds = minutes.value() * 60 + hours.value() * 3600;
        if (roundHalfEven(flightSeconds) > kLongestFlightSeconds)
            return stop(CalculationOutcome::Overflow,
                        overflowMessages(flightTimeOverflowText(flightSeconds)));
        s.FlightTime = Int16::fromReal(flightSeconds);
        s.CloudAmount = numberOf(form.txtBal); // 0 to 10: the field rules refuse more
        s.FlightCount = numberOf(form.txtPol);
        s.CloudBase = numberOf(form.txtHn);
        s.CloudTop = numberOf(form.txtHv);
        if (s.CloudTop == 0) {
            s.CloudTop = 12000;
            s.CloudKey = 10000;
        }
        s.Visibility = static_cast<float>(leadingNumber(form.txtVidKm) + 0.1 * leadingNumber(form.txtVidSm));
        if (s.Visibility == 0) s.Visibility = 10;
        s.HoodCloseHeight = numberOf(form.txtShtorkaZ);
        s.HoodOpenHeight = numberOf(form.txtShtorkaO);

        // There are never more landings than approaches.
        if (!form.txtZah.isEmpty() && !form.txtPos.isEmpty() &&
            leadingNumber(form.txtZah) < leadingNumber(form.txtPos))
            form.txtPos = form.txtZah;

        loadTypeSettings(form, s);
        const auto smuCase = computeSmuTimes(s, tables);
        if (!smuCase) return failed(smuCase.error());
        run.smuCase = smuCase.value();
        roundToMinutes(s);
        adjustMinutes(s);

        showTime(form.txtZakKab, s.TimeUnderHood);
        showTime(form.txtObl, s.TimeInClouds);
        if (s.SmuTotal > 0) {
            form.txtSMU.text = minutesText(s.SmuTotal);
            form.txtSMU.visible = true;
        }

        if (s.Visibility < s.LandingMinVisibility || (s.CloudBase != 0 && s.CloudBase < s.LandingMinBase)) {
            form.txtUMP.text = form.txtPos;
            form.txtUMP.visible = true;
        }
        if (form.txtUMP.text.isEmpty()) form.txtUMP.visible = false;

        run.writeRefusal = checkEntryComplete(form, dialogs);
    } catch (const VbError& e) {
        // The 16-bit arithmetic throws; its overflow ends the run here, as any other error does.
        if (e.number == vb::Overflow) return stop(CalculationOutcome::Overflow, overflowMessages());
        return failed(toError(e));
    }
    return run;
}

} // namespace skyledger
