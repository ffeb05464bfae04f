/*
 * Totals the flights gathered on the selection sheet, one category a call. breakDownByCategory
 * counts the flights, has sumCategories add up those that pass the current category's test, writes
 * the sums below the flights and moves state.CategoryIndex on, so the index must start at 0 and
 * the calls follow one another. state.FirstAircraftType must be set beforehand, as it decides both
 * the test and the label.
 */
#include "summaries/Breakdown.h"

#include "base/Progress.h"
#include "base/SharedState.h"
#include "base/VbValue.h"
#include "logbook/LogbookGrid.h"
#include "summaries/ExerciseCategories.h"
#include "summaries/FlightSelection.h"
#include "workbook/model/Worksheet.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {

constexpr int colA = 0, colB = 1, colC = 2, colD = 3, colE = 4;

} // namespace

CategorySums& CategorySums::operator+=(const CategorySums& other) {
    flights += other.flights;
    total += other.total;
    hood += other.hood;
    smu += other.smu;
    clouds += other.clouds;
    takeoffsMinimum += other.takeoffsMinimum;
    approaches += other.approaches;
    landings += other.landings;
    landingsMinimum += other.landingsMinimum;
    matching += other.matching;
    return *this;
}

std::vector<CategorySums> sumCategories(const xls::Worksheet& sheet, const std::vector<int>& rows,
                                        const std::vector<int>& categories,
                                        const std::optional<QString>& type,
                                        const std::function<void(int)>& onRow) {
    std::vector<CategorySums> sums(categories.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = rows[i];
        const FlightMarks marks{cellText(sheet, row, colB), cellText(sheet, row, colC),
                                cellText(sheet, row, colD), cellText(sheet, row, colE)};
        const QString& judgedType = type ? *type : marks.aircraftType;
        // A given type is used even when it is an empty string. Without one, a flight whose own
        // type is blank skips the categories but still reaches onRow, so the progress keeps pace.
        const bool judged = type || !judgedType.isEmpty();
        bool read = false;
        CategorySums flight;
        for (std::size_t k = 0; judged && k < categories.size(); ++k) {
            if (!flightInCategory(categories[k], marks, judgedType)) continue;
            // The cells are read at the first category that matches and reused for the others; a
            // flight that matches none is not read.
            if (!read) {
                flight.flights = summedNumber(sheet, row, kColFlights);
                flight.total = summedNumber(sheet, row, kColTotalTime);
                flight.hood = summedNumber(sheet, row, kColHoodTime);
                flight.smu = summedNumber(sheet, row, kColSmuTime);
                flight.clouds = summedNumber(sheet, row, kColCloudTime);
                flight.takeoffsMinimum = summedNumber(sheet, row, kColTakeoffsMin);
                // The selection has checked these cells: empty or a number that rounds into 16 bits.
                flight.approaches = roundHalfEven(summedNumber(sheet, row, kColApproaches));
                // Each flight is rounded before it is added: three flights of 0.4 give 0, while
                // rounding their sum of 1.2 would give 1.
                flight.landings = roundHalfEven(summedNumber(sheet, row, kColLandings));
                flight.landingsMinimum = roundHalfEven(summedNumber(sheet, row, kColLandingsMin));
                flight.matching = 1;
                read = true;
            }
            sums[k] += flight;
        }
        if (onRow) onRow(static_cast<int>(i));
    }
    return sums;
}

// The first empty cell in column A ends the count, so the flights must stand without gaps. The sum
// rows leave column A empty, which keeps the count the same from one category to the next.
int selectedRowCount(const xls::Worksheet& selection) {
    int rows = 0;
    while (!selection.value(kFirstEntryRow + rows, colA).isEmpty())
        rows += 2;
    return rows;
}

void breakDownByCategory(xls::Worksheet& selection, SharedState& state, Progress& progress) {
    const int category = state.CategoryIndex.value();
    // The row count is an int here: the shared 16-bit value keeps it only while it fits.
    const int rows = selectedRowCount(selection);
    // A count above 32767 is stored as 0; the positions below use the local count.
    if (category == 0) state.SelectedRowCount = Int16::tryFrom(rows).value_or(Int16(0));
    progress.setRange(0, rows);
    progress.setValue(0);
    progress.setStatus(categoryStatus(category));

    std::vector<int> flights;
    for (int r = 0; r < rows; r += 2)
        flights.push_back(kFirstEntryRow + r);
    const CategorySums sums =
        sumCategories(selection, flights, {category}, state.FirstAircraftType, [&progress](int i) {
            progress.setValue(2 * i);
        }).front();

    // The test is on matching flights, not on the sums: flights holding only zeros still give
    // their category a row.
    if (sums.matching > 0) {
        progress.setStatus(u"Вставка формул суммирования...."_s);
        // The row follows the category number, not the number of rows written: with three flights
        // (6 rows), category 4 lands 10 rows below the first entry row even if categories 0-3 are
        // empty.
        const int target = kFirstEntryRow + rows + category;
        selection.setText(target, colE, categoryLabel(category, state.FirstAircraftType));
        const std::pair<int, double> cells[] = {
            {kColFlights, sums.flights},
            {kColTotalTime, sums.total},
            {kColHoodTime, sums.hood},
            {kColSmuTime, sums.smu},
            {kColCloudTime, sums.clouds},
            {kColTakeoffsMin, sums.takeoffsMinimum},
            {kColApproaches, sums.approaches},
            {kColLandings, sums.landings},
            {kColLandingsMin, sums.landingsMinimum},
        };
        for (const auto& [col, value] : cells)
            selection.setNumber(target, col, value);
    }
    // Advanced even when nothing matched, or the next call would total the same category again.
    state.CategoryIndex = Int16(static_cast<std::int16_t>(category + 1));
    progress.setValue(0);
}

} // namespace skyledger
