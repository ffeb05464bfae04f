#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace skyledger {

class Progress;
struct SharedState;
namespace xls {
class Worksheet;
}

// The sums of one category of the breakdown: F-J and O as they stand, Q-S as whole numbers.
struct CategorySums {
    double flights = 0;                                       // F
    double total = 0, hood = 0, smu = 0, clouds = 0;          // G-J, days
    double takeoffsMinimum = 0;                               // O
    double approaches = 0, landings = 0, landingsMinimum = 0; // Q-S
    int matching = 0;                                         // the flights that passed the category's test

    CategorySums& operator+=(const CategorySums& other);
};

// Totals categories (0-9) of the flights whose blocks start at `rows` of `sheet`, all in one pass,
// one CategorySums per category given. A flight is judged for a selection of `type`, or, with no
// type given, for its own type: the sums over every type flown (a flight without a type counts
// nowhere, as it never equals a selection's type). `onRow(i)` follows the scan. Reads the sheet
// only: the breakdown and the squadron summary both total through it.
std::vector<CategorySums> sumCategories(const xls::Worksheet& sheet, const std::vector<int>& rows,
                                        const std::vector<int>& categories,
                                        const std::optional<QString>& type,
                                        const std::function<void(int)>& onRow = {});

// The day and the night totals of the breakdown (categories 4 and 9).
inline constexpr int kDayTotalCategory = 4;
inline constexpr int kNightTotalCategory = 9;

// One category of the day and night breakdown: totals the selected flights on the selection
// sheet that pass category CategoryIndex's test (F-J and O as they stand, Q-S as whole numbers)
// and writes the label and the sums as values in row 7 + SelectedRowCount + CategoryIndex of the
// selection sheet; a category without flights leaves its row empty. Category 0 counts the selected
// flights first. Advances CategoryIndex. The sums are made in memory, so no scratch sheet is used.
void breakDownByCategory(xls::Worksheet& selection, SharedState& state, Progress& progress);

// The number of rows the selected flights take on the selection sheet (2 per flight), as
// category 0 counted it; kept as an int so that a selection of any size is totalled.
int selectedRowCount(const xls::Worksheet& selection);

} // namespace skyledger
