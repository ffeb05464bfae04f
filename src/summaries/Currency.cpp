/*
 * Judges which qualifications are still held, from a CSV file of rules and the flights in the
 * logbook. currencyOfProgramFolder runs the whole path: the rules are read and checked, the
 * workbook is loaded, and evaluateCurrency finds the latest matching flight for each rule and
 * derives its expiry date and status. nearestExpiry then picks from those states. No state is
 * shared; the day of judgement is passed in, and failures to read or parse come back as a Result
 * error.
 */
#include "summaries/Currency.h"

#include "base/AppInfo.h"
#include "base/BoundedFile.h"
#include "base/CsvFile.h"
#include "entry/EntryForm.h"
#include "logbook/LogbookGrid.h"
#include "workbook/biff/XlsReader.h"
#include "workbook/model/Workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {

constexpr int kExpiringDays = 30;
// Ten years: more than any qualification runs, and a bound that keeps the date arithmetic sane.
constexpr int kMaxMonths = 120;

struct ConditionName {
    const char16_t* key;
    CurrencyCondition condition;
};
// A new condition needs an entry here, a case in matches and its name in the parser's error text,
// which is written out by hand.
constexpr ConditionName kConditions[] = {
    {u"flight", CurrencyCondition::Flight},
    {u"smu", CurrencyCondition::Smu},
    {u"clouds", CurrencyCondition::Clouds},
    {u"hood", CurrencyCondition::Hood},
    {u"takeoff_minimum", CurrencyCondition::TakeoffMinimum},
    {u"landing_minimum", CurrencyCondition::LandingMinimum},
};

Error lineError(const QString& file, int line, const QString& what) {
    return Error{u"%1, строка %2: %3"_s.arg(file).arg(line).arg(what), {}};
}

// Type, time of day and condition must all hold, and an empty type or time of day sets no limit. A
// rule for "Н" and clouds with an empty type takes a night flight of any type, but not one with
// cloudDays at 0.
bool matches(const CurrencyRule& rule, const LogbookFlight& f) {
    if (!rule.type.isEmpty() && f.type != rule.type) return false;
    if (!rule.timeOfDay.isEmpty() && f.timeOfDay != rule.timeOfDay) return false;
    switch (rule.condition) {
    case CurrencyCondition::Flight:
        return true;
    case CurrencyCondition::Smu:
        return f.smuDays > 0;
    case CurrencyCondition::Clouds:
        return f.cloudDays > 0;
    case CurrencyCondition::Hood:
        return f.hoodDays > 0;
    case CurrencyCondition::TakeoffMinimum:
        return f.takeoffsMinimum > 0;
    case CurrencyCondition::LandingMinimum:
        return f.landingsMinimum > 0;
    }
    return false;
}

} // namespace

// The first bad row ends the parse, so the caller gets all the rules or none. A file with only the
// header gives an empty list and no error.
Result<std::vector<CurrencyRule>> parseCurrencyRules(const QByteArray& csv, const QString& fileName) {
    const auto records = readCsvBytes(csv, fileName);
    if (!records) return records.error();
    const QStringList header{u"name"_s, u"months"_s, u"type"_s, u"time_of_day"_s, u"condition"_s};
    if (records->isEmpty() || records->first().fields != header)
        return lineError(fileName, records->isEmpty() ? 1 : records->first().line,
                         u"первая строка должна быть заголовком «%1»"_s.arg(header.join(u',')));
    // The accepted types are those of a newly made entry form, so a type added to its list becomes
    // valid in rules too.
    const QStringList types = EntryForm().cboTyp.items;
    std::vector<CurrencyRule> rules;
    for (qsizetype i = 1; i < records->size(); ++i) {
        const CsvRecord& record = records->at(i);
        const QStringList& f = record.fields;
        // This check has to come before the reads of f[0] to f[4], which would run past the end of
        // a short row.
        if (f.size() != header.size())
            return lineError(
                fileName, record.line,
                u"%1 полей вместо %2 (name,months,type,time_of_day,condition)"_s.arg(f.size()).arg(
                    header.size()));
        CurrencyRule rule;
        rule.name = f[0];
        if (rule.name.isEmpty()) return lineError(fileName, record.line, u"не указано название допуска"_s);
        bool ok = false;
        rule.months = f[1].toInt(&ok);
        // toInt clears ok for an empty field or "6.5"; 1 and 120 pass, 0 and 121 are refused.
        if (!ok || rule.months < 1 || rule.months > kMaxMonths)
            return lineError(fileName, record.line,
                             u"срок «%1» — не целое число месяцев от 1 до %2"_s.arg(f[1]).arg(kMaxMonths));
        rule.type = f[2];
        if (!rule.type.isEmpty() && !types.contains(rule.type))
            return lineError(fileName, record.line,
                             u"тип «%1» не из списка (%2) и не пустой"_s.arg(rule.type, types.join(u", "_s)));
        rule.timeOfDay = f[3];
        if (!rule.timeOfDay.isEmpty() && rule.timeOfDay != u"Д"_s && rule.timeOfDay != u"Н"_s)
            return lineError(fileName, record.line,
                             u"время суток «%1» — не «Д», не «Н» и не пусто"_s.arg(rule.timeOfDay));
        const auto known = std::find_if(std::begin(kConditions), std::end(kConditions),
                                        [&](const ConditionName& c) { return f[4] == QStringView(c.key); });
        if (known == std::end(kConditions))
            return lineError(
                fileName, record.line,
                u"условие «%1» — не одно из flight, smu, clouds, hood, takeoff_minimum, landing_minimum"_s
                    .arg(f[4]));
        rule.condition = known->condition;
        rules.push_back(rule);
    }
    return rules;
}

Result<std::vector<CurrencyRule>> readCurrencyRules(const QString& path) {
    // A rule file is a few lines; a bound keeps a wrong file (a device, a pipe, a huge file) from
    // being read at all.
    constexpr qint64 kMaxBytes = 1 << 20;
    auto bytes = readBoundedFile(path, kMaxBytes);
    // Only a failed read gets this prefix; errors from the parser already name the file and mostly
    // the line, and are passed on as they are.
    if (!bytes) return Error{u"Файл допусков не читается: "_s + bytes.error().message, bytes.error().detail};
    return parseCurrencyRules(bytes.value(), QFileInfo(path).fileName());
}

QString currencyStatusKey(CurrencyStatus status) {
    switch (status) {
    case CurrencyStatus::Never:
        return u"never"_s;
    case CurrencyStatus::Expired:
        return u"expired"_s;
    case CurrencyStatus::Expiring:
        return u"expiring"_s;
    case CurrencyStatus::Valid:
        return u"valid"_s;
    }
    return {};
}

QString currencyStatusText(CurrencyStatus status) {
    switch (status) {
    case CurrencyStatus::Never:
        return u"не выполнялся"_s;
    case CurrencyStatus::Expired:
        return u"просрочен"_s;
    case CurrencyStatus::Expiring:
        return u"истекает"_s;
    case CurrencyStatus::Valid:
        return u"действует"_s;
    }
    return {};
}

// The states come back in the order of the rules, one for each. A rule without a matching flight
// keeps the default status Never and has neither date set.
std::vector<CurrencyState> evaluateCurrency(const std::vector<CurrencyRule>& rules,
                                            const std::vector<LogbookFlight>& flights, const QDate& today) {
    std::vector<CurrencyState> states;
    states.reserve(rules.size());
    for (const CurrencyRule& rule : rules) {
        CurrencyState s;
        s.name = rule.name;
        // Keeps the latest matching date whatever the order of the flights. Undated flights and
        // those after today are passed over, and the tests for a date stand first because the
        // comparisons dereference it.
        for (const LogbookFlight& f : flights)
            if (f.date && *f.date <= today && (!s.last || *f.date > *s.last) && matches(rule, f))
                s.last = f.date;
        if (s.last) {
            // QDate::addMonths clamps the day to the end of a shorter month (31.01 + 1 = 28/29.02).
            s.validUntil = s.last->addMonths(rule.months);
            // The expiry day itself still counts as held. A flight on 15 March with 6 months runs
            // to 15 September: 15 August (31 days ahead) is valid, 16 August (30 days) is
            // expiring, as is 15 September, and 16 September is expired.
            if (today > *s.validUntil)
                s.status = CurrencyStatus::Expired;
            else if (today.daysTo(*s.validUntil) <= kExpiringDays)
                s.status = CurrencyStatus::Expiring;
            else
                s.status = CurrencyStatus::Valid;
        }
        states.push_back(s);
    }
    return states;
}

Result<std::vector<CurrencyState>> currencyOfProgramFolder(const QString& programDir, const QDate& today) {
    // The rules come first, so an error in them is returned before the workbook is loaded.
    const auto rules = readCurrencyRules(QDir(programDir).filePath(kCurrencyFileName));
    if (!rules) return rules.error();
    const auto book = xls::loadWorkbook(QDir(programDir).filePath(logbookFileName()));
    if (!book) return book.error();
    const xls::Worksheet* flights = book->sheet(kFlightSheet);
    if (!flights) return Error{u"В аэротетради нет листа «%1»."_s.arg(kFlightSheet), {}};
    return evaluateCurrency(rules.value(), readLogbookFlights(*flights), today);
}

// Empty when no qualification is held. On equal expiry dates the state that comes first in the
// list wins, because the comparison is strict.
std::optional<CurrencyState> nearestExpiry(const std::vector<CurrencyState>& states) {
    std::optional<CurrencyState> nearest;
    for (const CurrencyState& s : states) {
        // This also guards the dereference below: evaluateCurrency sets validUntil for both
        // statuses let through, while Never has none.
        if (s.status != CurrencyStatus::Expiring && s.status != CurrencyStatus::Valid) continue;
        if (!nearest || *s.validUntil < *nearest->validUntil) nearest = s;
    }
    return nearest;
}

} // namespace skyledger
