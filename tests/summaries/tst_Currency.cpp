/*
 * The rules that tell how long a pilot stays current are tested from the inside out. Evaluation
 * runs on flights built in memory, with today passed in, so results don't depend on the clock. The
 * parser gets rule lines as bytes, the reader gets paths in a temporary folder, and the command
 * line runs on a folder holding both rules and logbook. Refusals are checked by a part of the
 * Russian message, so rewording one means changing its row here.
 */
#include "support/CliRunner.h"

#include "summaries/Currency.h"
#include "workbook/biff/XlsSave.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace Qt::StringLiterals;
using namespace skyledger;

namespace {

// Times are fractions of a day, so 1.0 / 24 is one hour. The remaining fields keep their defaults,
// and such a flight meets only the plain Flight condition until a test sets more.
LogbookFlight flight(const QDate& date, const QString& type = u"Л-39"_s, const QString& timeOfDay = u"Д"_s) {
    LogbookFlight f;
    f.date = date;
    f.type = type;
    f.timeOfDay = timeOfDay;
    f.totalDays = 1.0 / 24;
    return f;
}

// An empty type or time of day means that the rule doesn't filter by it.
CurrencyRule rule(int months, CurrencyCondition condition = CurrencyCondition::Flight,
                  const QString& type = {}, const QString& timeOfDay = {}) {
    // The members stand in another order than this function's parameters: type and time of day
    // come before the condition.
    return CurrencyRule{u"r"_s, months, type, timeOfDay, condition};
}

} // namespace

Q_DECLARE_METATYPE(CurrencyStatus)
Q_DECLARE_METATYPE(CurrencyRule)

class TestCurrency : public QObject {
    Q_OBJECT

private slots:
    // valid_until is the last matching flight plus whole calendar months, the day clamped to a
    // shorter month; the status follows today's distance from it.
    void validity_data() {
        QTest::addColumn<QDate>("last");
        QTest::addColumn<int>("months");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("validUntil");
        QTest::addColumn<CurrencyStatus>("status");
        // February has no 31st, so the date becomes the 28th; from 1 February that is 27 days
        // ahead, within the 30 that count as expiring.
        QTest::newRow("31.01 + 1 month, common year")
            << QDate(2026, 1, 31) << 1 << QDate(2026, 2, 1) << QDate(2026, 2, 28) << CurrencyStatus::Expiring;
        QTest::newRow("31.01 + 1 month, leap year")
            << QDate(2028, 1, 31) << 1 << QDate(2028, 2, 1) << QDate(2028, 2, 29) << CurrencyStatus::Expiring;
        // The clamp works for whole years too: 2029 has no 29 February.
        QTest::newRow("29.02 + 12 months")
            << QDate(2028, 2, 29) << 12 << QDate(2028, 3, 1) << QDate(2029, 2, 28) << CurrencyStatus::Valid;
        QTest::newRow("31.08 + 6 months")
            << QDate(2026, 8, 31) << 6 << QDate(2026, 9, 1) << QDate(2027, 2, 28) << CurrencyStatus::Valid;
        // The last day still counts: with 0 days left the rule is expiring, and only the next day
        // makes it expired.
        QTest::newRow("today exactly on valid_until") << QDate(2026, 6, 15) << 6 << QDate(2026, 12, 15)
                                                      << QDate(2026, 12, 15) << CurrencyStatus::Expiring;
        QTest::newRow("the day after valid_until") << QDate(2026, 6, 15) << 6 << QDate(2026, 12, 16)
                                                   << QDate(2026, 12, 15) << CurrencyStatus::Expired;
        // This row and the next pin the edge of the warning period: from 15 November to 15
        // December is 30 days and expiring, one day more is valid.
        QTest::newRow("30 days before valid_until") << QDate(2026, 6, 15) << 6 << QDate(2026, 11, 15)
                                                    << QDate(2026, 12, 15) << CurrencyStatus::Expiring;
        QTest::newRow("31 days before valid_until")
            << QDate(2026, 6, 15) << 6 << QDate(2026, 11, 14) << QDate(2026, 12, 15) << CurrencyStatus::Valid;
    }
    void validity() {
        QFETCH(QDate, last);
        QFETCH(int, months);
        QFETCH(QDate, today);
        QFETCH(QDate, validUntil);
        QFETCH(CurrencyStatus, status);
        const auto states = evaluateCurrency({rule(months)}, {flight(last)}, today);
        QCOMPARE(states.size(), size_t(1));
        QCOMPARE(states[0].last, std::optional<QDate>(last));
        QCOMPARE(states[0].validUntil, std::optional<QDate>(validUntil));
        QCOMPARE(states[0].status, status);
    }

    // The latest matching flight counts wherever it stands; flights after today do not; the
    // type, time of day and condition filters each narrow the match.
    void matching() {
        const QDate today(2026, 12, 16);
        std::vector<LogbookFlight> flights{flight({2026, 11, 2}), flight({2026, 3, 5}, u"МиГ-29"_s),
                                           flight({2026, 12, 20}), flight({2026, 10, 1}, u"Л-39"_s, u"Н"_s)};
        flights[1].smuDays = 0.01;
        // Without the cut at today, this flight of 20 December would win the Smu rule over the one
        // of 5 March.
        flights[2].smuDays = 0.01; // after today: not yet flown
        flights[3].hoodDays = 0.01;
        flights.push_back(flight({2026, 12, 1}, u"Су-25"_s)); // recorded out of order, the latest
        flights.back().landingsMinimum = 1;
        const auto states = evaluateCurrency(
            {rule(6), rule(6, CurrencyCondition::Flight, u"Л-39"_s), rule(6, CurrencyCondition::Smu),
             rule(3, CurrencyCondition::Flight, {}, u"Н"_s), rule(6, CurrencyCondition::Hood),
             rule(6, CurrencyCondition::Clouds), rule(12, CurrencyCondition::LandingMinimum),
             rule(12, CurrencyCondition::TakeoffMinimum)},
            flights, today);
        // In the order of the rules above. The Л-39 rule gives 2 November: the flight of 20
        // December is still to come and the night flight of 1 October is older. Clouds and
        // TakeoffMinimum have no flight at all, so no date.
        const QList<std::optional<QDate>> last{QDate(2026, 12, 1), QDate(2026, 11, 2), QDate(2026, 3, 5),
                                               QDate(2026, 10, 1), QDate(2026, 10, 1), std::nullopt,
                                               QDate(2026, 12, 1), std::nullopt};
        for (qsizetype i = 0; i < last.size(); ++i)
            QCOMPARE(states[size_t(i)].last, last[i]);
        QCOMPARE(states[0].status, CurrencyStatus::Valid);
        QCOMPARE(states[2].status, CurrencyStatus::Expired);  // 05.03 + 6 months = 05.09
        QCOMPARE(states[3].status, CurrencyStatus::Expiring); // 01.10 + 3 months = 01.01, 16 days ahead
        QCOMPARE(states[5].status, CurrencyStatus::Never);
        // The expired Smu rule has an earlier date, 5 September 2026, but is passed over, as are
        // rules without a date. Of those still running, the night rule ends first.
        QCOMPARE(nearestExpiry(states)->validUntil, std::optional<QDate>(QDate(2027, 1, 1)));
    }

    void badRuleLinesAreRefused_data() {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QString>("message");
        const QByteArray header = "name,months,type,time_of_day,condition\n";
        QTest::newRow("no header") << QByteArray("a,6,,,flight\n") << u"Currency.csv, строка 1"_s;
        QTest::newRow("months not a number") << header + "a,six,,,flight\n" << u"строка 2: срок «six»"_s;
        QTest::newRow("months zero") << header + "a,0,,,flight\n" << u"строка 2: срок «0»"_s;
        QTest::newRow("unknown type") << header + "a,6,Як-52,,flight\n" << u"тип «Як-52»"_s;
        QTest::newRow("time of day") << header + "a,6,,Вечер,flight\n" << u"время суток «Вечер»"_s;
        // A good line comes first, which shows that the number reported is that of the bad line.
        QTest::newRow("condition") << header + "a,6,,,smu\nb,6,,,rain\n" << u"строка 3: условие «rain»"_s;
        QTest::newRow("field count") << header + "a,6,,flight\n" << u"строка 2: 4 полей"_s;
        QTest::newRow("no name") << header + ",6,,,flight\n" << u"строка 2: не указано название"_s;
    }
    void badRuleLinesAreRefused() {
        QFETCH(QByteArray, csv);
        QFETCH(QString, message);
        const auto rules = parseCurrencyRules(csv, u"Currency.csv"_s);
        QVERIFY(!rules);
        QVERIFY2(rules.error().message.contains(message), qPrintable(rules.error().message));
    }

    void shippedSampleRulesRead() {
        const auto rules = readCurrencyRules(QStringLiteral(SKYLEDGER_SOURCE_DIR) + u"/data/Currency.csv"_s);
        // error() may be read only when reading failed, hence the condition around the message.
        QVERIFY2(rules, rules ? "" : qPrintable(rules.error().message));
        QVERIFY(rules->size() >= 5);
    }

    // A file that is no rule file is refused before anything is read: a device that never ends, a
    // pipe nobody writes to (which would keep the reader waiting), a sparse file of 2 GB, a folder.
    void whatIsNoRuleFileIsRefusedAtOnce_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
#ifdef Q_OS_UNIX
        QTest::newRow("/dev/zero") << u"zero"_s << u"не обычный файл"_s;
        QTest::newRow("a pipe") << u"fifo"_s << u"не обычный файл"_s;
#endif
        QTest::newRow("2 GB, sparse") << u"sparse"_s << u"слишком велик"_s;
        QTest::newRow("a folder") << u"folder"_s << u"папка"_s;
    }
    void whatIsNoRuleFileIsRefusedAtOnce() {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QTemporaryDir dir;
        // All kinds use the same path, so only what lies there differs and the name can't be the
        // reason for a refusal.
        const QString path = dir.filePath(u"Currency.csv"_s);
        if (kind == u"zero") QVERIFY(QFile::link(u"/dev/zero"_s, path));
#ifdef Q_OS_UNIX
        if (kind == u"fifo") QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#endif
        if (kind == u"sparse") {
            QFile file(path);
            // Resizing sets the length without writing data. The shift is done in qint64 because 2
            // << 30 is 2147483648, one more than a 32-bit int holds.
            QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(qint64(2) << 30));
        }
        if (kind == u"folder") QVERIFY(QDir().mkdir(path));
        const auto rules = readCurrencyRules(path);
        QVERIFY(!rules);
        QVERIFY2(rules.error().message.contains(message), qPrintable(rules.error().message));
    }

    void cliReportsRulesInFileOrder() {
        QTemporaryDir dir;
        QFile csv(dir.filePath(u"Currency.csv"_s));
        QVERIFY(csv.open(QIODevice::WriteOnly));
        csv.write("name,months,type,time_of_day,condition\nНочью,3,,Н,flight\nЛюбой полёт,1,,,flight\n");
        // Closing flushes the buffered text; the command line reads the file by its path.
        csv.close();
        QCOMPARE(test::runCli({u"currency"_s}, dir.path()).status, 1); // no logbook yet
        // Creates the logbook that the call above lacked; it has no flights yet, so both rules
        // below come out without dates.
        QCOMPARE(test::runCli({u"ensure"_s}, dir.path()).status, 0);
        const auto empty = test::runCli({u"--json"_s, u"currency"_s}, dir.path(), QDate(2004, 9, 24));
        QCOMPARE(empty.status, 0);
        const QJsonArray rules = QJsonDocument::fromJson(empty.out.toUtf8()).object()[u"rules"_s].toArray();
        QCOMPARE(rules.size(), 2);
        // Sorted by name, the second rule would come first, so this shows that the file's order is
        // kept.
        QCOMPARE(rules[0][u"name"_s].toString(), u"Ночью"_s);
        QCOMPARE(rules[0][u"status"_s].toString(), u"never"_s);
        // A missing key would be undefined and not null in Qt's JSON, so this also demands that
        // the key is written.
        QVERIFY(rules[0][u"last"_s].isNull());
        QVERIFY(rules[1][u"valid_until"_s].isNull());
        // A wrong option gives 2, apart from the 1 for a missing logbook, so scripts can tell them
        // apart.
        QCOMPARE(test::runCli({u"currency"_s, u"--bad"_s}, dir.path()).status, 2);
    }
};

QTEST_GUILESS_MAIN(TestCurrency)
#include "tst_Currency.moc"
