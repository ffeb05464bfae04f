#pragma once

#include "base/Result.h"
#include "logbook/Flight.h"

#include <QString>

#include <memory>
#include <optional>

namespace skyledger {

namespace xls {
struct CopiedBlock;
class Workbook;
class Worksheet;
} // namespace xls

// Where a recorded flight went on the flight sheet; rows are numbered as the sheet shows them.
struct RecordedFlight {
    QString sheet;                 // "Лист1"
    int firstRow = 0;              // first row of the flight's two-row block
    std::optional<int> captionRow; // the month caption written above it, when the flight opened a month
    QString flightDate;            // the date written, dd.mm.yy
};

// What the pilot is told once a flight is recorded:
// "Полёт 24.09.04 записан: Лист1, строки 9–10 (заголовок месяца в строке 7)."
QString recordedFlightText(const RecordedFlight& recorded);

// The title of the messages about a recording.
QString recordFlightTitle();

// The first row of the block the next flight goes to: the block right below the last block (from
// row 7, two rows each) that holds any value. In an untouched logbook that is the first block whose
// E cell is empty; in a hand-edited one with an empty block above filled ones the gap is left
// alone, so that nothing recorded is ever written over.
int freeBlockRow(const xls::Worksheet& sheet);

// Appends flights one after another to the flight sheet of a logbook held in memory: the free
// block, a month caption (the month's name in bold 12 points) when the flight opens a month, an
// empty formatted block prepared below it and every cell of the flight. The free block is found
// for the first flight only, so a run of flights (an import) costs each flight the same however
// long the logbook; so is the empty block, which is copied once and pasted below every flight. The
// workbook must not be changed otherwise between appends; a refused flight leaves it untouched.
class FlightAppender {
public:
    explicit FlightAppender(xls::Workbook& book);
    Result<RecordedFlight> append(const Flight& flight);
    // The most flights that can still be appended, each with the empty block below it; the month
    // captions the flights open take some of that room. 0 without a flight sheet.
    int room();

private:
    xls::Workbook& book_;
    std::optional<int> nextRow_;
    std::shared_ptr<const xls::CopiedBlock> emptyBlock_;
};

// Appends one flight to a logbook held in memory, as FlightAppender does.
Result<RecordedFlight> writeFlight(xls::Workbook& book, const Flight& flight);

// Records the flight into the logbook file: loads it, writeFlight, and saves it atomically within
// one guarded write (lock, change check, backup). On any error the file stays as it was.
Result<RecordedFlight> recordFlight(const QString& logbookPath, const Flight& flight);

// What the flight sheet holds: the recorded flight blocks (caption blocks not counted) and the
// date (dd.mm.yy) of the last one written, empty when there is none.
struct FlightSheetSummary {
    int flights = 0;
    QString lastFlightDate;
};
FlightSheetSummary summarizeFlights(const xls::Worksheet& sheet);

// The flights of the blocks from the 0-based row `fromRow` to the free block, in sheet order: the
// first row (1-based, as the pilot reads it) of each flight's block and its date, dd.mm.yy.
struct FlightBlock {
    int firstRow = 0;
    QString date;
};
QList<FlightBlock> flightBlocksFrom(const xls::Worksheet& sheet, int fromRow);

} // namespace skyledger
