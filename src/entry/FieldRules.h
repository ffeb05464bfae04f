#pragma once

#include "base/Result.h"
#include "base/UserDialogs.h"
#include "entry/EntryForm.h"
#include "reference/ReferenceTables.h"

#include <QList>
#include <QString>

#include <optional>

namespace skyledger {

// One input field that holds what it cannot mean, and why.
struct FieldFault {
    QString field;   // the control name, txtHv
    QString message; // one sentence naming the field by its caption
};

// The highest height a type flies: the top height of its below-cloud table.
struct TypeCeiling {
    int metres = 0;
    QString type;  // "Л-39"
    QString table; // "Z_Time_Pod_L39"
};

// A typed text in guillemets as a message quotes it; a long one is cut, so that a pasted page does
// not fill the message box.
QString quotedInput(const QString& text);

// The chosen type's ceiling; nullopt when no type is chosen. An error when its table cannot be read.
Result<std::optional<TypeCeiling>> typeCeiling(const EntryForm& form, ReferenceTables& tables);

// The input fields checked as "Считать" and "Записать" read them, in the order of the form:
// - a field the calculation reads by the number of its text needs a number at its start
//   ("8 баллов" is 8) that fits the calculation's 16 bits;
// - a field the recording reads strictly (flight time, counts, exercise, minimum altitude) must be
//   a number, a whole one except the minimum altitude;
// - nothing negative, cloud amount 0-10, the heights flown (maximum and minimum altitude, hood
//   closed and opened) up to the type's ceiling, the minimum altitude not above the maximum, the
//   cloud base not above the top, the landing system one of its list.
// Empty fields are left to the calculation and the entry check, which give them their meaning.
QList<FieldFault> checkEntryFields(const EntryForm& form, const std::optional<TypeCeiling>& ceiling);

// The message "Считать" shows for the faults: one line a field, then what to do.
UserMessage fieldFaultMessage(const QList<FieldFault>& faults);

// The check "Считать" makes before it reads the form: the message to show, or nullopt when every
// field is fine. The ceiling is read only when a type is chosen and a height flown is given; an
// error when its table cannot be read.
Result<std::optional<UserMessage>> checkEntryFields(const EntryForm& form, ReferenceTables& tables);

} // namespace skyledger
