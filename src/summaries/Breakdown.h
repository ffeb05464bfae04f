#pragma once

namespace skyledger {

class Progress;
struct SharedState;
namespace xls {
class Worksheet;
}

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
