#pragma once

#include "base/SharedState.h"
#include "base/UserDialogs.h"
#include "entry/EntryForm.h"

#include <QDate>
#include <QString>

#include <optional>

namespace skyledger {

// The title of the flight-date dialogue and of its messages.
QString flightDateTitle();

// How to type a flight date, with an example date, for the messages about an unreadable one.
QString flightDateHint(const QDate& example);

// A flight date as the pilot may type it (d.m.yy, dd.mm.yy, d.m.yyyy, dd.mm.yyyy) in the form
// every later step relies on, dd.mm.yy; nullopt when the text is not such a date or its year
// lies outside 1930-2029, the years two digits stand for.
std::optional<QString> checkedFlightDate(const QString& text);
// The same date as a date.
std::optional<QDate> checkedFlightDay(const QString& text);

// Asks for the flight date (today, or a typed date asked again until it reads as a date) and
// puts it as dd.mm.yy into txtDate, FlightDate and CaptionMonth. Cancel leaves the date empty.
void askFlightDate(EntryForm& form, SharedState& state, UserDialogs& dialogs, const QDate& today);

// The first step of "Заполнение" once the logbook exists: a freshly loaded form gets its flight
// date. Returns false when the pilot cancelled the date, so the form is not to be shown. A form
// holding input not yet recorded is started over only when the pilot agrees; otherwise it stays as
// it is (and is to be shown).
bool startFlightEntry(EntryForm& form, SharedState& state, UserDialogs& dialogs, const QDate& today);

// Runs after every change of a watched field: enables "Считать" once type and flight time are
// filled in (it never disables it) and keeps the day/night and seat letters.
void updateEntryState(EntryForm& form, SharedState& state);

// Why "Считать" is unavailable, naming what is still to be entered; empty once it is available.
QString calculateUnavailableReason(const EntryForm& form);

// Runs after the pilot changed any input of the form (a text, a drop-down, an option, the date):
// the results on the form belong to the inputs of the last "Считать", so they are stale and
// "Записать" waits for the next one; the input is not recorded yet; a field that enables "Считать"
// or sets a mark runs updateEntryState as well.
void inputChanged(EntryForm& form, SharedState& state, const QString& name);

// Whether a change of the field runs updateEntryState (type, flight time, weather, hood, altitude,
// day/night and seat).
bool updatesEntryState(const QString& name);

// Enters one field as the pilot would and runs its change handling: a text typed into a field
// (within its character limit), an entry chosen from a drop-down (cboTyp takes only its entries,
// and the focus then leaves it), an option clicked with "1" (or cleared with "0"). Returns an
// empty text, or why the field cannot take the value.
QString enterField(EntryForm& form, SharedState& state, const QString& name, const QString& value);

// The seat options read left/right for Су-24 and front/rear for every other type.
void updateSeatCaptions(EntryForm& form);

// One tick of the one-second timer that blinks the date field after a recording.
void blinkDateField(EntryForm& form, SharedState& state);

// Focus on the date field stops the blinking at once; the colour stays as it is.
void stopDateBlinking(EntryForm& form);

} // namespace skyledger
