#pragma once

#include "base/VbValue.h"

#include <QString>

namespace skyledger {

// The values that the forms and procedures pass to each other, one copy for the life of the
// program, owned by the application and handed to every procedure by reference.
struct SharedState {
    // The flight being entered and recorded.
    QString FlightDate;      // dd.mm.yy text (the date field's text; after recording, the date written)
    QString CaptionMonth;    // "01".."12": month of the flight, or of the summaries' period
    QString DayNightMark;    // "Д" or "Н"
    QString SeatMark;        // "П", "З"; for Су-24 "Л", "Пр"
    Int16 MaxAltitude;       // metres
    Int16 CloudAmount;       // points 0..10
    float Visibility = 0;    // km
    QString BelowCloudQuery; // view names of the chosen type's reference tables
    QString InCloudQuery;
    Int16 BlinkCount;
    QString ExerciseText; // the text written to column E

    // Kept between calculations: the column key of the in-cloud grid (set again for every type by
    // loadTypeSettings) and the landing minima of the last Л-39 calculation.
    Int16 CloudKey;
    Int16 LandingMinBase;
    float LandingMinVisibility = 0;
    Int16 MinBase1, MinBase2;
    float MinVisibility1 = 0, MinVisibility2 = 0;

    // Values read from the form by the last calculation (seconds while tables are consulted,
    // whole minutes afterwards).
    Int16 FlightTime, FlightCount, CloudBase, CloudTop, HoodCloseHeight, HoodOpenHeight;
    Int16 TimeBelowClouds, TimeInClouds, TimeAboveClouds, TimeUnderHood, TimeOutsideHood;
    Int16 SmuBelowClouds, SmuTotal;

    // The logbook file.
    QString LogbookFileName = QStringLiteral("Skyledger.xls");
    QString LogbookFoundName;
    Int16 ProgressStep;

    // The summaries.
    QString PeriodKey, PeriodEnd, YearCaption;
    QString FirstAircraftType;
    bool MixedAircraftTypes = false;
    Int16 SelectedRowCount, CategoryIndex, SelectionCursor;
};

} // namespace skyledger
