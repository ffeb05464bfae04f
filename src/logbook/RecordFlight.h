#pragma once

#include "base/Result.h"

#include <QString>

#include <optional>

namespace skyledger {

class ReferenceTables;
class UserDialogs;
struct EntryForm;
struct SharedState;
namespace xls {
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

// The name of the flight sheet, "Лист1".
QString flightSheetName();

// The title of the messages about a recording.
QString recordFlightTitle();

// The first row of the block the next flight goes to: the block right below the last block (from
// row 7, two rows each) that holds any value. In an untouched logbook that is the first block whose
// E cell is empty; in a hand-edited one with an empty block above filled ones the gap is left
// alone, so that nothing recorded is ever written over.
int freeBlockRow(const xls::Worksheet& sheet);

// Opens a new month above the free block at `row` when the block above holds no date of the
// flight's month (compared as mm.yy): copies the rows `row`, `row`+1 to `row`+2 and writes
// MonthCaption for the flight into E(`row`) in bold 12 points; `row` then names the flight's block
// two rows down. Returns the caption's row, or nullopt when no caption was needed.
std::optional<int> InsertMonthCaption(xls::Worksheet& sheet, int& row, const SharedState& state);

// Sets ExerciseText for the flight on the form: the exercise number of txtUpr, its description
// from ExercisesKLP and the role. An error (nothing set) when any of these is missing or unusable.
Status prepareExerciseText(const EntryForm& form, SharedState& state, ReferenceTables& tables);

// Appends the computed flight to Лист1 of a logbook held in memory: the free block, a month
// caption when the flight opens a month, an empty formatted block prepared below it and every cell
// of the flight (state.ExerciseText in E). Every field is checked first: a refused flight leaves
// the workbook untouched. Sets FlightDate (and CaptionMonth) to the date written.
Result<RecordedFlight> writeFlight(xls::Workbook& book, const EntryForm& form, SharedState& state);

// Appends flights one after another to the flight sheet of a logbook held in memory, each as
// writeFlight does: the free block is found and the date column formatted for the first flight
// only, so a run of flights (an import) costs each flight the same however long the logbook.
// The workbook must not be changed otherwise between appends.
class FlightAppender {
public:
    explicit FlightAppender(xls::Workbook& book);
    Result<RecordedFlight> append(const EntryForm& form, SharedState& state);

private:
    xls::Workbook& book_;
    std::optional<int> nextRow_;
};

// Records the flight into the logbook file of the program folder: loads it, writeFlight, saves it
// atomically and disables "Записать". On any error the file stays as it was.
Result<RecordedFlight> RecordFlight(const QString& programDir, EntryForm& form, SharedState& state);

// "Записать" on the entry form: the wait label, ExerciseText, RecordFlight, the hood fields emptied
// and the date field blinking again. A refusal is told to the user (the form stays as it was, so the
// pilot can correct it and try again) and returned.
Result<RecordedFlight> cmdWrite_Click(const QString& programDir, EntryForm& form, SharedState& state,
                                             ReferenceTables& tables, UserDialogs& dialogs);

// What the flight sheet holds: the recorded flight blocks (caption blocks not counted) and the
// date (dd.mm.yy) of the last one written, empty when there is none.
struct FlightSheetSummary {
    int flights = 0;
    QString lastFlightDate;
};
FlightSheetSummary summarizeFlights(const xls::Worksheet& sheet);

} // namespace skyledger
