#pragma once

#include "workbook/model/CellValue.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace skyledger {

namespace xls {
class Worksheet;
}

// What a block of the flight sheet is: a recorded flight (A or B filled), a month caption (only E
// filled), or an empty block.
enum class BlockKind { Flight, Caption, Empty };

struct LogbookBlock {
    int row = 0; // first row of the block, 0-based
    BlockKind kind = BlockKind::Empty;
};

// An entry cell that holds nothing a pilot wrote: empty, or a text of blanks only.
bool isBlankCell(const xls::CellValue& value);

// Every block of the flight sheet from row 7 to the last one holding anything (empty blocks in
// between included, so that a gap left by an edit shows).
std::vector<LogbookBlock> logbookBlocks(const xls::Worksheet& flights);

// The first row (0-based) of the lowest flight block: the flight written last, since a recording
// always goes below everything written; nullopt when the sheet holds no flight.
std::optional<int> lastFlightRow(const xls::Worksheet& flights);

// The date in A of a flight block: a date value, or a text dd.mm.yy as a hand edit may leave it;
// nullopt when it reads as neither.
std::optional<QDate> blockDate(const xls::Worksheet& sheet, int row);

// A duration cell (G-J): a number of days as the "[h]:mm" format shows it, or a text "h:mm"; empty
// counts as 0; nullopt for anything else, or a negative duration.
std::optional<double> durationDays(const xls::CellValue& value);

// A recorded flight as the logbook holds it, read leniently: what does not read is left empty or
// 0 (the logbook check reports it; here only what the cells plainly say is taken).
struct LogbookFlight {
    int row = 0;
    std::optional<QDate> date;
    QString type;                                                   // B
    QString timeOfDay;                                              // C: "Д" or "Н"
    QString seat;                                                   // D
    QString exercise;                                               // E
    double totalDays = 0, hoodDays = 0, smuDays = 0, cloudDays = 0; // G-J
    double takeoffsMinimum = 0, landingsMinimum = 0;                // O, S
};

std::vector<LogbookFlight> readLogbookFlights(const xls::Worksheet& flights);

} // namespace skyledger
