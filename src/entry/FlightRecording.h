#pragma once

#include "base/Result.h"
#include "logbook/Flight.h"
#include "logbook/RecordFlight.h"

#include <QString>

namespace skyledger {

class ReferenceTables;
class UserDialogs;
struct EntryForm;
struct SharedState;

// Sets ExerciseText for the flight on the form: the exercise number of txtUpr, its description
// from ExercisesKLP and the role. An error (nothing set) when any of these is missing or unusable.
Status prepareExerciseText(const EntryForm& form, SharedState& state, ReferenceTables& tables);

// The flight the computed form describes, as its block of the logbook will hold it: the date,
// the counts and the times of the form read and checked, the marks, altitude, cloud amount,
// visibility and ExerciseText of the shared state. A crew member's flight carries no time in
// complex weather or clouds and no take-off and landing counts. An error naming the field when a
// field cannot go into the logbook as it stands.
Result<Flight> flightFromForm(const EntryForm& form, const SharedState& state);

// "Записать": the wait label, ExerciseText, the flight recorded into the logbook of the program
// folder, "Записать" disabled, the hood fields emptied and the date field blinking again. A
// refusal is told to the user (the form stays as it was, so the pilot can correct it and try
// again) and returned.
Result<RecordedFlight> recordEnteredFlight(const QString& programDir, EntryForm& form, SharedState& state,
                                           ReferenceTables& tables, UserDialogs& dialogs);

} // namespace skyledger
