#pragma once

#include "base/Result.h"
#include "base/SharedState.h"
#include "base/UserDialogs.h"
#include "entry/EntryForm.h"
#include "reference/ReferenceTables.h"

#include <QDate>
#include <QString>

#include <optional>

namespace skyledger {

// How a press of "Считать" ended.
enum class CalculationOutcome {
    Completed,  // results shown and the entry checked (its messages may still have been shown)
    NoAltitude, // the maximum altitude was 0 or missing
    BadDate,    // the date field does not hold a date
    BadField,   // a field holds what it cannot mean (FieldRules); the message names each such field
    Overflow,   // a number beyond the 16-bit range; the two overflow messages were shown
    Failed,     // any other error; its number and description were shown
};

// What a press of "Считать" did: how it ended, and which of the thirteen weather and hood cases
// (1-13) decided the times, 0 when it ended before that.
struct CalculationRun {
    CalculationOutcome outcome = CalculationOutcome::Completed;
    int smuCase = 0;
    // The message that ended the run early (the first one shown); nullopt for a completed run.
    std::optional<UserMessage> stopReason;
    // Why "Записать" stayed unavailable after a completed run (the last message of the check).
    std::optional<UserMessage> writeRefusal;
};

// The title of the message that reports an unexpected error of the calculation.
QString calculationErrorTitle();

// Minutes as the form shows them: hours, a point and two minute digits (65 -> "1.05").
QString minutesText(int minutes);

// Sets the chosen type's reference views, weather minima, landing minima (Л-39 only) and the
// column key of its in-cloud grid. Nothing when no type is chosen.
void loadTypeSettings(const EntryForm& form, SharedState& state);

// Decides the weather and hood case and computes its times in seconds, calling the lookups as
// the case needs; returns the case number 1-13, or the error of a lookup. A number beyond the 16-bit
// range throws the overflow VbError.
Result<int> computeSmuTimes(SharedState& state, ReferenceTables& tables);

// Turns the working times from seconds into whole minutes (halves to even) and sums SmuTotal.
void roundToMinutes(SharedState& state);

// Corrects a rounding minute of a flight without hood, scales the times to a series of like flights
// and keeps the results within their bounds: the time in clouds at most the flight time, the СМУ
// total at least the time in clouds and at most the flight time.
void adjustMinutes(SharedState& state);

// Enables "Записать" when the entry holds what the recording needs, and only for Л-39; otherwise
// tells why and returns the last message told.
std::optional<UserMessage> checkEntryComplete(EntryForm& form, UserDialogs& dialogs);

// "Считать": reads the form, computes the СМУ times and shows them; a flight dated after `today` is
// refused. Every error is reported to the user here; nothing is thrown.
CalculationRun calculateFlight(EntryForm& form, SharedState& state, UserDialogs& dialogs,
                               ReferenceTables& tables, const QDate& today);

} // namespace skyledger
