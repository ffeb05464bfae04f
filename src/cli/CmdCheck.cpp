/*
 * Reports on the logbook as of the context's date: one command lists its problems, the other the
 * state of the qualification rules. Both get a finished result from the summaries code and only
 * print it, as text or as one line of JSON. Their exit statuses differ: any problem makes `check`
 * end with ExitRefused, while `currency` ends with ExitOk in whatever state the rules are, as long
 * as they could be evaluated.
 */
#include "cli/CliCommands.h"

#include "base/AppInfo.h"
#include "summaries/Currency.h"
#include "summaries/LogbookCheck.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace skyledger::cli {

namespace {

QString compactJson(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A missing date becomes JSON null rather than an empty string. The year has two digits: 5 March
// 2024 is written as 05.03.24.
QJsonValue dateOrNull(const std::optional<QDate>& date) {
    return date ? QJsonValue(date->toString(u"dd.MM.yy"_s)) : QJsonValue();
}

// Every problem of the logbook with its place; exit 1 when there is any.
int runCheck(CliContext& ctx, const CommandLine&) {
    const auto checked = checkLogbookFile(QDir(ctx.programDir).filePath(logbookFileName()), ctx.today);
    if (!checked) {
        ctx.err << checked.error().text() << Qt::endl;
        return ExitRefused;
    }
    const LogbookCheckReport& report = checked.value();
    // The JSON form gives the flight and month counts every time; the text form prints them only
    // when there are no problems.
    if (ctx.json) {
        QJsonArray problems;
        for (const LogbookProblem& p : report.problems)
            problems.append(QJsonObject{
                {u"sheet"_s, p.sheet}, {u"cell"_s, p.cell}, {u"kind"_s, p.kind}, {u"message"_s, p.message}});
        ctx.out << compactJson(QJsonObject{{u"flights"_s, report.flights},
                                           {u"months"_s, report.months},
                                           {u"problems"_s, problems}})
                << Qt::endl;
    } else {
        // The warning mark is added in the text form only; a JSON entry tells problems apart by
        // `kind`.
        for (const LogbookProblem& p : report.problems)
            ctx.out << p.sheet << u'!' << p.cell << u": "_s << p.message
                    << (p.warning ? u" (предупреждение)"_s : QString()) << Qt::endl;
        if (report.problems.empty())
            ctx.out
                << u"Аэротетрадь в порядке: полётов %1, месяцев %2."_s.arg(report.flights).arg(report.months)
                << Qt::endl;
    }
    // Warnings are in the same list, so a single one is enough for ExitRefused. The status is the
    // same for both output forms.
    return report.problems.empty() ? ExitOk : ExitRefused;
}

// The state of every qualification rule of Currency.csv on today's date.
int runCurrency(CliContext& ctx, const CommandLine&) {
    const auto evaluated = currencyOfProgramFolder(ctx.programDir, ctx.today);
    if (!evaluated) {
        ctx.err << evaluated.error().text() << Qt::endl;
        return ExitRefused;
    }
    const std::vector<CurrencyState>& states = evaluated.value();
    if (ctx.json) {
        QJsonArray list;
        for (const CurrencyState& s : states)
            list.append(QJsonObject{{u"name"_s, s.name},
                                    {u"last"_s, dateOrNull(s.last)},
                                    {u"valid_until"_s, dateOrNull(s.validUntil)},
                                    {u"status"_s, currencyStatusKey(s.status)}});
        ctx.out << compactJson(QJsonObject{{u"rules"_s, list}}) << Qt::endl;
        return ExitOk;
    }
    for (const CurrencyState& s : states) {
        ctx.out << s.name << u": "_s << currencyStatusText(s.status);
        // Relies on `validUntil` being set whenever `last` is, since it is dereferenced without a
        // test of its own. A rule with no last flight prints its status alone.
        if (s.last)
            ctx.out << u", последний полёт "_s << s.last->toString(u"dd.MM.yy"_s) << u", действует до "_s
                    << s.validUntil->toString(u"dd.MM.yy"_s);
        ctx.out << Qt::endl;
    }
    return ExitOk;
}

} // namespace

Command checkCommand() {
    return {
        .name = u"check"_s, .summary = u"проверить аэротетрадь: все ошибки с их местом"_s, .run = runCheck};
}

Command currencyCommand() {
    return {
        .name = u"currency"_s, .summary = u"сроки допусков по правилам Currency.csv"_s, .run = runCurrency};
}

} // namespace skyledger::cli
