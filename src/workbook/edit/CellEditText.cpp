/*
 * Produces the starting text for editing a cell and carries the edited text back into the sheet.
 * Reading and committing both go through the same redirect, so a position inside a merged area
 * resolves to one cell in either direction. Reading tries the formula first, then non-numeric
 * values, then date-time formats, then plain numbers.
 */
#include "workbook/edit/CellEditText.h"

#include "workbook/edit/CellEditing.h"
#include "workbook/format/NumberFormatter.h"
#include "workbook/model/Worksheet.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {

xls::CellRef ownerCell(const xls::Worksheet& sheet, int row, int col) {
    if (const auto area = sheet.merges.areaAt(row, col)) return area->topLeft();
    return {row, col};
}

// Whether a date-time format shows a time of day or a duration (it has hours), not only a date.
bool showsHours(const QString& format) {
    return format.contains(u'h', Qt::CaseInsensitive);
}

} // namespace

QString cellEditText(const xls::Worksheet& sheet, int row, int col) {
    const xls::CellRef at = ownerCell(sheet, row, col);
    if (sheet.formula(at.row, at.col)) {
        const QString text = xls::formulaText(sheet, at.row, at.col);
        // Formula text that comes back empty does not end the function; the cell's value is shown
        // below instead.
        if (!text.isEmpty()) return text.startsWith(u'=') ? text : u"="_s + text;
    }
    const xls::CellValue value = sheet.value(at);
    if (!value.isNumber()) return xls::formatValue(value, u"General", sheet.date1904());
    const QString& format = sheet.format(at.row, at.col).numberFormat;
    if (xls::isDateTimeFormat(format)) {
        if (showsHours(format)) {
            // Serial values count days, so 1440 converts to minutes: 0.0625 gives 90 and needs no
            // seconds, while 0.063 gives 90.72 and shows them. The tolerance absorbs binary
            // rounding.
            const double minutes = value.number * 1440;
            const bool wholeMinutes = std::abs(minutes - std::round(minutes)) < 1e-6;
            return xls::formatValue(value, wholeMinutes ? u"[h]:mm" : u"[h]:mm:ss", sheet.date1904());
        }
        return xls::formatValue(value, u"dd.mm.yyyy", sheet.date1904());
    }
    return xls::generalNumberText(value.number);
}

Status commitCellText(xls::Worksheet& sheet, int row, int col, const QString& text) {
    const xls::CellRef at = ownerCell(sheet, row, col);
    if (text.isEmpty()) {
        sheet.clearContent(at.row, at.col);
        return {};
    }
    return xls::enterText(sheet, at.row, at.col, text);
}

} // namespace skyledger
