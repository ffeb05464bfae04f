/*
 * Keeps one printer callback for the whole process; until the setter runs, the getter returns an
 * empty std::function.
 */
#include "cli/TotalsPdfPrinter.h"

namespace skyledger::cli {

namespace {
TotalsPdfPrinter& installed() {
    static TotalsPdfPrinter printer;
    return printer;
}
} // namespace

void setTotalsPdfPrinter(TotalsPdfPrinter printer) {
    installed() = std::move(printer);
}

const TotalsPdfPrinter& totalsPdfPrinter() {
    return installed();
}

} // namespace skyledger::cli
