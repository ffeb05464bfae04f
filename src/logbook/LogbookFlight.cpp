/*
 * Turns the rows of the flight sheet into flight records. logbookBlocks cuts the sheet into
 * two-row blocks and sorts them into flights, captions and gaps; lastFlightRow and
 * readLogbookFlights both work from that list, so they agree on what a flight is. The cell readers
 * blockDate and durationDays return nullopt for what they can't read; readLogbookFlights turns an
 * unreadable duration into 0 but keeps the date optional.
 */
#include "logbook/LogbookFlight.h"

#include "base/DateText.h"
#include "logbook/LogbookGrid.h"
#include "workbook/model/Worksheet.h"

#include <QRegularExpression>

namespace skyledger {

namespace {

bool blockIsEmpty(const xls::Worksheet& sheet, int row) {
    for (int r = row; r < row + kBlockRows; ++r)
        for (int c = 0; c <= kLastLogbookColumn; ++c)
            if (!isBlankCell(sheet.value(r, c))) return false;
    return true;
}

QString trimmedText(const xls::Worksheet& sheet, int row, int col) {
    const xls::CellValue v = sheet.value(row, col);
    return v.isText() ? v.text.trimmed() : QString();
}

double numberOrZero(const xls::CellValue& v) {
    return v.isNumber() ? v.number : 0.0;
}

} // namespace

bool isBlankCell(const xls::CellValue& v) {
    return v.isEmpty() || (v.isText() && v.text.trimmed().isEmpty());
}

std::vector<LogbookBlock> logbookBlocks(const xls::Worksheet& flights) {
    std::vector<LogbookBlock> blocks;
    int lastFilled = -1;
    for (int row = kFirstEntryRow; row < flights.rowCount(); row += kBlockRows) {
        LogbookBlock block{row, BlockKind::Empty};
        if (!blockIsEmpty(flights, row)) {
            const bool dayOrType =
                !isBlankCell(flights.value(row, kColDay)) || !isBlankCell(flights.value(row, kColType));
            block.kind = dayOrType ? BlockKind::Flight : BlockKind::Caption;
            // Without day or type the block stays a caption only while no cell of its first row
            // other than E is filled: a month name in E alone is a caption, but with a time in G
            // as well it is a flight. The loop stops at the first such cell.
            for (int c = 0; c <= kLastLogbookColumn && block.kind == BlockKind::Caption; ++c)
                if (c != kColExercise && !isBlankCell(flights.value(row, c))) block.kind = BlockKind::Flight;
            lastFilled = static_cast<int>(blocks.size());
        }
        blocks.push_back(block);
    }
    // Cuts the empty blocks after the last filled one: filled, empty, filled, empty gives
    // lastFilled 2 and keeps three blocks, the gap included. On a sheet without entries lastFilled
    // is still -1 and the list becomes empty.
    blocks.resize(static_cast<size_t>(lastFilled + 1));
    return blocks;
}

std::optional<int> lastFlightRow(const xls::Worksheet& flights) {
    const std::vector<LogbookBlock> blocks = logbookBlocks(flights);
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
        if (it->kind == BlockKind::Flight) return it->row;
    return std::nullopt;
}

std::optional<QDate> blockDate(const xls::Worksheet& sheet, int row) {
    const xls::CellValue v = sheet.value(row, kColDay);
    if (v.isNumber()) {
        // Serial 0 and below are no calendar days a flight was flown on.
        const QDate date = v.number >= 1 ? serialToDate(v.number, sheet.date1904()) : QDate();
        if (date.isValid()) return date;
        return std::nullopt;
    }
    if (v.isText()) return parseDateText(v.text);
    return std::nullopt;
}

std::optional<double> durationDays(const xls::CellValue& value) {
    if (isBlankCell(value)) return 0.0;
    if (value.isNumber()) {
        // The negated comparison also refuses NaN, for which >= is false; a plain test for < 0
        // would let it through.
        if (!(value.number >= 0) || value.number > 1e6) return std::nullopt;
        return value.number;
    }
    if (!value.isText()) return std::nullopt;
    static const QRegularExpression hoursMinutes(QStringLiteral("^\\s*(\\d{1,6}):([0-5]\\d)\\s*$"));
    const auto m = hoursMinutes.match(value.text);
    if (!m.hasMatch()) return std::nullopt;
    // Minutes over the 1440 of a day: "1:30" gives 90 / 1440 = 0.0625, the same unit as a numeric
    // cell.
    return (m.captured(1).toDouble() * 60 + m.captured(2).toDouble()) / (24 * 60);
}

std::vector<LogbookFlight> readLogbookFlights(const xls::Worksheet& flights) {
    std::vector<LogbookFlight> result;
    for (const LogbookBlock& block : logbookBlocks(flights)) {
        if (block.kind != BlockKind::Flight) continue;
        const int row = block.row;
        LogbookFlight f;
        f.row = row;
        f.date = blockDate(flights, row);
        f.type = trimmedText(flights, row, kColType);
        f.timeOfDay = trimmedText(flights, row, kColTimeOfDay);
        f.seat = trimmedText(flights, row, kColSeat);
        f.exercise = trimmedText(flights, row, kColExercise);
        f.totalDays = durationDays(flights.value(row, kColTotalTime)).value_or(0);
        f.hoodDays = durationDays(flights.value(row, kColHoodTime)).value_or(0);
        f.smuDays = durationDays(flights.value(row, kColSmuTime)).value_or(0);
        f.cloudDays = durationDays(flights.value(row, kColCloudTime)).value_or(0);
        f.takeoffsMinimum = numberOrZero(flights.value(row, kColTakeoffsMin));
        f.landingsMinimum = numberOrZero(flights.value(row, kColLandingsMin));
        result.push_back(f);
    }
    return result;
}

} // namespace skyledger
