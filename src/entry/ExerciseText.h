#pragma once

#include "base/Result.h"

#include <QString>

namespace skyledger {

class ReferenceTables;
struct EntryForm;

// The exercise number of txtUpr as a whole number ("05" is 5); an error naming the text when it
// is not one.
Result<int> exerciseNumber(const EntryForm& form);

// The short description (OpisKratko) of the exercise in ExercisesKLP, looked up with the number as a
// parameter; an error when the reference database cannot be read or holds no such exercise.
Result<QString> exerciseDescription(ReferenceTables& tables, int exercise);

// The text of column E for the role chosen on the form: "Упр." with the number right-aligned in
// characters 5-7 (the summaries read it there), "Инстр. по упр." with the description less its
// first 10 characters, or "В сост. эк. " with the description less its first 4 characters. An
// error when no role is chosen or the description is too short to lose those characters.
Result<QString> exerciseColumnText(const EntryForm& form, int exercise, const QString& description);

} // namespace skyledger
