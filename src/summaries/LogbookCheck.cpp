/*
 * Checks a logbook workbook and gathers what is wrong into one report, each problem with its
 * sheet, cell, key and Russian message. The header rows of the sheets found are compared with a
 * freshly formatted reference, then the flight sheet is walked block by block, and last the stored
 * totals are recomputed and compared. One Checker carries the report through these stages, so a
 * stage adds problems and goes on instead of failing. The totals stage has to stay last, because
 * the recomputation rewrites sheets of the same book that the earlier stages read.
 */
#include "summaries/LogbookCheck.h"

#include "base/Progress.h"
#include "base/SharedState.h"
#include "base/VbValue.h"
#include "entry/EntryForm.h"
#include "logbook/LogbookFlight.h"
#include "logbook/LogbookGrid.h"
#include "logbook/LogbookLayout.h"
#include "logbook/MonthCaption.h"
#include "summaries/FlightSelection.h"
#include "summaries/TotalsRun.h"
#include "workbook/biff/XlsReader.h"
#include "workbook/format/NumberFormatter.h"
#include "workbook/model/CellAddress.h"
#include "workbook/model/Workbook.h"

#include <QHash>
#include <QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {

// Durations are compared to the minute: a minute is 1/1440 of a day; half a second covers rounding.
constexpr double kDurationTolerance = 0.5 / 86400;

// Serves comparisons as well as messages: an empty cell gives an empty string, which callers test
// for, and a number gives its General text, so it can be matched against the allowed texts.
QString shown(const xls::CellValue& v) {
    if (v.isText()) return v.text;
    if (v.isEmpty()) return {};
    return xls::formatValue(v, u"General");
}

// A duration as the logbook's columns show it.
QString hoursMinutes(double days) {
    // The bracketed hours do not wrap at 24: 1.5 days reads 36:00, not 12:00.
    return xls::formatValue(xls::CellValue::fromNumber(days), u"[h]:mm");
}

// Holds a reference to the report, which must outlive it. The flag for the missing caption also
// lives here, so one Checker should serve one report.
class Checker {
public:
    Checker(LogbookCheckReport& report, const QDate& today) : report_(report), today_(today) {}

    // Row and column count from 0 here; messages that name a row in words add the 1 themselves.
    void add(const QString& sheet, int row, int col, const QString& kind, const QString& message,
             bool warning = false) {
        report_.problems.push_back({sheet, xls::cellAddress(row, col), kind, message, warning});
    }

    // Compares cell by cell, row after row, and stops at the first difference, so a sheet gives at
    // most one header problem.
    void checkHeader(const xls::Worksheet& sheet, const xls::Worksheet& reference) {
        for (int row = 0; row < kHeaderRows; ++row)
            for (int col = 0; col <= kLastLogbookColumn; ++col) {
                const xls::CellValue want = reference.value(row, col);
                const xls::CellValue have = sheet.value(row, col);
                if (have == want) continue;
                add(sheet.name, row, col, u"header"_s,
                    want.isEmpty()
                        ? u"Заголовок повреждён: в ячейке стоит «%1», она должна быть пустой"_s.arg(
                              shown(have))
                        : u"Заголовок повреждён: в ячейке стоит «%1» вместо «%2»"_s.arg(shown(have),
                                                                                        shown(want)));
                return; // one place is enough to send the pilot to the header
            }
    }

    // Walks the blocks from top to bottom, carrying the month of the last caption, the flights
    // seen under it and the start of an open gap. Each flight is judged by that state, so the
    // blocks must be taken in sheet order.
    void checkFlightSheet(const xls::Worksheet& sheet) {
        std::optional<QDate> month; // the month of the caption above, once one has been read
        bool captionSeen = false;
        // Several rows may stand under one hash, since different flights can collide; the hash
        // only finds candidates.
        QMultiHash<size_t, int> blocksOfMonth; // the flights of the current month by a hash of their cells
        int gapRow = -1;
        for (const LogbookBlock& block : logbookBlocks(sheet)) {
            if (block.kind == BlockKind::Empty) {
                // Only the first empty block of a run is kept, so three empty blocks in a row give
                // one problem, placed at the first.
                if (gapRow < 0) gapRow = block.row;
                continue;
            }
            // A gap is reported only when something follows it. Empty blocks after the last entry
            // therefore pass without a problem.
            if (gapRow >= 0) {
                add(sheet.name, gapRow, kColDay, u"gap"_s,
                    u"Пустой блок между записями (строки %1–%2): следующий полёт был бы записан сюда"_s
                        .arg(gapRow + 1)
                        .arg(gapRow + 2));
                gapRow = -1;
            }
            if (block.kind == BlockKind::Caption) {
                // Set even when the caption cannot be read. Its flights then get no complaint
                // about a missing caption, and as the month stays unset they are not compared with
                // it either.
                captionSeen = true;
                // Duplicates are looked for under one caption only; the same flight under the next
                // caption is not reported.
                blocksOfMonth.clear();
                const QString caption = shown(sheet.value(block.row, kColExercise)).trimmed();
                month = monthOfCaption(caption);
                // Only a caption that reads as a month counts towards the months of the report.
                if (month)
                    ++report_.months;
                else
                    add(sheet.name, block.row, kColExercise, u"caption"_s,
                        u"Заголовок «%1» не читается как месяц и год (образец: «Сентябрь  2004 г.»)"_s.arg(
                            caption));
                continue;
            }
            ++report_.flights;
            checkFlight(sheet, block.row, month, captionSeen);
            // The hash narrows the search and sameBlocks decides. A repeated block is not
            // inserted, so later copies point to the first: with equal flights in rows 7, 9 and
            // 11, both later ones name row 7.
            const size_t key = blockHash(sheet, block.row);
            int twin = -1;
            for (auto it = blocksOfMonth.constFind(key); it != blocksOfMonth.constEnd() && it.key() == key;
                 ++it)
                if (sameBlocks(sheet, it.value(), block.row)) twin = it.value();
            if (twin >= 0)
                add(sheet.name, block.row, kColDay, u"duplicate"_s,
                    u"Запись повторяет запись в строке %1 того же месяца"_s.arg(twin + 1), true);
            else
                blocksOfMonth.insert(key, block.row);
        }
    }

private:
    void checkFlight(const xls::Worksheet& sheet, int row, const std::optional<QDate>& month,
                     bool captionSeen) {
        const QString& name = sheet.name;
        // The date tests form one chain, so a flight gets at most one problem from them: a date
        // that is unreadable or in the future is not also compared with the caption's month.
        const std::optional<QDate> date = blockDate(sheet, row);
        if (!date)
            add(name, row, kColDay, u"date"_s,
                u"Вместо даты полёта стоит «%1»"_s.arg(shown(sheet.value(row, kColDay))));
        else if (*date > today_)
            add(name, row, kColDay, u"future"_s,
                u"Дата полёта %1 позже сегодняшней (%2)"_s.arg(date->toString(u"dd.MM.yy"_s),
                                                               today_.toString(u"dd.MM.yy"_s)));
        else if (!captionSeen && !missingCaptionTold_) {
            // Told once: every flight down to the first caption lacks it for the same reason.
            add(name, row, kColDay, u"caption"_s, u"Над полётом нет заголовка месяца"_s);
            missingCaptionTold_ = true;
        } else if (month && (date->year() != month->year() || date->month() != month->month()))
            add(name, row, kColDay, u"date"_s,
                u"Дата полёта %1 не в месяце заголовка (%2)"_s.arg(date->toString(u"dd.MM.yy"_s),
                                                                   month->toString(u"MM.yyyy"_s)));

        // Taken from the entry form's own list, so a type added there is accepted here too. Being
        // static, the list is built once for all flights.
        static const QStringList types = EntryForm().cboTyp.items;
        static const QStringList timesOfDay{u"Д"_s, u"Н"_s};
        static const QStringList seats{u"П"_s, u"З"_s, u"Л"_s, u"Пр"_s, u"И"_s};
        checkChoice(sheet, row, kColType, u"type"_s, u"тип самолёта"_s, types);
        checkChoice(sheet, row, kColTimeOfDay, u"time_of_day"_s, u"время суток"_s, timesOfDay);
        checkChoice(sheet, row, kColSeat, u"seat"_s, u"сиденье"_s, seats);

        // Of these columns only F must be filled in; a blank in the others passes.
        for (int col : {kColFlights, kColTakeoffsMin, kColApproaches, kColLandings, kColLandingsMin})
            checkCount(sheet, row, col, col == kColFlights);

        // Index 0 is the total time and 1 to 3 are the three columns right of it, so the loop
        // relies on G-J standing side by side. An unreadable duration stays without a value and is
        // left out of the comparisons below, which avoids a second problem for the same cell.
        std::optional<double> durations[4];
        for (int i = 0; i < 4; ++i)
            durations[i] = checkDuration(sheet, row, kColTotalTime + i, i == 0);
        const auto& total = durations[0];
        // A blank cell counts as 0 here. With G blank, a part of 0:30 is thus reported as longer
        // than the total, besides the problem for G itself.
        for (int i = 1; i < 4; ++i)
            if (total && durations[i] && *durations[i] > *total + kDurationTolerance)
                add(name, row, kColTotalTime + i, u"duration_order"_s,
                    u"Время %1 больше общего налёта %2"_s.arg(hoursMinutes(*durations[i]),
                                                              hoursMinutes(*total)));
        const auto& smu = durations[2];
        const auto& clouds = durations[3];
        // Time in clouds is held against two limits, the total above and the СМУ time here, so one
        // cell can give two problems.
        if (smu && clouds && *clouds > *smu + kDurationTolerance)
            add(name, row, kColCloudTime, u"duration_order"_s,
                u"Время в облаках %1 больше времени в СМУ %2"_s.arg(hoursMinutes(*clouds),
                                                                    hoursMinutes(*smu)));

        checkAltitude(sheet, row);
        for (int col : {kColCloudAmount, kColVisibility}) {
            const xls::CellValue v = sheet.value(row, col);
            if (!isBlankCell(v) && !v.isNumber())
                add(name, row, col, u"number"_s, u"Вместо числа стоит «%1»"_s.arg(shown(v)));
        }
    }

    void checkChoice(const xls::Worksheet& sheet, int row, int col, const QString& kind, const QString& what,
                     const QStringList& allowed) {
        // Spaces around the text are forgiven, but the rest must match an allowed item exactly,
        // letter case included.
        const QString text = shown(sheet.value(row, col)).trimmed();
        if (!allowed.contains(text))
            add(sheet.name, row, col, kind,
                text.isEmpty()
                    ? u"Не указано %1 (одно из: %2)"_s.arg(what, allowed.join(u", "_s))
                    : u"«%1» — не %2 формы ввода (одно из: %3)"_s.arg(text, what, allowed.join(u", "_s)));
    }

    // F, O and Q-S are added up by the totals: whole numbers of 0 and more; F must be there.
    void checkCount(const xls::Worksheet& sheet, int row, int col, bool required) {
        const xls::CellValue v = sheet.value(row, col);
        if (isBlankCell(v)) {
            if (required) add(sheet.name, row, col, u"count"_s, u"Не указано количество полётов"_s);
            return;
        }
        // Written as a negated comparison so that a value that is not a number in the
        // floating-point sense fails too. 0 and 32767 pass; 2.5, -1 and 32768 do not.
        if (!v.isNumber() || !(v.number >= 0) || v.number != std::floor(v.number) || v.number > 32767)
            add(sheet.name, row, col, u"count"_s,
                u"Вместо целого числа 0 или больше стоит «%1»"_s.arg(shown(v)));
    }

    // G-J: a duration the totals can add (a number of days, shown as [h]:mm); G must be there.
    std::optional<double> checkDuration(const xls::Worksheet& sheet, int row, int col, bool required) {
        // Returns 0 for a blank and no value for a cell that cannot be added. A text that reads as
        // a time is still refused, but with its own message, since the pilot sees a correct time
        // there.
        const xls::CellValue v = sheet.value(row, col);
        if (isBlankCell(v)) {
            if (required) add(sheet.name, row, col, u"duration"_s, u"Не указан общий налёт"_s);
            return 0.0;
        }
        const std::optional<double> days = v.isNumber() ? durationDays(v) : std::nullopt;
        if (!days)
            add(sheet.name, row, col, u"duration"_s,
                v.isText() && durationDays(v)
                    ? u"Время «%1» записано текстом: итоги его не сложат"_s.arg(v.text)
                    : u"Вместо времени стоит «%1»"_s.arg(shown(v)));
        return days;
    }

    // K: the maximum altitude in km, or "max/min" as a text.
    void checkAltitude(const xls::Worksheet& sheet, int row) {
        const xls::CellValue v = sheet.value(row, kColAltitude);
        if (isBlankCell(v) || v.isNumber()) return;
        // «4,5/3» and «4.5 / 3» match, while «4,5» stored as text does not, for lack of the second
        // number. Which of the two is larger is not checked.
        static const QRegularExpression maxMin(u"^\\s*\\d+([.,]\\d+)?\\s*/\\s*\\d+([.,]\\d+)?\\s*$"_s);
        if (!v.isText() || !maxMin.match(v.text).hasMatch())
            add(sheet.name, row, kColAltitude, u"number"_s,
                u"Вместо высоты (км или «макс./мин.») стоит «%1»"_s.arg(shown(v)));
    }

    static size_t blockHash(const xls::Worksheet& sheet, int row) {
        size_t seed = 0;
        for (int r = row; r < row + kBlockRows; ++r)
            for (int c = 0; c <= kLastLogbookColumn; ++c) {
                const xls::CellValue v = sheet.value(r, c);
                seed = qHashMulti(seed, static_cast<int>(v.kind), v.number, v.text);
            }
        return seed;
    }

    // Both rows of the pair are compared over all logbook columns, so a single differing cell
    // keeps two flights apart.
    static bool sameBlocks(const xls::Worksheet& sheet, int rowA, int rowB) {
        for (int r = 0; r < kBlockRows; ++r)
            for (int c = 0; c <= kLastLogbookColumn; ++c)
                if (!(sheet.value(rowA + r, c) == sheet.value(rowB + r, c))) return false;
        return true;
    }

    LogbookCheckReport& report_;
    QDate today_;
    bool missingCaptionTold_ = false;
};

// The columns of the totals block the totals add up.
constexpr int kTotalColumns[] = {kColFlights,     kColTotalTime,  kColHoodTime, kColSmuTime,    kColCloudTime,
                                 kColTakeoffsMin, kColApproaches, kColLandings, kColLandingsMin};
constexpr int kTotalsFirstRow = kFirstEntryRow;
// Eleven rows counting both ends; the last one also holds the label that names the period.
constexpr int kTotalsLastRow = kFirstEntryRow + 10;

// The period a stored totals label names, as the summaries window would choose it.
struct StoredPeriod {
    PeriodChoice choice;
    FreePeriod period;
    // A day inside the named month or year, standing in for the current date, so that the options
    // for the current month or year select the old period. It stays unset for a free period, which
    // uses its two ends instead.
    QDate today;
};

// Turns the label back into a choice: «Всего за 2004 год» becomes the current year as seen from 1
// January 2004. The year form is tried before the month form because both begin with «Всего за ».
// No value means that the label names no readable period.
std::optional<StoredPeriod> periodOfLabel(const QString& label) {
    static const QRegularExpression range(u"^Всего с (\\S+) по (\\S+)\\s*$"_s);
    static const QRegularExpression year(u"^Всего за (\\d{4}) год\\s*$"_s);
    if (const auto m = range.match(label); m.hasMatch()) {
        const auto period = readFreePeriod(m.captured(1), m.captured(2));
        if (!period) return std::nullopt;
        return StoredPeriod{{PeriodOption::FreePeriod, m.captured(1), m.captured(2)}, period.value(), {}};
    }
    if (const auto m = year.match(label); m.hasMatch())
        return StoredPeriod{{PeriodOption::CurrentYear, {}, {}}, {}, QDate(m.captured(1).toInt(), 1, 1)};
    // The prefix is 9 characters long with its final space, so the rest is the bare month caption.
    if (label.startsWith(u"Всего за "_s))
        if (const auto month = monthOfCaption(label.mid(9)))
            return StoredPeriod{{PeriodOption::CurrentMonth, {}, {}}, {}, *month};
    return std::nullopt;
}

// Blank and text cells count as 0, so a total left blank equals a recomputed 0.
double totalValue(const xls::Worksheet& sheet, int row, int col) {
    const xls::CellValue v = sheet.value(row, col);
    return v.isNumber() ? v.number : 0.0;
}

bool isDurationColumn(int col) {
    return col >= kColTotalTime && col <= kColCloudTime;
}

// Recomputes the period of the totals on Лист4 from Лист1 and names every total that differs.
void checkStoredTotals(xls::Workbook& book, Checker& checker) {
    const xls::Worksheet* totals = book.sheet(kTotalsSheet);
    if (!totals || !book.sheet(kFlightSheet) || !book.sheet(kSelectionSheet)) return;
    const QString label = shown(totals->value(kTotalsLastRow, kColExercise)).trimmed();
    if (label.isEmpty()) return; // no totals block has been stored
    const auto stored = periodOfLabel(label);
    if (!stored) {
        checker.add(kTotalsSheet, kTotalsLastRow, kColExercise, u"totals"_s,
                    u"Подпись итога «%1» не называет период: итог не проверить"_s.arg(label));
        return;
    }
    // The 99 stored figures (11 rows by 9 columns) must be saved before the run below, which
    // writes its results to the same sheet.
    std::vector<double> storedValues;
    for (int row = kTotalsFirstRow; row <= kTotalsLastRow; ++row)
        for (int col : kTotalColumns)
            storedValues.push_back(totalValue(*totals, row, col));

    SharedState state;
    RecordingProgress progress;
    const auto built =
        buildPeriodTotals(book, stored->choice, stored->period, stored->today, state, progress);
    // A bad cell of the period stops the recomputation; the flight checks have named it already.
    if (!built) return;
    const xls::Worksheet& recomputed = *book.sheet(kTotalsSheet);
    // Steps through the saved figures in the order they were stored; both pairs of loops must keep
    // the same rows and columns, or figures of different cells would be compared.
    std::size_t i = 0;
    for (int row = kTotalsFirstRow; row <= kTotalsLastRow; ++row)
        for (int col : kTotalColumns) {
            const double was = storedValues[i++];
            const double now = totalValue(recomputed, row, col);
            // Durations are fractions of a day and may differ by rounding, so half a second is
            // allowed; counts must agree but for floating-point noise.
            const double tolerance = isDurationColumn(col) ? kDurationTolerance : 1e-9;
            if (std::abs(was - now) <= tolerance) continue;
            const auto text = [col](double v) {
                return isDurationColumn(col) ? hoursMinutes(v) : QString::number(v);
            };
            checker.add(kTotalsSheet, row, col, u"totals"_s,
                        u"Итог %1 отличается от пересчёта по Лист1 за тот же период (%2)"_s.arg(text(was),
                                                                                                text(now)));
        }
}

// Built on the first call and kept in a static book, so the returned reference stays valid for
// later calls.
const xls::Worksheet& referenceHeader() {
    static const xls::Workbook book = [] {
        xls::Workbook b;
        RecordingProgress progress;
        Int16 step(0);
        formatLogbookSheet(b.addSheet(kTotalsSheet), 4, step, progress);
        return b;
    }();
    return book.sheet(0);
}

} // namespace

LogbookCheckReport checkLogbook(xls::Workbook& book, const QDate& today) {
    LogbookCheckReport report;
    Checker checker(report, today);
    bool allSheets = true;
    // A missing sheet is reported at its first cell and rules out the totals check, but the sheets
    // that exist are still checked.
    for (const QString& name : {kFlightSheet, kSelectionSheet, kScratchSheet, kTotalsSheet}) {
        const xls::Worksheet* sheet = book.sheet(name);
        if (!sheet) {
            checker.add(name, 0, 0, u"sheet"_s, u"В аэротетради нет листа «%1»"_s.arg(name));
            allSheets = false;
            continue;
        }
        checker.checkHeader(*sheet, referenceHeader());
    }
    if (const xls::Worksheet* flights = book.sheet(kFlightSheet)) checker.checkFlightSheet(*flights);
    if (allSheets) checkStoredTotals(book, checker);
    return report;
}

// The book is local, so the changes made by the totals check end with this call and are not
// written back. Only a failed load is an error; problems in the logbook come back in a successful
// report.
Result<LogbookCheckReport> checkLogbookFile(const QString& path, const QDate& today) {
    auto book = xls::loadWorkbook(path);
    if (!book) return book.error();
    return checkLogbook(book.value(), today);
}

} // namespace skyledger
