#include "summaries/Breakdown.h"

#include "base/Progress.h"
#include "base/SharedState.h"
#include "base/VbValue.h"
#include "summaries/ExerciseCategories.h"
#include "summaries/FlightSelection.h"
#include "workbook/model/Worksheet.h"

#include <array>

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {

constexpr int colA = 0, colB = 1, colC = 2, colD = 3, colE = 4;
// F-J and O are summed as they stand, Q-S as whole numbers.
constexpr std::array<int, 6> kPlainColumns = {5, 6, 7, 8, 9, 14};
constexpr std::array<int, 3> kWholeColumns = {16, 17, 18};

} // namespace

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
    if (category == 0) state.SelectedRowCount = Int16::tryFrom(rows).value_or(Int16(0));
    progress.setRange(0, rows);
    progress.setValue(0);
    progress.setStatus(categoryStatus(category));

    std::array<double, kPlainColumns.size()> plain{};
    std::array<double, kWholeColumns.size()> whole{};
    int matching = 0;
    for (int r = 0; r < rows; r += 2) {
        const int row = kFirstEntryRow + r;
        const FlightMarks marks{cellText(selection, row, colB), cellText(selection, row, colC),
                                cellText(selection, row, colD), cellText(selection, row, colE)};
        if (flightInCategory(category, marks, state.FirstAircraftType)) {
            for (size_t i = 0; i < kPlainColumns.size(); ++i)
                plain[i] += summedNumber(selection, row, kPlainColumns[i]);
            // The selection has checked these cells: empty or a number that rounds into 16 bits.
            for (size_t i = 0; i < kWholeColumns.size(); ++i)
                whole[i] += roundHalfEven(summedNumber(selection, row, kWholeColumns[i]));
            ++matching;
        }
        progress.setValue(r);
    }

    if (matching > 0) {
        progress.setStatus(u"Вставка формул суммирования...."_s);
        const int target = kFirstEntryRow + rows + category;
        selection.setText(target, colE, categoryLabel(category, state.FirstAircraftType));
        for (size_t i = 0; i < kPlainColumns.size(); ++i)
            selection.setNumber(target, kPlainColumns[i], plain[i]);
        for (size_t i = 0; i < kWholeColumns.size(); ++i)
            selection.setNumber(target, kWholeColumns[i], whole[i]);
    }
    state.CategoryIndex = Int16(static_cast<std::int16_t>(category + 1));
    progress.setValue(0);
}

} // namespace skyledger
