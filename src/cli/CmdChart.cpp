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

const QString kChartUsage = u"chart --year ГГГГ --out ФАЙЛ.png|ФАЙЛ.pdf"_s;

} // namespace

// `chart`: the hours of a year month by month, drawn into a PNG or PDF file, the figures printed.
int cmdChart(CliContext& ctx, const QStringList& args) {
    QString yearText, outPath;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == u"--year" && hasValue)
            yearText = args[++i];
        else if (a == u"--out" && hasValue)
            outPath = args[++i];
        else {
            ctx.err << u"Непонятный аргумент команды chart: %1. Использование: %2"_s.arg(a, kChartUsage)
                    << Qt::endl;
            return ExitBadArguments;
        }
    }
    if (yearText.isEmpty() || outPath.isEmpty()) {
        ctx.err << u"Укажите год и файл рисунка: "_s << kChartUsage << Qt::endl;
        return ExitBadArguments;
    }
    static const QRegularExpression fourDigits(u"^\\d{4}$"_s);
    const int year = fourDigits.match(yearText).hasMatch() ? yearText.toInt() : 0;
    if (year < kFirstHoursYear || year > kLastHoursYear) {
        ctx.err << u"Год «%1» не годится: нужен год от %2 до %3 четырьмя цифрами."_s.arg(yearText)
                       .arg(kFirstHoursYear)
                       .arg(kLastHoursYear)
                << Qt::endl;
        return ExitBadArguments;
    }
    if (!isHoursChartFileName(outPath)) {
        ctx.err << u"Файл рисунка «%1» должен оканчиваться на .png или .pdf."_s.arg(outPath) << Qt::endl;
        return ExitBadArguments;
    }
    if (!cliPainting().available()) {
        ctx.err << u"Рисунок недоступен: нет графической подсистемы."_s << Qt::endl;
        return ExitRefused;
    }

    const QString logbook = QDir(ctx.programDir).filePath(logbookFileName());
    const auto hours = yearHoursOfLogbook(logbook, year);
    if (!hours) {
        ctx.err << hours.error().text() << Qt::endl;
        return ExitRefused;
    }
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
    const Status written = cliPainting().writeHoursChart(hours.value(), outPath);
    if (!written) {
        ctx.err << written.error().text() << Qt::endl;
        return ExitRefused;
    }

    const QString shownPath = QDir::toNativeSeparators(QFileInfo(outPath).absoluteFilePath());
    const QString unmarked =
        u"Полётов без отметки «Д» или «Н»: %1; в итоги и на рисунок они не входят."_s.arg(
            hours->unmarkedFlights);
    if (ctx.json) {
        QJsonArray months;
        for (int i = 0; i < 12; ++i) {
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

} // namespace skyledger::cli
