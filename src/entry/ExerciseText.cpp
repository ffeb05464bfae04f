/*
 * Builds the exercise text of a flight from its number, its description in the reference tables
 * and the role chosen on the form. The functions run in that order, each taking what the one
 * before returned. A failure comes back as an Error worded for the user, never as a partial text.
 */
#include "entry/ExerciseText.h"

#include "base/VbValue.h"
#include "entry/EntryForm.h"
#include "reference/ReferenceTables.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {

Error descriptionTooShort(int exercise, const QString& description, int dropped, const QString& role) {
    return Error{u"Описание упражнения "_s + QString::number(exercise) + u" в справочнике ExercisesKLP («"_s +
                     description + u"») короче "_s + QString::number(dropped) +
                     u" знаков, которые отбрасываются в записи "_s + role +
                     u". Исправьте описание в справочнике упражнений."_s,
                 {}};
}

} // namespace

Result<int> exerciseNumber(const EntryForm& form) {
    const auto number = strictNumber(form.txtUpr);
    // The bound of 1e9 keeps the cast below within int, whose limit is 2147483647; the floor test
    // refuses fractions such as 12.5. Negative whole numbers pass.
    if (!number || *number != std::floor(*number) || std::abs(*number) > 1e9)
        return Error{u"Номер упражнения (поле «№ упр.») «"_s + form.txtUpr +
                         u"» — не целое число. Введите номер упражнения."_s,
                     {}};
    return static_cast<int>(*number);
}

Result<QString> exerciseDescription(ReferenceTables& tables, int exercise) {
    const auto description = tables.exerciseDescription(exercise);
    // There are two levels of failure: the outer result says the table could not be read, the
    // inner value is empty when it has no such exercise.
    if (!description)
        return Error{u"Справочник упражнений не читается."_s, description.error().numberedText()};
    if (description.value()) return *description.value();
    return Error{u"В справочнике упражнений ExercisesKLP нет упражнения "_s + QString::number(exercise) +
                     u". Проверьте номер упражнения."_s,
                 {}};
}

Result<QString> exerciseColumnText(const EntryForm& form, int exercise, const QString& description) {
    const QString number = QString::number(exercise);
    // The roles are tested in turn, so the first one set decides the wording.
    if (form.optPrivate) {
        // Blanks pad the number to three places: 5 gives "Упр.  5", 42 gives "Упр. 42" and 123
        // gives "Упр.123".
        const QString blanks = exercise < 10 ? u"  "_s : exercise < 100 ? u" "_s : QString();
        return u"Упр."_s + blanks + number + u" "_s + description;
    }
    if (form.optTeacher) {
        // Exactly 10 characters pass and leave nothing after the number; fewer are refused, since
        // mid() would silently return an empty text.
        if (description.size() < 10) return descriptionTooShort(exercise, description, 10, u"инструктора"_s);
        return u"Инстр. по упр."_s + number + u" "_s + description.mid(10);
    }
    if (form.optGavno) {
        // Here the description loses 4 characters and stands before the number.
        if (description.size() < 4)
            return descriptionTooShort(exercise, description, 4, u"полёта в составе экипажа"_s);
        return u"В сост. эк. "_s + description.mid(4) + u" по упр."_s + number;
    }
    return Error{u"Не выбрано, как выполнен полёт: на себя, инструкторский или в составе экипажа."_s, {}};
}

} // namespace skyledger
