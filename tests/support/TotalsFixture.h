#pragma once

#include "base/Result.h"
#include "workbook/edit/SheetClipboard.h"
#include "workbook/model/Workbook.h"

#include <QDate>
#include <QString>

#include <optional>

namespace skyledger::test {

// One flight as the recording writes it on Лист1.
struct FixtureFlight {
    QDate date;
    QString type = QStringLiteral("Л-39");
    QString dayNight = QStringLiteral("Д");
    QString seat = QStringLiteral("П");
    QString exercise = QStringLiteral("Упр.  1 Контрольный полёт");
    std::optional<double> flights = 1;
    int totalMinutes = 0, hoodMinutes = 0, smuMinutes = 0, cloudMinutes = 0; // G, H, I, J
    std::optional<double> takeoffs, approaches, landings, minimumLandings;   // O, Q, R, S
};

// Builds a logbook the way the recording fills one: a new laid-out workbook, flights in two-row
// blocks from row 7 with the record formats, month captions (E only, bold 12 pt) before them.
class LogbookFixture {
public:
    LogbookFixture();

    // The exercise text of a pilot's own exercise: "Упр." and the number right-aligned in three.
    static QString exerciseText(int number, const QString& content = QStringLiteral("полёт"));

    // A month caption block "Сентябрь  2004 г." (or any text) at the next free block.
    void caption(const QString& text);
    void caption(const QDate& monthOf);
    // A flight at the next free block; with `autoCaption`, a caption first when its month differs
    // from the last flight's.
    void flight(const FixtureFlight& f, bool autoCaption = true);

    xls::Workbook& book() { return book_; }
    xls::Worksheet& flightsSheet();
    int nextRow() const { return nextRow_; }

    // Saves Skyledger.xls into `dir`.
    Status save(const QString& dir) const;

private:
    void prepareBlock();

    xls::Workbook book_;
    xls::CopiedBlock emptyBlock_;
    int nextRow_ = 6;
    QDate lastMonth_;
};

// Russian month name of 1-12.
QString russianMonth(int month);

} // namespace skyledger::test
