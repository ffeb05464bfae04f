#include "logbook/RecordFlight.h"

#include "base/DateText.h"
#include "logbook/LogbookGrid.h"
#include "logbook/LogbookWrite.h"
#include "logbook/MonthCaption.h"
#include "workbook/edit/SheetClipboard.h"
#include "workbook/edit/SheetFormatting.h"
#include "workbook/model/Workbook.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {

constexpr int kLastSheetRow = xls::kMaxRows - 1; // 0-based

bool holdsValue(const xls::Worksheet& sheet, const xls::Cell& cell) {
    if (!cell.exists() || cell.isEmpty()) return false;
    return cell.kind != xls::CellKind::Text || !sheet.text(cell).isEmpty();
}

bool rowHoldsValue(const xls::Worksheet& sheet, int row) {
    if (row >= sheet.rowCount()) return false;
    for (const xls::Cell& cell : sheet.rowCells(row))
        if (holdsValue(sheet, cell)) return true;
    return false;
}

// The first row of the free block, 0-based.
int freeBlock(const xls::Worksheet& sheet) {
    // From the bottom up: below the last flight there is only the prepared empty block, so the
    // search does not grow with the logbook.
    const int lastBlock =
        sheet.rowCount() <= kFirstEntryRow
            ? kFirstEntryRow - kBlockRows
            : kFirstEntryRow + (sheet.rowCount() - 1 - kFirstEntryRow) / kBlockRows * kBlockRows;
    for (int r = lastBlock; r >= kFirstEntryRow; r -= kBlockRows)
        if (rowHoldsValue(sheet, r) || rowHoldsValue(sheet, r + 1)) return r + kBlockRows;
    return kFirstEntryRow;
}

// The text of A in a block as a date text dd.mm.yy: a date value as the sheet's dates read, a
// text as it is, nothing for an empty cell.
QString dateTextOf(const xls::Worksheet& sheet, int row) {
    if (row < 0) return {};
    const xls::CellValue v = sheet.value(row, kColDay);
    if (v.isNumber()) return dateToText(serialToDate(v.number, sheet.date1904()));
    if (v.isText()) return v.text;
    return {};
}

// A flight opens a month when the block above holds no date of its month (compared as mm.yy).
bool needsMonthCaption(const xls::Worksheet& sheet, int row, const QString& flightDateText) {
    return dateTextOf(sheet, row - kBlockRows).right(5) != flightDateText.right(5);
}

// A plain decimal text with a point, whatever the system's settings: 1.5, 0.3, 12.
QString decimalText(double v) {
    return QString::number(v, 'g', 15);
}

// A duration in [h]:mm, as a time typed into the cell becomes.
void setDuration(xls::Worksheet& sheet, int row, int col, int minutes) {
    sheet.setNumber(row, col, minutes / 1440.0);
    if (sheet.format(row, col).numberFormat == u"General")
        xls::setNumberFormat(sheet, xls::CellRange(row, col), u"[h]:mm"_s);
}

void setOptionalDuration(xls::Worksheet& sheet, int row, int col, const std::optional<int>& minutes) {
    if (minutes) setDuration(sheet, row, col, *minutes);
}

void setOptionalNumber(xls::Worksheet& sheet, int row, int col, const std::optional<double>& v) {
    if (v) sheet.setNumber(row, col, *v);
}

// A cloud boundary in M: its height, or "---" when there is none.
void setCloudBoundary(xls::Worksheet& sheet, int row, const std::optional<double>& height) {
    if (height)
        sheet.setNumber(row, kColCloudBounds, *height);
    else
        sheet.setText(row, kColCloudBounds, u"---"_s);
}

// Writes the flight's cells into its block at `row`.
void writeCells(xls::Worksheet& sheet, int row, const Flight& f) {
    sheet.setNumber(row, kColDay, dateToSerial(f.date, sheet.date1904()));
    // The day of the month, on the flight's own date cell only: formatting the whole column would also
    // change the headers and every other cell of column A in a logbook edited elsewhere.
    xls::setNumberFormat(sheet, xls::CellRange(row, kColDay), u"d"_s);
    sheet.setText(row, kColType, f.aircraftType);
    sheet.setText(row, kColTimeOfDay, f.timeOfDay);
    sheet.setText(row, kColSeat, f.seat);
    sheet.setText(row, kColExercise, f.exercise);
    xls::setWrap(sheet, xls::CellRange(row, kColExercise), true);
    setOptionalNumber(sheet, row, kColFlights, f.flights);
    setDuration(sheet, row, kColTotalTime, f.totalMinutes);
    setOptionalDuration(sheet, row, kColHoodTime, f.hoodMinutes);
    setOptionalDuration(sheet, row, kColSmuTime, f.smuMinutes);
    setOptionalDuration(sheet, row, kColCloudTime, f.cloudMinutes);
    setOptionalNumber(sheet, row, kColTakeoffsMin, f.takeoffsMinimum);
    if (!f.landingSystem.isEmpty()) sheet.setText(row, kColLandingSystem, f.landingSystem);
    setOptionalNumber(sheet, row, kColApproaches, f.approaches);
    setOptionalNumber(sheet, row, kColLandings, f.landings);
    setOptionalNumber(sheet, row, kColLandingsMin, f.landingsMinimum);
    const double maxKm = f.maxAltitudeMetres / 1000.0;
    // The "max/min" pair stays a text: typed in, "1.5/0.3" could be read as a date.
    if (f.minimumAltitudeMetres)
        sheet.setText(row, kColAltitude,
                      decimalText(maxKm) + u"/"_s + decimalText(*f.minimumAltitudeMetres / 1000.0));
    else
        sheet.setNumber(row, kColAltitude, maxKm);
    sheet.setNumber(row, kColCloudAmount, f.cloudAmount);
    setCloudBoundary(sheet, row, f.cloudTop);
    setCloudBoundary(sheet, row + 1, f.cloudBase);
    sheet.setNumber(row, kColVisibility, f.visibilityKm);
}

// Opens a new month above the free block at `row`: copies the block to the two rows below it and
// writes the month's caption into E(`row`) in bold 12 points; `row` then names the flight's block.
void insertMonthCaption(xls::Worksheet& sheet, int& row, const QString& flightDateText) {
    xls::copyAndPaste(sheet, xls::CellRange::wholeRows(row, row + 1), {row + kBlockRows, 0});
    sheet.setText(row, kColExercise, flightMonthCaption(flightDateText));
    xls::setFont(sheet, xls::CellRange(row, kColExercise), xls::FontChange{.points = 12, .bold = true});
    row += kBlockRows;
}

} // namespace

QString recordFlightTitle() {
    return u"Запись полёта"_s;
}

int freeBlockRow(const xls::Worksheet& sheet) {
    return freeBlock(sheet) + 1;
}

FlightAppender::FlightAppender(xls::Workbook& book) : book_(book) {}

int FlightAppender::room() {
    const xls::Worksheet* sheet = book_.sheet(kFlightSheet);
    if (!sheet) return 0;
    if (!nextRow_) nextRow_ = freeBlock(*sheet);
    // The last flight's block and the empty block below it end on the sheet's last row at most.
    const int lastFirstRow = kLastSheetRow - 2 * kBlockRows + 1;
    return *nextRow_ > lastFirstRow ? 0 : (lastFirstRow - *nextRow_) / kBlockRows + 1;
}

Result<RecordedFlight> FlightAppender::append(const Flight& flight) {
    xls::Worksheet* sheet = book_.sheet(kFlightSheet);
    if (!sheet)
        return Error{
            u"В аэротетради нет листа «"_s + kFlightSheet + u"» с записями полётов. Полёт не записан."_s, {}};
    if (!flight.date.isValid()) return Error{u"У полёта нет даты. Полёт не записан."_s, {}};
    const QString dateText = dateToText(flight.date);

    if (!nextRow_) nextRow_ = freeBlock(*sheet);
    int row = *nextRow_;
    // The flight, the empty block prepared below it and perhaps a caption above must fit on a sheet
    // of 65536 rows.
    const bool opensMonth = needsMonthCaption(*sheet, row, dateText);
    const int lastRow = row + (opensMonth ? 3 : 2) * kBlockRows - 1;
    if (lastRow > kLastSheetRow)
        return Error{
            u"Лист «"_s + kFlightSheet + u"» заполнен: для записи нужны строки "_s +
                QString::number(row + 1) + u"–"_s + QString::number(lastRow + 1) +
                u", а на листе их всего "_s + QString::number(xls::kMaxRows) +
                u". Переименуйте заполненную аэротетрадь, чтобы программа начала новую. Полёт не записан."_s,
            {}};

    std::optional<int> captionRow;
    if (opensMonth) {
        captionRow = row + 1;
        insertMonthCaption(*sheet, row, dateText);
    }
    // The block below becomes an empty formatted block for the next flight: a copy of this one as it
    // is before the flight is written, which is the same block for every flight of the run.
    if (!emptyBlock_)
        emptyBlock_ = std::make_shared<const xls::CopiedBlock>(
            xls::copyBlock(*sheet, xls::CellRange(row, kColDay, row + 1, kLastLogbookColumn)));
    xls::pasteBlock(*sheet, *emptyBlock_, {row + kBlockRows, kColDay});
    writeCells(*sheet, row, flight);
    nextRow_ = row + kBlockRows;
    return RecordedFlight{kFlightSheet, row + 1, captionRow, dateText};
}

QString recordedFlightText(const RecordedFlight& recorded) {
    QString text = u"Полёт "_s + recorded.flightDate + u" записан: "_s + recorded.sheet + u", строки "_s +
                   QString::number(recorded.firstRow) + u"–"_s + QString::number(recorded.firstRow + 1);
    if (recorded.captionRow)
        text += u" (заголовок месяца в строке "_s + QString::number(*recorded.captionRow) + u")"_s;
    return text + u"."_s;
}

Result<RecordedFlight> writeFlight(xls::Workbook& book, const Flight& flight) {
    return FlightAppender(book).append(flight);
}

Result<RecordedFlight> recordFlight(const QString& logbookPath, const Flight& flight) {
    const QString shownPath = QDir::toNativeSeparators(logbookPath);
    auto write = LogbookWrite::begin(logbookPath);
    if (!write) return Error{write.error().message + u" Полёт не записан."_s, write.error().detail};
    auto book = write->load();
    if (!book)
        return Error{u"Аэротетрадь "_s + shownPath + u" не открывается: "_s + book.error().message +
                         u" Полёт не записан."_s,
                     book.error().detail};
    auto recorded = writeFlight(book.value(), flight);
    if (!recorded) return recorded;
    if (auto saved = write->save(book.value(), WriteReason::recording(flight.date)); !saved)
        return Error{u"Аэротетрадь "_s + shownPath + u" не сохранена: "_s + saved.error().message +
                         u" Полёт не записан, файл остался прежним."_s,
                     saved.error().detail};
    return recorded;
}

FlightSheetSummary summarizeFlights(const xls::Worksheet& sheet) {
    FlightSheetSummary summary;
    const int end = freeBlock(sheet);
    for (int r = kFirstEntryRow; r < end; r += kBlockRows) {
        // A caption block has A empty.
        const QString date = dateTextOf(sheet, r);
        if (date.isEmpty()) continue;
        ++summary.flights;
        summary.lastFlightDate = date;
    }
    return summary;
}

QList<FlightBlock> flightBlocksFrom(const xls::Worksheet& sheet, int fromRow) {
    QList<FlightBlock> blocks;
    const int end = freeBlock(sheet);
    // Blocks start at row 7 and come two rows each.
    int r = std::max(fromRow, kFirstEntryRow);
    r += (r - kFirstEntryRow) % kBlockRows;
    for (; r < end; r += kBlockRows) {
        const QString date = dateTextOf(sheet, r);
        if (!date.isEmpty()) blocks.append({r + 1, date});
    }
    return blocks;
}

} // namespace skyledger
