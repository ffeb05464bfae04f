#pragma once

#include "base/Result.h"
#include "logbook/RecordedFlight.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace skyledger {

// The file of qualification rules in the program folder.
inline const QString kCurrencyFileName = QStringLiteral("Currency.csv");

// What a flight must have had to keep a qualification.
enum class CurrencyCondition { Flight, Smu, Clouds, Hood, TakeoffMinimum, LandingMinimum };

// One qualification: kept for `months` calendar months by a matching flight.
struct CurrencyRule {
    QString name;
    int months = 0;
    QString type;      // an aircraft type, or empty for any
    QString timeOfDay; // "Д", "Н", or empty for either
    CurrencyCondition condition = CurrencyCondition::Flight;
};

// Reads the rules (UTF-8 CSV with the header name,months,type,time_of_day,condition); a bad line
// is refused naming the file and the line.
Result<std::vector<CurrencyRule>> parseCurrencyRules(const QByteArray& csv, const QString& fileName);
Result<std::vector<CurrencyRule>> readCurrencyRules(const QString& path);

enum class CurrencyStatus { Never, Expired, Expiring, Valid };

// The key of a status as the CLI prints it: "never", "expired", "expiring", "valid".
QString currencyStatusKey(CurrencyStatus status);
// The status in words for the pilot: "не выполнялся", "просрочен", "истекает", "действует".
QString currencyStatusText(CurrencyStatus status);

struct CurrencyState {
    QString name;
    std::optional<QDate> last;       // the latest matching flight on or before today
    std::optional<QDate> validUntil; // last + months, the day clamped to the month's end
    CurrencyStatus status = CurrencyStatus::Never;
};

// A rule judged against the flights on `today`: expired after valid_until, expiring when
// valid_until is at most 30 days ahead (inclusive), valid otherwise; never without a match.
// Flights are taken wherever they stand in the sheet.
std::vector<CurrencyState> evaluateCurrency(const std::vector<CurrencyRule>& rules,
                                            const std::vector<RecordedFlight>& flights, const QDate& today);

// The rules of Currency.csv in the program folder judged against the flights of its logbook.
Result<std::vector<CurrencyState>> currencyOfProgramFolder(const QString& programDir, const QDate& today);

// The state that lapses first among those still held (expiring or valid), for the status line.
std::optional<CurrencyState> nearestExpiry(const std::vector<CurrencyState>& states);

} // namespace skyledger
