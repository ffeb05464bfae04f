#pragma once

#include "base/Result.h"
#include "workbook/model/CellAddress.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace skyledger {
struct YearHours;
namespace xls {
class Worksheet;
}
} // namespace skyledger

namespace skyledger::cli {

// Painting (the totals as a PDF, the chart of the hours) needs QtGui, whose libraries take a short
// command more time to load than it spends on a logbook of 10,000 flights. So the commands reach
// painting through these hooks: skyledger-cli-paint (and a test with a GUI application) fills them
// in, and the plain skyledger-cli, built without QtGui, hands every command that paints to it.
struct CliPainting {
    std::function<Status(const xls::Worksheet& sheet, const xls::CellRange& range, const QString& pdfPath,
                         const QString& title)>
        writeRangeToPdf;
    std::function<Status(const YearHours& hours, const QString& path)> writeHoursChart;

    bool available() const { return writeRangeToPdf && writeHoursChart; }
};

CliPainting& cliPainting();

// Whether the command line asks for painting: `totals --print` or `chart`.
bool commandPaints(const QStringList& args);

// The program that paints, beside the plain CLI.
inline constexpr char kPaintingProgramName[] = "skyledger-cli-paint";

} // namespace skyledger::cli
