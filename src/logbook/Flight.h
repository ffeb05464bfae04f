#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace skyledger {

// One flight as its two-row block of the flight sheet holds it: everything a recording writes,
// typed and already checked. The entry form builds it; the logbook only lays it out in cells.
// A count or time left empty (nullopt, an empty text) leaves its cell empty.
struct Flight {
    QDate date;                                  // A, shown as the day of the month
    QString aircraftType;                        // B
    QString timeOfDay;                           // C: "Д" or "Н"
    QString seat;                                // D: seat letter, "И" for an instructor
    QString exercise;                            // E
    std::optional<double> flights;               // F
    int totalMinutes = 0;                        // G
    std::optional<int> hoodMinutes;              // H
    std::optional<int> smuMinutes;               // I
    std::optional<int> cloudMinutes;             // J
    double maxAltitudeMetres = 0;                // K, written in km
    std::optional<double> minimumAltitudeMetres; // K as "max/min" when given
    int cloudAmount = 0;                         // L, points
    std::optional<double> cloudTop, cloudBase;   // M of the first and second row, metres; "---" when none
    double visibilityKm = 0;                     // N
    std::optional<double> takeoffsMinimum;       // O
    QString landingSystem;                       // P
    std::optional<double> approaches, landings, landingsMinimum; // Q, R, S
};

} // namespace skyledger
