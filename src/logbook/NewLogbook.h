#pragma once

#include "workbook/model/Workbook.h"

namespace skyledger {

class Progress;
struct SharedState;

// Starts a new logbook: a workbook of the one sheet Лист1, active; tells the user a new logbook is
// being made and sets ProgressStep to 1.
xls::Workbook createEmptyLogbook(SharedState& state, Progress& progress);

// Makes the whole new logbook in memory: createEmptyLogbook, then Лист1 laid out, then Лист2, Лист3
// and Лист4 each added in front of the active sheet and laid out, with the status line and the
// progress values of a creation (1, 2-25, 26-37, 38-49, 50-61). The tab order ends Лист4, Лист3,
// Лист2, Лист1 with Лист4 active.
xls::Workbook buildNewLogbook(SharedState& state, Progress& progress);

} // namespace skyledger
