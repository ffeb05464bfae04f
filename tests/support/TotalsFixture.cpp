/*
 * Fills a new logbook with captions and flights so that tests of totals have known input. The
 * constructor builds the workbook and keeps a copy of an empty two-row block; captions and flights
 * then take one block each at nextRow_, which moves on by two. Rows and columns are zero-based.
 */
#include "support/TotalsFixture.h"

#include "base/DateText.h"
#include "base/Progress.h"
#include "base/SharedState.h"
#include "logbook/NewLogbook.h"
#include "workbook/biff/XlsSave.h"
#include "workbook/edit/SheetFormatting.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace skyledger::test {

QString russianMonth(int month) {
    static const char16_t* names[] = {u"Январь", u"Февраль", u"Март",     u"Апрель",  u"Май",    u"Июнь",
                                      u"Июль",   u"Август",  u"Сентябрь", u"Октябрь", u"Ноябрь", u"Декабрь"};
    return QString::fromUtf16(names[month - 1]);
}

LogbookFixture::LogbookFixture() {
    SharedState state;
    RecordingProgress progress;
    book_ = buildNewLogbook(state, progress);
    // Copied while the block is still empty, so that later pastes bring formats but no data.
    emptyBlock_ = xls::copyBlock(flightsSheet(), xls::CellRange(8, 0, 9, 20));
}

xls::Worksheet& LogbookFixture::flightsSheet() {
    return *book_.sheet(u"Лист1");
}

QString LogbookFixture::exerciseText(int number, const QString& content) {
    return u"Упр.%1 "_s.arg(number, 3) + content;
}

void LogbookFixture::prepareBlock() {
    // Blocks at rows 6 and 8 use the new workbook's own layout; from row 10 on the empty block is
    // pasted first.
    if (nextRow_ > 8) xls::pasteBlock(flightsSheet(), emptyBlock_, xls::CellRef{nextRow_, 0});
}

void LogbookFixture::caption(const QString& text) {
    prepareBlock();
    xls::Worksheet& sheet = flightsSheet();
    sheet.setText(nextRow_, 4, text);
    xls::setFont(sheet, xls::CellRange(nextRow_, 4), xls::FontChange{.points = 12, .bold = true});
    nextRow_ += 2;
}

void LogbookFixture::caption(const QDate& monthOf) {
    caption(russianMonth(monthOf.month()) + u"  "_s + QString::number(monthOf.year()) + u" г."_s);
}

void LogbookFixture::flight(const FixtureFlight& f, bool autoCaption) {
    // Both 3 and 28 September 2004 become 1 September, so only a new month or year differs.
    // lastMonth_ starts as a null date, hence the first flight gets a caption too.
    const QDate month(f.date.year(), f.date.month(), 1);
    if (autoCaption && month != lastMonth_) caption(f.date);
    lastMonth_ = month;
    prepareBlock();
    xls::Worksheet& sheet = flightsSheet();
    // Read only now, because a caption above has moved nextRow_.
    const int r = nextRow_;
    sheet.setNumber(r, 0, dateToSerial(f.date));
    xls::setNumberFormat(sheet, xls::CellRange(r, 0), u"d"_s);
    sheet.setText(r, 1, f.type);
    sheet.setText(r, 2, f.dayNight);
    sheet.setText(r, 3, f.seat);
    sheet.setText(r, 4, f.exercise);
    if (f.flights) sheet.setNumber(r, 5, *f.flights);
    const int minutes[] = {f.totalMinutes, f.hoodMinutes, f.smuMinutes, f.cloudMinutes};
    for (int i = 0; i < 4; ++i)
        if (minutes[i] > 0) sheet.setNumber(r, 6 + i, minutes[i] / 1440.0);
    const std::optional<double>* counts[] = {&f.takeoffs, &f.approaches, &f.landings, &f.minimumLandings};
    const int cols[] = {14, 16, 17, 18};
    for (int i = 0; i < 4; ++i)
        if (*counts[i]) sheet.setNumber(r, cols[i], **counts[i]);
    nextRow_ += 2;
}

Status LogbookFixture::save(const QString& dir) const {
    return xls::saveWorkbook(book_, QDir(dir).filePath(u"Skyledger.xls"_s));
}

} // namespace skyledger::test
