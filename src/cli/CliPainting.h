#pragma once

#include "base/Result.h"
#include "workbook/model/CellAddress.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

namespace skyledger {
struct LogbookPrintPlan;
struct YearHours;
namespace xls {
class Worksheet;
}
} // namespace skyledger

namespace skyledger::cli {

// Painting (the totals and the logbook's pages as a PDF, the chart of the hours) needs QtGui, whose libraries
// take a short command more time to load than it spends on a logbook of 10,000 flights. So the commands reach
// painting through these hooks: skyledger-cli-paint (and a test with a GUI application) fills them
// in, and the plain skyledger-cli, built without QtGui, hands every command that paints over to
// that program through `handOver`.
struct CliPainting {
    std::function<Status(const xls::Worksheet& sheet, const xls::CellRange& range, const QString& pdfPath,
                         const QString& title)>
        writeRangeToPdf;
    // The chart of a year's hours; `today` ends the complex-weather line of the current year.
    std::function<Status(const YearHours& hours, const QDate& today, const QString& path)> writeHoursChart;
    // The printed logbook's pages with `header` on top into a PDF file; the number of pages.
    std::function<Result<int>(const LogbookPrintPlan& plan, const QString& header, const QString& pdfPath)>
        writeLogbookPdf;
    // Runs the whole command line (without the program name) where painting is available and
    // returns its exit status.
    std::function<int(const QStringList& args)> handOver;

    bool available() const { return writeRangeToPdf && writeHoursChart && writeLogbookPdf; }
};

CliPainting& cliPainting();

// The program that paints, beside the plain CLI.
inline constexpr char16_t kPaintingProgramName[] = u"skyledger-cli-paint";

// Runs skyledger-cli-paint from this program's folder with `args`, on this process's standard
// input, output and error, and returns its exit status; ExitRefused, with the reason on standard
// error, when it cannot be started or does not end by itself.
int runPaintingProgram(const QStringList& args);

} // namespace skyledger::cli
