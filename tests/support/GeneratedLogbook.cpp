/*
 * Fills new logbooks with made-up flights and reads the process's memory figures. Both generators
 * start from buildNewLogbook and write two-row blocks on Лист1, with rows and columns counted from
 * 0 and times stored as fractions of a day. Each flight's values follow from its index.
 */
#include "support/GeneratedLogbook.h"

#include "base/DateText.h"
#include "base/Progress.h"
#include "base/SharedState.h"
#include "logbook/MonthCaption.h"
#include "logbook/NewLogbook.h"
#include "workbook/edit/SheetClipboard.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace skyledger::test {

xls::Workbook generatedLogbook(int flights) {
    SharedState state;
    RecordingProgress progress;
    xls::Workbook book = buildNewLogbook(state, progress);
    xls::Worksheet& sheet = *book.sheet(u"Лист1");
    sheet.setText(6, 4, u"Сентябрь  2004 г."_s);
    for (int i = 0; i < flights; ++i) {
        const int r = 8 + 2 * i;
        // The free block is copied down before this one is filled; otherwise the next block would
        // start with this flight's values. Flight 0 copies rows 8-9 to 10-11.
        xls::copyAndPaste(sheet, xls::CellRange(r, 0, r + 1, 20), xls::CellRef{r + 2, 0});
        const int day = 38254 + i / 3; // three flights a day
        sheet.setNumber(r, 0, day);
        sheet.setText(r, 1, u"Л-39"_s);
        sheet.setText(r, 2, i % 4 ? u"Д"_s : u"Н"_s);
        sheet.setText(r, 3, u"П"_s);
        sheet.setText(r, 4, u"Упр.%1 Полёт по кругу"_s.arg(i % 200 + 1, 3));
        sheet.setNumber(r, 5, 1);
        // Minutes over the 1440 of a day: 65 / 1440 is 1:05.
        sheet.setNumber(r, 6, 65.0 / 1440);
        sheet.setNumber(r, 7, 40.0 / 1440);
        sheet.setNumber(r, 8, 35.0 / 1440);
        sheet.setNumber(r, 9, 20.0 / 1440);
        sheet.setText(r, 10, u"1.5/0.3"_s);
        sheet.setNumber(r, 11, 5);
        sheet.setNumber(r, 12, 1500);
        sheet.setNumber(r + 1, 12, 400);
        sheet.setNumber(r, 13, 4.5);
        sheet.setNumber(r, 14, 1);
        sheet.setText(r, 15, u"РСП+ОСП"_s);
        sheet.setNumber(r, 16, 2);
        sheet.setNumber(r, 17, 2);
        sheet.setNumber(r, 18, 1);
    }
    return book;
}

xls::Workbook monthlyLogbook(int flights) {
    SharedState state;
    RecordingProgress progress;
    xls::Workbook book = buildNewLogbook(state, progress);
    xls::Worksheet& sheet = *book.sheet(u"Лист1");
    // Copied while still empty, because the later blocks are pasted from it.
    const xls::CopiedBlock block = xls::copyBlock(sheet, xls::CellRange(8, 0, 9, 20));
    int row = 6;
    QDate date(1999, 1, 4);
    int lastMonth = 0;
    for (int n = 0; n < flights; ++n) {
        if (n % 3 == 0) date = date.addDays(1);
        // When the month changes, this block takes the caption and the one pasted below it takes
        // the flight.
        if (row > 8) xls::pasteBlock(sheet, block, xls::CellRef{row, 0});
        if (date.month() != lastMonth) {
            lastMonth = date.month();
            sheet.setText(row, 4,
                          monthName(QString::asprintf("%02d", date.month())) + u"  %1 г."_s.arg(date.year()));
            row += 2;
            xls::pasteBlock(sheet, block, xls::CellRef{row, 0});
        }
        sheet.setNumber(row, 0, dateToSerial(date));
        sheet.setText(row, 1, u"Л-39"_s);
        sheet.setText(row, 2, n % 4 ? u"Д"_s : u"Н"_s);
        sheet.setText(row, 3, u"П"_s);
        // Night flights (n divisible by 4) get numbers from 101, the others 1 to 98: n = 4 gives
        // 105, n = 5 gives 6.
        sheet.setText(row, 4, u"Упр.%1 полёт"_s.arg(n % 4 ? 1 + n % 98 : 101 + n % 90, 3));
        sheet.setNumber(row, 5, 1);
        // 30 to 89 minutes, so the 0 to 19 minutes in column 8 stay below it.
        sheet.setNumber(row, 6, (30 + n % 60) / 1440.0);
        sheet.setNumber(row, 8, (n % 20) / 1440.0);
        sheet.setNumber(row, 16, n % 3);
        sheet.setNumber(row, 17, 1);
        row += 2;
    }
    return book;
}

double processMemoryKb(const char* field) {
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    // The colon makes the whole field name match. From "VmRSS: 1234 kB" the number before the
    // blank is taken.
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(prefix)) return line.mid(prefix.size()).trimmed().split(' ').front().toDouble();
    return 0;
}

} // namespace skyledger::test
