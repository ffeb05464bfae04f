#pragma once

#include "support/TotalsFixture.h"

#include <array>
#include <vector>

namespace skyledger::test {

// A small logbook for the chart of the hours: day and night flights of two types across 2024, 2025
// and 2026 (the years' last and first days among them), an instructor's flight, a June beyond 24
// hours, and a flight with neither "Д" nor "Н".
struct HoursFixture {
    std::vector<FixtureFlight> flights;
    LogbookFixture logbook;

    HoursFixture();

    // Minutes of a year's months, summed straight from the flights above: the figures the chart
    // must show.
    struct Month {
        int flights = 0, day = 0, night = 0, smu = 0;
    };
    std::array<Month, 12> expected(int year) const;
};

} // namespace skyledger::test
