#pragma once

#include <QString>

namespace skyledger {

// The cells of a flight on the selection sheet that decide its categories (first row of the pair).
struct FlightMarks {
    QString aircraftType; // B
    QString dayNight;     // C: "Д" or "Н"
    QString seat;         // D: "И" for a flight flown as instructor
    QString exercise;     // E: "Упр.  1 ...", "Инстр. по упр.5 ...", "В сост. эк. ..."
};

// The ten categories of the day and night breakdown, in the order they are totalled and shown.
inline constexpr int kCategoryCount = 10;

// Whether the flight counts in category `index` (0-9) for a selection of `firstType`:
// control, training, instructor, other, all; by day for 0-4, by night for 5-9.
bool flightInCategory(int index, const FlightMarks& flight, const QString& firstType);

// The label of a category's row (column E), blanks as the totals sheet has always shown them.
QString categoryLabel(int index, const QString& firstType);

// The status line while a category is selected.
QString categoryStatus(int index);

} // namespace skyledger
