/*
 * Draws one year's hours into a file and prints the same figures. The year and file name are
 * checked first, then the logbook is read, then the painting hook writes the picture. The figures
 * go out only after that has succeeded, so a failure leaves the output stream empty. The
 * declaration says that the command always paints, which makes runCli look for the hooks before
 * runChart is entered.
 */
#include "cli/CliCommands.h"

#include "base/AppInfo.h"
#include "cli/CliPainting.h"
#include "logbook/MonthCaption.h"
#include "summaries/MonthlyHours.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace skyledger::cli {

namespace {

// The hours of a year month by month, drawn into a PNG or PDF file, the figures printed.
int runChart(CliContext& ctx, const CommandLine& line) {
    const QString yearText = line.value(u"year"_s);
    const QString outPath = line.value(u"out"_s);
    if (yearText.isEmpty() || outPath.isEmpty())
        return line.refuseArguments(ctx, u"Укажите год и файл рисунка."_s);
    // toInt() alone would also take texts such as "+2024" or " 2024 ". A text that is not four
    // digits becomes 0, so that unreadable and out-of-range years meet in the one range test
    // below.
    static const QRegularExpression fourDigits(u"^\\d{4}$"_s);
    const int year = fourDigits.match(yearText).hasMatch() ? yearText.toInt() : 0;
    if (year < kFirstHoursYear || year > kLastHoursYear)
        return line.refuseArguments(
            ctx, u"Год «%1» не годится: нужен год от %2 до %3 четырьмя цифрами."_s.arg(yearText)
                     .arg(kFirstHoursYear)
                     .arg(kLastHoursYear));
    if (!isHoursChartFileName(outPath))
        return line.refuseArguments(
            ctx, u"Файл рисунка «%1» должен оканчиваться на .png или .pdf."_s.arg(outPath));

    const QString logbook = QDir(ctx.programDir).filePath(logbookFileName());
    const auto hours = yearHoursOfLogbook(logbook, year);
    if (!hours) {
        ctx.err << hours.error().text() << Qt::endl;
        return ExitRefused;
    }
    // No picture is made when there is nothing to count. If the year has only 3 flights without a
    // mark, the message names those 3, which tells this case from a year with no flights at all.
    if (hours->flights() == 0) {
        const QString unmarkedOnly =
            hours->unmarkedFlights > 0
                ? u" с отметкой «Д» или «Н» (без неё: %1, в итоги они не входят)"_s.arg(
                      hours->unmarkedFlights)
                : QString();
        ctx.err << u"За %1 год в аэротетради нет полётов%2; рисунок не сделан."_s.arg(year).arg(unmarkedOnly)
                << Qt::endl;
        return ExitRefused;
    }
    // The hook is called without a test: runCli comes here only when available() has found all
    // three painting functions, and calling an empty std::function would throw.
    const Status written = cliPainting().writeHoursChart(hours.value(), ctx.today, outPath);
    if (!written) {
        ctx.err << written.error().text() << Qt::endl;
        return ExitRefused;
    }

    // A relative --out is resolved against the current directory, not against --dir, so the full
    // path is shown to tell where the file went.
    const QString shownPath = QDir::toNativeSeparators(QFileInfo(outPath).absoluteFilePath());
    // Used by the text form only, and there only when the count is above zero; JSON carries the
    // bare number, zero included.
    const QString unmarked =
        u"Полётов без отметки «Д» или «Н»: %1; в итоги и на рисунок они не входят."_s.arg(
            hours->unmarkedFlights);
    if (ctx.json) {
        QJsonArray months;
        for (int i = 0; i < 12; ++i) {
            // The array counts from 0 and the printed month from 1, so index 0 goes out as month
            // 1. The total is day plus night; the `smu` figure stands beside it and is not added.
            const MonthHours& m = hours->months[static_cast<size_t>(i)];
            months.append(QJsonObject{{u"month"_s, i + 1},
                                      {u"flights"_s, m.flights},
                                      {u"day"_s, durationText(m.dayDays)},
                                      {u"night"_s, durationText(m.nightDays)},
                                      {u"total"_s, durationText(m.dayDays + m.nightDays)},
                                      {u"smu"_s, durationText(m.smuDays)}});
        }
        ctx.out << QString::fromUtf8(
                       QJsonDocument(QJsonObject{{u"year"_s, year},
                                                 {u"file"_s, shownPath},
                                                 {u"months"_s, months},
                                                 {u"unmarked_flights"_s, hours->unmarkedFlights}})
                           .toJson(QJsonDocument::Compact))
                << Qt::endl;
        return ExitOk;
    }
    ctx.out << u"Месяц       полётов   день   ночь  всего    СМУ"_s << Qt::endl;
    for (int i = 0; i < 12; ++i) {
        const MonthHours& m = hours->months[static_cast<size_t>(i)];
        // monthName() is given a two-digit text, "01" for index 0. The width of -11 aligns the
        // name to the left and the positive widths align the figures to the right, under the
        // header printed above; a change to one needs the same change to the other.
        ctx.out << u"%1 %2 %3 %4 %5 %6"_s.arg(monthName(u"%1"_s.arg(i + 1, 2, 10, QChar(u'0'))), -11)
                       .arg(m.flights, 7)
                       .arg(durationText(m.dayDays), 6)
                       .arg(durationText(m.nightDays), 6)
                       .arg(durationText(m.dayDays + m.nightDays), 6)
                       .arg(durationText(m.smuDays), 6)
                << Qt::endl;
    }
    if (hours->unmarkedFlights > 0) ctx.out << unmarked << Qt::endl;
    ctx.out << u"Рисунок сохранён в файл %1."_s.arg(shownPath) << Qt::endl;
    return ExitOk;
}

} // namespace

// `paints` answers true whatever the arguments are, so without painting functions runCli never
// calls runChart, not even for the figures alone.
Command chartCommand() {
    return {.name = u"chart"_s,
            .synopsis = u"--year ГГГГ --out ФАЙЛ.png|ФАЙЛ.pdf"_s,
            .summary = u"налёт года по месяцам: рисунок и цифры"_s,
            .options = {QCommandLineOption(u"year"_s,
                                           u"год, от %1 до %2"_s.arg(kFirstHoursYear).arg(kLastHoursYear),
                                           u"ГГГГ"_s),
                        QCommandLineOption(u"out"_s, u"файл рисунка: PNG 1280 × 760 или PDF на листе A4"_s,
                                           u"ФАЙЛ"_s)},
            .paints = [](const CommandLine&) { return true; },
            .run = runChart};
}

} // namespace skyledger::cli
