/*
 * Decides which of the ten day and night categories a flight counts in and supplies the texts
 * shown for them. Indexes run 0-4 by day and 5-9 by night, so index < 5 gives the half and index %
 * 5 the kind. flightInCategory first filters by aircraft type and time of day, then looks the
 * exercise number up in fixed key sets or tests the seat or the text. Categories can overlap: a
 * day flight with seat "И" and exercise 1 counts as control, instructor and total.
 */
#include "summaries/ExerciseCategories.h"

#include <QSet>

#include <initializer_list>

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {

// An exercise number as the exercise text holds it: right-aligned in three characters.
QString exerciseKey(int number) {
    // Padding makes the key equal to the raw slice of the text: 1 becomes "  1" and 12 becomes "
    // 12", so the slice needs no trimming or conversion.
    return u"%1"_s.arg(number, 3);
}

// Both range ends are included; the default range 0 to -1 makes no pass, so a plain list adds
// nothing more.
QSet<QString> keysOf(std::initializer_list<int> numbers, int rangeFirst = 0, int rangeLast = -1) {
    QSet<QString> keys;
    for (int n : numbers)
        keys.insert(exerciseKey(n));
    for (int n = rangeFirst; n <= rangeLast; ++n)
        keys.insert(exerciseKey(n));
    return keys;
}

// Built once, on the first call. No number here is also in trainingDay, so a flight cannot count
// as both.
const QSet<QString>& controlDay() {
    static const QSet<QString> keys =
        keysOf({1,  3,  5,  7,  9,  11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 33, 34, 36, 38,
                40, 42, 44, 48, 51, 53, 55, 59, 61, 63, 69, 71, 73, 75, 79, 81, 83, 85},
               201, 227);
    return keys;
}

const QSet<QString>& trainingDay() {
    static const QSet<QString> keys =
        keysOf({2,  4,  6,  8,  10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 31, 32, 35, 37, 39, 41,
                43, 45, 46, 47, 49, 50, 52, 54, 56, 57, 58, 60, 62, 64, 65, 66, 67, 68, 70, 72, 74,
                76, 77, 78, 80, 82, 84, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98});
    return keys;
}

const QSet<QString>& controlNight() {
    static const QSet<QString> keys = keysOf(
        {101, 103, 109, 111, 133, 134, 136, 138, 140, 142, 144, 179, 181, 228, 229, 230, 231, 233, 234});
    return keys;
}

const QSet<QString>& trainingNight() {
    static const QSet<QString> keys = keysOf({102, 104, 110, 112, 135, 137, 139, 141, 143, 145, 149, 150,
                                              170, 172, 174, 176, 177, 180, 182, 191, 194, 197, 198});
    return keys;
}

} // namespace

bool flightInCategory(int index, const FlightMarks& flight, const QString& firstType) {
    const bool day = index < 5;
    if (flight.aircraftType != firstType || flight.dayNight != (day ? u"Д"_s : u"Н"_s)) return false;
    // Characters 5-7 of the exercise text are the number; an instructor's or crew flight has
    // letters there and so matches no list.
    const QString number = flight.exercise.mid(4, 3);
    // Index 7 gives 2, the night instructor flights; 4 and 9 reach default and take every flight
    // that passed the test above.
    switch (index % 5) {
    case 0:
        return (day ? controlDay() : controlNight()).contains(number);
    case 1:
        return (day ? trainingDay() : trainingNight()).contains(number);
    case 2:
        return flight.seat == u"И"_s;
    case 3:
        return flight.exercise.left(6) == u"В сост"_s;
    default:
        return true;
    }
}

QString categoryLabel(int index, const QString& firstType) {
    switch (index) {
    case 0:
        return u"          Контрольный        День"_s;
    case 1:
        return u"          Тренировочный    День"_s;
    case 2:
        return u"          Инструкторский   День"_s;
    case 3:
        return u"          Прочий                   День"_s;
    case 4:
        return u"Итого "_s + firstType + u"     День"_s;
    case 5:
        return u"          Контрольный        Ночь"_s;
    case 6:
        return u"          Тренировочный     Ночь"_s;
    case 7:
        return u"          Инструкторский   Ночь"_s;
    case 8:
        return u"          Прочий                   Ночь"_s;
    default:
        return u"Итого "_s + firstType + u"     Ночь"_s;
    }
}

QString categoryStatus(int index) {
    static const QString kinds[] = {u"контрольного"_s, u"тренировочного"_s, u"инструкторского"_s,
                                    u"прочего"_s, u"общего"_s};
    // index must be 0-9, since index % 5 subscripts kinds: 6 gives "ночного" and "тренировочного".
    return u"Выборка "_s + (index < 5 ? u"дневного "_s : u"ночного "_s) + kinds[index % 5] + u" налёта...."_s;
}

} // namespace skyledger
