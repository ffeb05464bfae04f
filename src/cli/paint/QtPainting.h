#pragma once

namespace skyledger::cli {

// Fills in the CLI's painting hooks with the sheet painter and the chart of the hours (QtGui). A
// QGuiApplication must exist when a hook runs: painting text needs the platform's fonts.
void installQtPainting();

} // namespace skyledger::cli
