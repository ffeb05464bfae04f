#pragma once

#include <QString>

namespace skyledger {

// Where things stand in the logbook workbook, named once. Rows and columns are 0-based, as the
// workbook model counts them (row 6 is the sheet's row 7, column 0 is A).

// The four sheets, addressed by name, never by position.
inline const QString kFlightSheet = QStringLiteral("Лист1");    // the recorded flights
inline const QString kSelectionSheet = QStringLiteral("Лист2"); // the flights of the period being totalled
inline const QString kScratchSheet = QStringLiteral("Лист3");   // the breakdown's working sheet
inline const QString kTotalsSheet = QStringLiteral("Лист4");    // the last totals

// Rows 1-6 are the header; every entry below it is a block two rows high, the first at row 7.
inline constexpr int kHeaderRows = 6;
inline constexpr int kFirstEntryRow = 6;
inline constexpr int kBlockRows = 2;

// The columns A-U of a flight block, by what they hold.
enum LogbookColumn : int {
    kColDay = 0,            // A: the flight date, shown as the day of the month
    kColType = 1,           // B: aircraft type
    kColTimeOfDay = 2,      // C: "Д" or "Н"
    kColSeat = 3,           // D: seat letter, "И" for an instructor
    kColExercise = 4,       // E: exercise text; a month caption block holds only this
    kColFlights = 5,        // F: number of flights
    kColTotalTime = 6,      // G: flight time
    kColHoodTime = 7,       // H: under the hood
    kColSmuTime = 8,        // I: in complex weather
    kColCloudTime = 9,      // J: in clouds
    kColAltitude = 10,      // K: altitude, km (max or "max/min")
    kColCloudAmount = 11,   // L: cloud amount, points
    kColCloudBounds = 12,   // M: cloud top over cloud base (two cells)
    kColVisibility = 13,    // N: visibility, km
    kColTakeoffsMin = 14,   // O: take-offs at the weather minimum
    kColLandingSystem = 15, // P: landing system
    kColApproaches = 16,    // Q: approaches
    kColLandings = 17,      // R: landings
    kColLandingsMin = 18,   // S: landings at the weather minimum
    kColCombatGrade = 19,   // T
    kColFlightGrade = 20,   // U
};
inline constexpr int kLastLogbookColumn = kColFlightGrade;

} // namespace skyledger
