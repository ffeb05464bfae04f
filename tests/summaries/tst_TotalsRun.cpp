// The summaries run on fixture logbooks, checked on the saved file with xlrd.
#include "base/DateText.h"
#include "base/MainWindowControl.h"
#include "base/Progress.h"
#include "base/SharedState.h"
#include "base/UserDialogs.h"
#include "logbook/LogbookBackups.h"
#include "summaries/TotalsRun.h"
#include "support/IndependentReaders.h"
#include "support/TotalsFixture.h"
#include "workbook/biff/XlsReader.h"
#include "workbook/biff/XlsSave.h"
#include "workbook/edit/CellEditing.h"
#include "workbook/formula/ConditionalFormatting.h"
#include "workbook/formula/PrintArea.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace skyledger;
using skyledger::test::FixtureFlight;
using skyledger::test::LogbookFixture;

namespace {

// A run with scripted answers; records what was said and what the window side was asked to do.
struct Harness {
    // The folder and the recorders below live as long as the harness, so several runs of one test
    // share the same logbook and state, and their messages and shown sheets pile up.
    QTemporaryDir dir;
    SharedState state;
    ScriptedDialogs dialogs;
    RecordingProgress progress;
    RecordingMainWindow mainWindow;
    // Names of the sheets the run asked to show, in order. The list stays empty for a run that
    // ends in printing.
    QStringList shown;
    int printed = 0;
    int hidden = 0;

    // The name under which LogbookFixture saves into a folder, so a test can save its fixture to
    // dir and run on it straight away.
    QString path() const { return dir.filePath(u"Skyledger.xls"_s); }

    TotalsOutcome run(const PeriodChoice& choice, const QDate& today, bool answerPrint = false) {
        // Only the scripted answer is set anew for a run. It replies to the question whether to
        // print, and the default is no.
        dialogs.yesNoAnswers = {answerPrint};
        // The fields are filled by position, so their order has to follow the declaration of
        // TotalsRunEnvironment. The callbacks capture this and count or record, and the printing
        // one reports success without a printer.
        TotalsRunEnvironment env{dir.path(),
                                 today,
                                 state,
                                 dialogs,
                                 progress,
                                 mainWindow,
                                 [] { return true; },
                                 [this] { ++hidden; },
                                 [this](const QString& s) { shown << s; },
                                 [this](const xls::Workbook&, int) {
                                     ++printed;
                                     return Status::success();
                                 },
                                 {}};
        return runTotals(choice, env);
    }

    // Reads the file from disk on each call, so the tests see what the run has saved and not what
    // it held in memory. A logbook that does not load ends the program.
    xls::Workbook load() const {
        auto book = xls::loadWorkbook(path());
        if (!book) qFatal("cannot read the saved logbook");
        return std::move(book).value();
    }

    // Two equal hashes mean that the file is the same byte for byte. A file that cannot be opened
    // gives an empty result, which differs from the hash of any file that was read.
    QByteArray fileHash() const {
        QFile f(path());
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }
};

// For the options that take their period from today's date, so the two typed dates stay empty.
PeriodChoice option(PeriodOption o) {
    return PeriodChoice{o, {}, {}};
}

// One flight of the given length. The aircraft type and the number of flights stay at the
// fixture's own values, so flights made only here are of one type and a test for mixed types has
// to change it.
FixtureFlight flightOn(const QDate& date, int exercise, const QString& dayNight = u"Д"_s, int minutes = 30) {
    FixtureFlight f;
    f.date = date;
    f.exercise = LogbookFixture::exerciseText(exercise);
    f.dayNight = dayNight;
    f.totalMinutes = minutes;
    return f;
}

// The cell of an xlrd sheet dump, or an empty object.
QJsonObject xlrdCell(const QJsonObject& sheet, int row, int col) {
    for (const auto& c : sheet[u"cells"].toArray()) {
        const QJsonObject o = c.toObject();
        if (o[u"row"].toInt() == row && o[u"col"].toInt() == col) return o;
    }
    return {};
}

// A name that is not in the dump gives an empty object, in which every cell lookup then comes back
// empty.
QJsonObject xlrdSheet(const QJsonObject& dump, const QString& name) {
    for (const auto& s : dump[u"sheets"].toArray())
        if (s.toObject()[u"name"].toString() == name) return s.toObject();
    return {};
}

// Non-empty values in rows 7 and below of a sheet dump.
int valuesBelowHeader(const QJsonObject& sheet) {
    // Row 6 counted from zero is the seventh row, where the flights and totals begin. Cells of the
    // type blank have a format but no value and are not counted, so a sheet may keep its
    // formatting and still pass as cleared.
    int n = 0;
    for (const auto& c : sheet[u"cells"].toArray()) {
        const QJsonObject o = c.toObject();
        const QString t = o[u"ctype"].toString();
        if (o[u"row"].toInt() >= 6 && t != u"empty"_s && t != u"blank"_s) ++n;
    }
    return n;
}

} // namespace

class tst_TotalsRun : public QObject {
    Q_OBJECT
private slots:
    void periodStep_data();
    void periodStep();
    void september2004Examples_data();
    void september2004Examples();
    void emptyLogbookAndNoFlightsChangeNothing();
    void freePeriodWithBothEndsAndOutOfOrderFlights();
    void typedDatesAreReadBeforeAnythingChanges();
    void captionsAnywhereAndYearTurns();
    void breakdownCategories();
    void mixedTypesSkipBreakdownSilently();
    void nonNumericSummedCellStopsTheRun();
    void totalsSheetFormatsAndRepeatability();
    void aRunThatChangesNothingWritesNothing();
    void printingSetsPrintArea();
    void yearTotalsMatchAnIndependentSum();
};

// The key is a month as MM.yy or a year as yy. An empty month or yearCaption means that the option
// does not promise that field and the test leaves it alone. The double spaces in the month texts
// are part of what is expected.
void tst_TotalsRun::periodStep_data() {
    QTest::addColumn<int>("opt");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("yearCaption");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("label");
    // The options go into the table as int, the type of their column, and are turned back into
    // PeriodOption by the test.
    const auto cm = int(PeriodOption::CurrentMonth), lm = int(PeriodOption::LastMonth),
               cy = int(PeriodOption::CurrentYear), ly = int(PeriodOption::LastYear);
    QTest::newRow("current month") << cm << QDate(2004, 9, 24) << u"09.04"_s << u"09"_s << QString()
                                   << u"Выборка за Сентябрь  2004 г."_s << u"Всего за Сентябрь  2004 г."_s;
    QTest::newRow("last month, November")
        << lm << QDate(2004, 11, 3) << u"10.04"_s << u"10"_s << QString() << u"Выборка за Октябрь  2004 г."_s
        << u"Всего за Октябрь  2004 г."_s;
    // The month before January lies in the previous year, so 10 January 2005 has to give 12.04 and
    // not 12.05.
    QTest::newRow("last month, January")
        << lm << QDate(2005, 1, 10) << u"12.04"_s << u"12"_s << QString() << u"Выборка за Декабрь  2004 г."_s
        << u"Всего за Декабрь  2004 г."_s;
    QTest::newRow("last month, December 1999")
        << lm << QDate(1999, 12, 1) << u"11.99"_s << u"11"_s << QString() << u"Выборка за Ноябрь  1999 г."_s
        << u"Всего за Ноябрь  1999 г."_s;
    QTest::newRow("current year") << cy << QDate(2004, 9, 24) << u"04"_s << QString() << u"2004 год"_s
                                  << u"Выборка за 2004 год..."_s << u"Всего за 2004 год"_s;
    // The year key keeps its leading zero: 2009 becomes 09.
    QTest::newRow("last year 2010") << ly << QDate(2010, 5, 5) << u"09"_s << QString() << u"2009 год"_s
                                    << u"Выборка за 2009 год..."_s << u"Всего за 2009 год"_s;
    // Going back from 2000 crosses the century, so the key has to be 99 while the captions show
    // the full year 1999.
    QTest::newRow("last year 2000") << ly << QDate(2000, 3, 1) << u"99"_s << QString() << u"1999 год"_s
                                    << u"Выборка за 1999 год..."_s << u"Всего за 1999 год"_s;
}

void tst_TotalsRun::periodStep() {
    QFETCH(int, opt);
    QFETCH(QDate, today);
    SharedState state;
    // A mark no month can equal. A row that expects a month passes only if applyPeriodStep has
    // really written the field.
    state.CaptionMonth = u"xx"_s;
    applyPeriodStep(PeriodChoice{PeriodOption(opt), {}, {}}, today, state);
    QTEST(state.PeriodKey, "key");
    QFETCH(QString, month);
    if (!month.isEmpty()) QCOMPARE(state.CaptionMonth, month);
    QFETCH(QString, yearCaption);
    if (!yearCaption.isEmpty()) QCOMPARE(state.YearCaption, yearCaption);
    // The captions are made from what applyPeriodStep left in the state, so the step has to come
    // first.
    const PeriodCaptions captions = periodCaptions(PeriodOption(opt), state);
    QTEST(captions.selectionStatus, "status");
    QTEST(captions.totalsLabel, "label");

    // A free period keeps the typed texts as they are, 1.9.04 and 24.09.2004 in their different
    // forms, and shows them so in both captions. It gets a state of its own, so nothing from the
    // row's option can fill a field.
    SharedState period;
    applyPeriodStep(PeriodChoice{PeriodOption::FreePeriod, u"1.9.04"_s, u"24.09.2004"_s}, today, period);
    QCOMPARE(period.PeriodKey, u"1.9.04"_s);
    QCOMPARE(period.PeriodEnd, u"24.09.2004"_s);
    QCOMPARE(periodCaptions(PeriodOption::FreePeriod, period).selectionStatus,
             u"Выборка за период с 1.9.04 по  24.09.2004"_s);
    QCOMPARE(periodCaptions(PeriodOption::FreePeriod, period).totalsLabel, u"Всего с 1.9.04 по 24.09.2004"_s);
}

// All three periods contain the one flight of 24 September 2004, so the figures stay the same and
// only the label changes with the option.
void tst_TotalsRun::september2004Examples_data() {
    QTest::addColumn<int>("opt");
    QTest::addColumn<QString>("label");
    QTest::newRow("current month") << int(PeriodOption::CurrentMonth) << u"Всего за Сентябрь  2004 г."_s;
    QTest::newRow("current year") << int(PeriodOption::CurrentYear) << u"Всего за 2004 год"_s;
    QTest::newRow("period on the day") << int(PeriodOption::FreePeriod) << u"Всего с 24.09.04 по 24.09.04"_s;
}

void tst_TotalsRun::september2004Examples() {
    QFETCH(int, opt);
    Harness h;
    LogbookFixture fx;
    FixtureFlight f = flightOn(QDate(2004, 9, 24), 1, u"Д"_s, 65);
    f.hoodMinutes = 20;
    f.approaches = 2;
    f.landings = 1;
    fx.flight(f);
    QVERIFY(fx.save(h.dir.path()));
    // The typed dates are passed for every option, though only the free period uses them. For the
    // month and the year they must have no effect on the label or the sums.
    const auto outcome =
        h.run(PeriodChoice{PeriodOption(opt), u"24.09.04"_s, u"24.09.04"_s}, QDate(2004, 9, 24));
    QCOMPARE(outcome, TotalsOutcome::Shown);
    QCOMPARE(h.shown, QStringList{u"Лист4"_s});
    QVERIFY(h.dialogs.messages().isEmpty());
    QVERIFY(h.progress.statuses.contains(u"Задание выполнено, сэр!"_s));

    // Skipping comes after the checks of the outcome and the messages, so those still run where
    // xlrd is not installed.
    if (!test::xlrdAvailable()) QSKIP("python3-xlrd is not installed");
    QString error;
    const QJsonObject dump = test::xlrdDump(h.path(), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QJsonObject totals = xlrdSheet(dump, u"Лист4"_s);
    QTEST(xlrdCell(totals, 16, 4)[u"value"].toString(), "label");
    QCOMPARE(xlrdCell(totals, 16, 5)[u"value"].toDouble(), 1.0);               // F17 flights
    QCOMPARE(qRound(xlrdCell(totals, 16, 6)[u"value"].toDouble() * 1440), 65); // G17 1:05
    QCOMPARE(qRound(xlrdCell(totals, 16, 7)[u"value"].toDouble() * 1440), 20); // H17
    QCOMPARE(xlrdCell(totals, 16, 16)[u"value"].toDouble(), 2.0);              // Q17
    // Column E holds the labels, and their inner spaces are compared exactly. The flight counts as
    // a control one by day, so it appears in row 7 and again in the day total of row 11.
    QCOMPARE(xlrdCell(totals, 6, 4)[u"value"].toString(), u"          Контрольный        День"_s);
    QCOMPARE(xlrdCell(totals, 10, 4)[u"value"].toString(), u"Итого Л-39     День"_s);
    QCOMPARE(xlrdCell(totals, 15, 4)[u"value"].toString(), QString()); // no night flight: row 16 empty
    // After totals of one type have been built, no values are left on Лист2 and Лист3 from the
    // seventh row down.
    QCOMPARE(valuesBelowHeader(xlrdSheet(dump, u"Лист2"_s)), 0);
    QCOMPARE(valuesBelowHeader(xlrdSheet(dump, u"Лист3"_s)), 0);
}

void tst_TotalsRun::emptyLogbookAndNoFlightsChangeNothing() {
    {
        Harness h;
        LogbookFixture fx;
        QVERIFY(fx.save(h.dir.path()));
        // The hash is taken before the run, so that any write at all, even one that only changes
        // the formatting, would show.
        const QByteArray before = h.fileHash();
        QCOMPARE(h.run(option(PeriodOption::CurrentMonth), QDate(2004, 9, 24)), TotalsOutcome::NoEntries);
        QCOMPARE(h.dialogs.messages().size(), 1);
        QCOMPARE(h.dialogs.messages()[0].text, u"Аэротетрадь не заполнена. Подбивать нечего."_s);
        QCOMPARE(h.dialogs.messages()[0].title, u"Проверка заполнения аэротетради"_s);
        QCOMPARE(h.fileHash(), before);
        QVERIFY(h.mainWindow.visible);
    }
    Harness h;
    LogbookFixture fx;
    fx.flight(flightOn(QDate(2004, 9, 24), 1));
    QVERIFY(fx.save(h.dir.path()));
    // An earlier run's totals stay in the file when a period has no flights.
    QCOMPARE(h.run(option(PeriodOption::CurrentMonth), QDate(2004, 9, 25)), TotalsOutcome::Shown);
    // Taken after the first run, so the file compared below already contains September's totals
    // and these have to survive the run without flights.
    const QByteArray before = h.fileHash();
    // The period ends before it begins. Both dates can be read, so this is not refused but treated
    // as a period in which no flight lies.
    const auto outcome =
        h.run(PeriodChoice{PeriodOption::FreePeriod, u"25.09.04"_s, u"23.09.04"_s}, QDate(2004, 9, 25));
    QCOMPARE(outcome, TotalsOutcome::NoFlights);
    // The messages of both runs are in one list, so the last entry belongs to the run without
    // flights.
    QCOMPARE(h.dialogs.messages().last().text,
             u"Записи за указанный период отсутствуют. Проверьте заполнение подённого налёта."_s);
    QCOMPARE(h.dialogs.messages().last().title, u"Отсутствие подённого налёта"_s);
    QCOMPARE(h.progress.statuses.last(), u"Облом..."_s);
    QCOMPARE(h.fileHash(), before);
}

void tst_TotalsRun::freePeriodWithBothEndsAndOutOfOrderFlights() {
    Harness h;
    LogbookFixture fx;
    fx.flight(flightOn(QDate(2004, 9, 1), 1));
    fx.flight(flightOn(QDate(2004, 9, 10), 3));
    fx.flight(flightOn(QDate(2004, 10, 2), 5));
    // This row stands below one of October, so a selection that stopped at the first date past the
    // end would find 2 flights and not 3.
    fx.flight(flightOn(QDate(2004, 9, 30), 7)); // appended later, after a flight outside the period
    fx.flight(flightOn(QDate(2004, 10, 1), 9));
    QVERIFY(fx.save(h.dir.path()));
    // The first date has a four-digit year and a day without a zero. It has to be read as 1
    // September and still be shown in the label as it was typed.
    QCOMPARE(h.run(PeriodChoice{PeriodOption::FreePeriod, u"1.9.2004"_s, u"30.09.04"_s}, QDate(2004, 11, 1)),
             TotalsOutcome::Shown);
    const xls::Workbook book = h.load();
    QCOMPARE(book.sheet(u"Лист4")->value(16, 5).number, 3.0);
    QCOMPARE(book.sheet(u"Лист4")->value(16, 4).text, u"Всего с 1.9.2004 по 30.09.04"_s);
    // The same flight counts in its month too.
    QCOMPARE(h.run(option(PeriodOption::LastMonth), QDate(2004, 10, 15)), TotalsOutcome::Shown);
    // September seen as last month from 15 October gives the same 3 flights as the free period
    // over its two ends.
    QCOMPARE(h.load().sheet(u"Лист4")->value(16, 5).number, 3.0);
}

void tst_TotalsRun::typedDatesAreReadBeforeAnythingChanges() {
    Harness h;
    LogbookFixture fx;
    fx.flight(flightOn(QDate(2004, 9, 1), 1));
    QVERIFY(fx.save(h.dir.path()));
    const QByteArray before = h.fileHash();
    // A day and month that do not exist together, an empty end and a word: each is refused with a
    // message that shows 24.09.04 as the form expected.
    for (const auto& [from, to] :
         {std::pair{u"32.09.04"_s, u"30.09.04"_s}, std::pair{u"01.09.04"_s, QString()},
          std::pair{u"сентябрь"_s, u"30.09.04"_s}}) {
        QCOMPARE(h.run(PeriodChoice{PeriodOption::FreePeriod, from, to}, QDate(2004, 11, 1)),
                 TotalsOutcome::Refused);
        QVERIFY(h.dialogs.messages().last().text.contains(u"24.09.04"_s));
    }
    // The refusals come before the logbook is touched, so three failed runs leave it as it was.
    QCOMPARE(h.fileHash(), before);
    QVERIFY(h.mainWindow.calls.isEmpty()); // the summaries window stays up to correct the dates
}

void tst_TotalsRun::captionsAnywhereAndYearTurns() {
    Harness h;
    LogbookFixture fx;
    // The last day of one century's captions and the first of the next lie side by side, so a
    // period chosen by comparing two-digit years by size would take 99 to be later than 00.
    fx.flight(flightOn(QDate(1999, 12, 31), 1));
    fx.caption(u"Январь  2000 г."_s);
    fx.caption(u"Январь  2000 г."_s); // two caption blocks in a row
    fx.flight(flightOn(QDate(2000, 1, 1), 3), false);
    fx.flight(flightOn(QDate(2000, 1, 5), 5), false);
    fx.caption(u"Январь  2000 г."_s); // a stray caption between flights of one month
    fx.flight(flightOn(QDate(2000, 1, 9), 7), false);
    QVERIFY(fx.save(h.dir.path()));
    // Seen from January 2000, last year is 1999 and holds a single flight. The three flights of
    // 2000 have to stay out although captions stand before and among them.
    QCOMPARE(h.run(option(PeriodOption::LastYear), QDate(2000, 1, 10)), TotalsOutcome::Shown);
    QCOMPARE(h.load().sheet(u"Лист4")->value(16, 5).number, 1.0);
    QCOMPARE(h.load().sheet(u"Лист4")->value(16, 4).text, u"Всего за 1999 год"_s);
    QCOMPARE(h.run(option(PeriodOption::CurrentYear), QDate(2000, 1, 10)), TotalsOutcome::Shown);
    QCOMPARE(h.load().sheet(u"Лист4")->value(16, 5).number, 3.0);
    // Last month also turns the year back here: December 1999, with the same single flight.
    QCOMPARE(h.run(option(PeriodOption::LastMonth), QDate(2000, 1, 10)), TotalsOutcome::Shown);
    QCOMPARE(h.load().sheet(u"Лист4")->value(16, 4).text, u"Всего за Декабрь  1999 г."_s);
    QCOMPARE(h.load().sheet(u"Лист4")->value(16, 5).number, 1.0);
}

void tst_TotalsRun::breakdownCategories() {
    Harness h;
    LogbookFixture fx;
    // The flights last 10, 20, 40 and so on, doubling each time, so every sum of minutes can come
    // from only one set of flights. A wrong row then tells by its figure which flight was put
    // there: 50 is 10 + 40.
    const QDate d(2004, 9, 1);
    fx.flight(flightOn(d, 1, u"Д"_s, 10));
    fx.flight(flightOn(d, 2, u"Д"_s, 20));
    fx.flight(flightOn(d, 201, u"Д"_s, 40));
    fx.flight(flightOn(d, 101, u"Н"_s, 80));  // night control
    fx.flight(flightOn(d, 94, u"Д"_s, 160));  // training day
    fx.flight(flightOn(d, 101, u"Д"_s, 320)); // a night exercise by day: day total only
    // The exercise is a text for a crew flight, and the seat is З. It has to land in the row of
    // other flights by day, not among the control or training ones.
    FixtureFlight crew = flightOn(d, 0, u"Д"_s, 640);
    crew.exercise = u"В сост. эк. Иванова по упр.5"_s;
    crew.seat = u"З"_s;
    crew.approaches = 3;
    crew.landings = 2.5; // rounds half to even: 2
    crew.minimumLandings = 1;
    fx.flight(crew);
    FixtureFlight instructor = flightOn(d, 0, u"Н"_s, 1280);
    instructor.exercise = u"Инстр. по упр.5 полёт"_s;
    instructor.seat = u"И"_s;
    instructor.takeoffs = 1;
    // Without a number of flights the row counts 0 flights, while its 1280 minutes are summed all
    // the same, as row 13 of the table below expects.
    instructor.flights = std::nullopt;
    fx.flight(instructor);
    QVERIFY(fx.save(h.dir.path()));
    QCOMPARE(h.run(option(PeriodOption::CurrentMonth), QDate(2004, 9, 30)), TotalsOutcome::Shown);

    const xls::Workbook book = h.load();
    const xls::Worksheet& t = *book.sheet(u"Лист4");
    auto minutes = [&](int row) { return qRound(t.value(row, 6).number * 1440); };
    struct Expect {
        int row;
        QString label;
        double flights;
        int minutes;
    };
    // Rows from zero: four day categories in 6 to 9 with their total in 10, then the same for
    // night in 11 to 14 and 15. The day categories add up to 870 minutes, and the night exercise
    // flown by day brings the total to 1190 without appearing in any of them.
    const Expect rows[] = {
        {6, u"          Контрольный        День"_s, 2, 50},
        {7, u"          Тренировочный    День"_s, 2, 180},
        {8, QString(), 0, 0},
        {9, u"          Прочий                   День"_s, 1, 640},
        {10, u"Итого Л-39     День"_s, 6, 1190},
        {11, u"          Контрольный        Ночь"_s, 1, 80},
        {12, QString(), 0, 0},
        {13, u"          Инструкторский   Ночь"_s, 0, 1280},
        {14, QString(), 0, 0},
        {15, u"Итого Л-39     Ночь"_s, 1, 1360},
    };
    for (const Expect& e : rows) {
        QCOMPARE(t.value(e.row, 4).text, e.label);
        // An empty label marks a category without flights. Its row has to be empty in all columns
        // from A to U, so zeros left there would fail.
        if (e.label.isEmpty()) {
            for (int col = 0; col <= 20; ++col)
                QVERIFY(t.value(e.row, col).isEmpty());
            continue;
        }
        QCOMPARE(t.value(e.row, 5).number, e.flights);
        QCOMPARE(minutes(e.row), e.minutes);
        QVERIFY(t.value(e.row, 0).isEmpty());
    }
    QCOMPARE(t.value(9, 16).number, 3.0);  // crew approaches
    QCOMPARE(t.value(9, 17).number, 2.0);  // 2.5 landings taken as 2
    QCOMPARE(t.value(13, 14).number, 1.0); // instructor takeoff at the minimum
    QCOMPARE(t.value(13, 16).number, 0.0); // empty Q counts 0
    QCOMPARE(t.value(16, 5).number, 7.0);
    // 1190 minutes by day and 1360 by night give 2550, which is 42:30 and is displayed so below.
    QCOMPARE(qRound(t.value(16, 6).number * 1440), 2550);
    // The grand total adds only the day and night totals of rows 11 and 16. A sum over the whole
    // column would count the categories a second time.
    QCOMPARE(xls::formulaText(t, 16, 5), u"=SUM(F11,F16)"_s);
    QCOMPARE(xls::formulaText(t, 16, 18), u"=SUM(S11,S16)"_s);
    QCOMPARE(xls::displayText(t, 16, 6), u"42:30"_s);
}

void tst_TotalsRun::mixedTypesSkipBreakdownSilently() {
    Harness h;
    LogbookFixture fx;
    fx.flight(flightOn(QDate(2004, 9, 1), 1));
    FixtureFlight other = flightOn(QDate(2004, 9, 2), 3);
    other.type = u"Су-25"_s;
    fx.flight(other);
    QVERIFY(fx.save(h.dir.path()));
    QCOMPARE(h.run(option(PeriodOption::CurrentMonth), QDate(2004, 9, 30), true), TotalsOutcome::Printed);
    // Two types in one period set this flag. The run still succeeds, but the totals sheet is left
    // empty and the chosen flights stay on Лист2.
    QVERIFY(h.state.MixedAircraftTypes);
    // The question about printing is not among messages(), so the one entry here proves that the
    // mixed types were not reported to the user.
    QCOMPARE(h.dialogs.messages().size(), 1); // only "Включите принтер."
    QCOMPARE(h.dialogs.messages()[0].text, u"Включите принтер."_s);
    const xls::Workbook book = h.load();
    const xls::Worksheet& sel = *book.sheet(u"Лист2");
    QCOMPARE(sel.value(6, 1).text, u"Л-39"_s);
    QCOMPARE(sel.value(8, 1).text, u"Су-25"_s);
    for (int row = 6; row <= 16; ++row)
        for (int col = 0; col <= 20; ++col)
            QVERIFY(book.sheet(u"Лист4")->value(row, col).isEmpty());
    // The last row counts from zero, so the printed area of Лист2 ends at row 17 although the
    // flights end higher up.
    QCOMPARE(xls::printArea(book, book.sheetIndex(u"Лист2"))->lastRow, 16);
    if (test::xlrdAvailable()) {
        // The sheet printed is the one the run left active: Лист2 with the flights.
        QString error;
        const QJsonObject dump = test::xlrdDump(h.path(), &error);
        QVERIFY(xlrdSheet(dump, u"Лист2"_s)[u"window"].toObject()[u"sheet_visible"].toBool());
    }

    // Not printed, the logbook is shown at the sheet the run left active.
    QVERIFY(fx.save(h.dir.path()));
    QCOMPARE(h.run(option(PeriodOption::CurrentMonth), QDate(2004, 9, 30)), TotalsOutcome::Shown);
    // Exactly one entry is right after two runs, because the first was printed and showed no
    // sheet.
    QCOMPARE(h.shown, QStringList{u"Лист2"_s});

    // The next run starts from an empty Лист2: one type in October, no stale September rows.
    LogbookFixture fx2;
    fx2.flight(flightOn(QDate(2004, 10, 1), 1));
    // The file is replaced, but the harness keeps its state, where the earlier runs have set
    // MixedAircraftTypes. The run has to find out anew that there is one type, or row 17 of Лист4
    // would stay empty.
    QVERIFY(fx2.save(h.dir.path()));
    QCOMPARE(h.run(option(PeriodOption::CurrentMonth), QDate(2004, 10, 30)), TotalsOutcome::Shown);
    QCOMPARE(h.load().sheet(u"Лист4")->value(16, 5).number, 1.0);
}

void tst_TotalsRun::nonNumericSummedCellStopsTheRun() {
    Harness h;
    LogbookFixture fx;
    fx.flight(flightOn(QDate(2004, 9, 1), 1));
    fx.flight(flightOn(QDate(2004, 9, 2), 1));
    // Indices count from zero, so row 10 and column 17 are the cell R11 that the message must
    // name.
    fx.flightsSheet().setText(10, 17, u"две"_s); // R11
    QVERIFY(fx.save(h.dir.path()));
    const QByteArray before = h.fileHash();
    // A text in a summed cell is refused, unlike an empty one, which counts 0 as the breakdown
    // test shows.
    QCOMPARE(h.run(option(PeriodOption::CurrentMonth), QDate(2004, 9, 30)), TotalsOutcome::Refused);
    QVERIFY(h.dialogs.messages().last().text.contains(u"R11"_s));
    QVERIFY(h.dialogs.messages().last().text.contains(u"две"_s));
    QCOMPARE(h.fileHash(), before);
}

void tst_TotalsRun::totalsSheetFormatsAndRepeatability() {
    Harness h;
    LogbookFixture fx;
    fx.flight(flightOn(QDate(2004, 9, 1), 1));
    fx.flight(flightOn(QDate(2004, 9, 2), 101, u"Н"_s));
    QVERIFY(fx.save(h.dir.path()));
    QCOMPARE(h.run(option(PeriodOption::CurrentMonth), QDate(2004, 9, 30)), TotalsOutcome::Shown);
    // The second run over the same flights and period has to give the same bytes, so nothing that
    // changes from run to run may get into the file.
    const QByteArray first = h.fileHash();
    QCOMPARE(h.run(option(PeriodOption::CurrentMonth), QDate(2004, 9, 30)), TotalsOutcome::Shown);
    QCOMPARE(h.fileHash(), first);

    const xls::Workbook book = h.load();
    const xls::Worksheet& t = *book.sheet(u"Лист4");
    QCOMPARE(book.sheet(book.activeSheet).name, u"Лист4"_s);
    // Durations have a format whose hours run past 24, as in 42:30 of the breakdown test, and
    // counts are shown as whole numbers.
    QCOMPARE(t.format(6, 6).numberFormat, u"[h]:mm"_s);
    QCOMPARE(t.format(16, 9).numberFormat, u"[h]:mm"_s);
    QCOMPARE(t.format(16, 5).numberFormat, u"0"_s);
    // Twips are twentieths of a point, so 160 is a font of 8 points.
    QCOMPARE(t.format(6, 4).font.heightTwips, quint16(160));
    QCOMPARE(t.conditionalFormats.size(), size_t(3));
    QStringList ranges;
    for (const auto& cf : t.conditionalFormats) {
        QCOMPARE(cf.rules.size(), size_t(1));
        QCOMPARE(cf.rules[0].op, xls::ConditionOperator::Equal);
        // A rule without a font colour reads as 0 here and fails the comparison, so the colour has
        // to be set and not merely left out.
        QCOMPARE(cf.rules[0].fontColor.value_or(0), quint16(9));
        for (const auto& r : cf.ranges)
            ranges << xls::rangeAddress(r);
    }
    // Sorted because the order in which the formats are stored does not matter. Only the ranges
    // do: together they cover the summed columns F to J, O and Q to S.
    ranges.sort();
    QCOMPARE(ranges, (QStringList{u"F7:J17"_s, u"O7:O17"_s, u"Q7:S17"_s}));
    // The grand total row has a formula in every summed column, built from the column's own
    // letters: for F17 it is =SUM(F11,F16).
    for (const char16_t* cell : {u"F17", u"G17", u"H17", u"I17", u"J17", u"O17", u"Q17", u"R17", u"S17"}) {
        const auto at = xls::a1(cell);
        const QString col = xls::columnLetters(at.firstCol);
        QCOMPARE(xls::formulaText(t, at.firstRow, at.firstCol),
                 u"=SUM(%1%2,%1%3)"_s.arg(col).arg(11).arg(16));
    }
    QCOMPARE(t.value(16, 5).number, 2.0);
    // The sheet has no used cell from row 7 down, which is stricter than the check for values
    // below, since that one lets formatted cells pass.
    QVERIFY(book.sheet(u"Лист3")->usedRange().lastRow < 6);

    if (!test::xlrdAvailable()) QSKIP("python3-xlrd is not installed");
    QString error;
    const QJsonObject dump = test::xlrdDump(h.path(), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(xlrdCell(xlrdSheet(dump, u"Лист4"_s), 16, 5)[u"value"].toDouble(), 2.0);
    QCOMPARE(xlrdCell(xlrdSheet(dump, u"Лист4"_s), 16, 6)[u"number_format"].toString(), u"[h]:mm"_s);
    QCOMPARE(valuesBelowHeader(xlrdSheet(dump, u"Лист2"_s)), 0);
    QCOMPARE(valuesBelowHeader(xlrdSheet(dump, u"Лист3"_s)), 0);
}

// The totals of a period run again are in the file already: it is not written, and no copy of it
// is kept. Another period, a totals sheet edited since, or a print area to store are written.
void tst_TotalsRun::aRunThatChangesNothingWritesNothing() {
    Harness h;
    LogbookFixture fx;
    // The flight in August gives last month totals of its own, so the run for another period below
    // has something different to write.
    fx.flight(flightOn(QDate(2004, 8, 30), 1));
    fx.flight(flightOn(QDate(2004, 9, 1), 1));
    fx.flight(flightOn(QDate(2004, 9, 2), 101, u"Н"_s));
    QVERIFY(fx.save(h.dir.path()));
    const QDate today(2004, 9, 30);
    // Time and size are compared beside the hash because a rewrite with the same contents would
    // leave the hash as it is and still change the modification time.
    const auto fileState = [&] {
        const QFileInfo info(h.path());
        return std::make_pair(info.lastModified(), info.size());
    };
    const auto copies = [&] { return listBackups(h.path()).size(); };

    QCOMPARE(h.run(option(PeriodOption::CurrentMonth), today), TotalsOutcome::Shown);
    const auto afterFirst = fileState();
    const QByteArray first = h.fileHash();
    const qsizetype copiesAfterFirst = copies();
    QTest::qWait(20); // a write now would show in the modification time
    QCOMPARE(h.run(option(PeriodOption::CurrentMonth), today), TotalsOutcome::Shown);
    QCOMPARE(fileState(), afterFirst);
    QCOMPARE(copies(), copiesAfterFirst);
    // No temporary file is left beside the logbook either. Its name begins with a dot, hence the
    // flag for hidden files.
    QVERIFY(QDir(h.dir.path()).entryList({u".Skyledger.xls.tmp-*"_s}, QDir::Files | QDir::Hidden).isEmpty());

    QCOMPARE(h.run(option(PeriodOption::LastMonth), today), TotalsOutcome::Shown);
    QVERIFY(h.fileHash() != first);
    // A run that does write keeps one more copy of the logbook, so this counter also shows that
    // the unchanged run above made none.
    QCOMPARE(copies(), copiesAfterFirst + 1);

    // Another program empties a totals cell: the same period run again puts it back.
    QCOMPARE(h.run(option(PeriodOption::CurrentMonth), today), TotalsOutcome::Shown);
    // Going to another period and back gives the first file again to the byte: the contents depend
    // on the flights and the period and not on the runs in between.
    QCOMPARE(h.fileHash(), first);
    {
        // The change is saved directly and not through a run, as another program would do it. It
        // empties F17, the total number of flights, while the flights themselves stay the same.
        xls::Workbook edited = h.load();
        edited.sheet(u"Лист4")->clearContent(16, 5);
        QVERIFY(xls::saveWorkbook(edited, h.path()).ok());
    }
    QVERIFY(h.fileHash() != first);
    QCOMPARE(h.run(option(PeriodOption::CurrentMonth), today), TotalsOutcome::Shown);
    QCOMPARE(h.fileHash(), first);

    // The totals sheet's print area is part of the logbook's page setup, written with the first
    // totals: printing them stores the same area and changes nothing.
    bool found = false;
    // names is a member of the workbook that load() returns, and the loop holds on to it, so the
    // temporary workbook lives until the loop ends. Through a function that returned a reference
    // it would not.
    for (const auto& name : h.load().names)
        found = found || name.builtin == xls::builtin_name::PrintArea;
    QVERIFY(found);
    QCOMPARE(h.run(option(PeriodOption::CurrentMonth), today, true), TotalsOutcome::Printed);
    QCOMPARE(h.fileHash(), first);
}

void tst_TotalsRun::printingSetsPrintArea() {
    Harness h;
    LogbookFixture fx;
    fx.flight(flightOn(QDate(2004, 9, 1), 1));
    QVERIFY(fx.save(h.dir.path()));
    QCOMPARE(h.run(option(PeriodOption::CurrentMonth), QDate(2004, 9, 30), true), TotalsOutcome::Printed);
    QCOMPARE(h.printed, 1);
    // Printing takes the place of showing: no sheet is opened, and the main window is visible
    // again at the end.
    QVERIFY(h.shown.isEmpty());
    QVERIFY(h.mainWindow.visible);
    // Unlike messages(), records also contains the questions. The first entry asks whether to
    // print, and the second is the message shown once the answer was yes.
    const auto messages = h.dialogs.records;
    QCOMPARE(messages[0].title, u"Печать"_s);
    QCOMPARE(messages[0].text, u"Отпечатать итог ?"_s);
    QCOMPARE(messages[1].title, u"Распечатка"_s);
    if (!test::xlrdAvailable()) QSKIP("python3-xlrd is not installed");
    QString error;
    const QJsonObject dump = test::xlrdDump(h.path(), &error);
    bool found = false;
    for (const auto& n : dump[u"names"].toArray()) {
        const QJsonObject o = n.toObject();
        if (o[u"name"].toString() == u"Print_Area"_s) {
            found = true;
            // The print area belongs to one sheet and not to the whole workbook, so its scope has
            // to be the index of Лист4.
            QCOMPARE(o[u"scope"].toInt(), h.load().sheetIndex(u"Лист4"));
            QVERIFY2(o[u"formula_text"].toString().contains(u"$A$1:$U$17"_s),
                     qPrintable(o[u"formula_text"].toString()));
        }
    }
    // Without this check a file with no print area would pass, since the loop above would then
    // compare nothing.
    QVERIFY(found);
}

void tst_TotalsRun::yearTotalsMatchAnIndependentSum() {
    // Several years of random flights; the year's row 17 must equal a plain sum over Лист1.
    Harness h;
    LogbookFixture fx;
    // A fixed seed gives the same flights on every run, so a failure can be repeated.
    QRandomGenerator rng(2004);
    QDate d(2002, 11, 3);
    struct Sum {
        double flights = 0, g = 0, h = 0, i = 0, j = 0, o = 0, q = 0, r = 0, s = 0;
    } expected;
    for (int n = 0; n < 600; ++n) {
        // Each step is 0, 1 or 2 days, so several flights can share a date. With about one day on
        // average, 600 flights starting in November 2002 reach well beyond the end of 2003, and
        // the year has flights of other years on both sides.
        d = d.addDays(rng.bounded(3));
        FixtureFlight f =
            flightOn(d, 1 + rng.bounded(98), rng.bounded(4) ? u"Д"_s : u"Н"_s, 5 + rng.bounded(200));
        // About one flight in four is by night and gets a night exercise from 101 to 190, while
        // the day flights keep theirs from 1 to 98.
        if (f.dayNight == u"Н"_s) f.exercise = LogbookFixture::exerciseText(101 + rng.bounded(90));
        f.hoodMinutes = rng.bounded(30);
        f.smuMinutes = rng.bounded(40);
        f.cloudMinutes = rng.bounded(20);
        f.flights = 1 + rng.bounded(3);
        // About half of the flights leave the count empty, as they do for approaches and landings
        // below, so the sums also prove that empty cells add 0.
        if (rng.bounded(2)) f.takeoffs = rng.bounded(2);
        if (rng.bounded(2)) f.approaches = rng.bounded(4);
        if (rng.bounded(2)) f.landings = rng.bounded(3);
        fx.flight(f);
        // Only 2003 is summed, because the run below asks for last year as seen from February
        // 2004.
        if (d.year() == 2003) {
            expected.flights += *f.flights;
            expected.g += f.totalMinutes, expected.h += f.hoodMinutes, expected.i += f.smuMinutes;
            expected.j += f.cloudMinutes;
            expected.o += f.takeoffs.value_or(0), expected.q += f.approaches.value_or(0);
            expected.r += f.landings.value_or(0);
        }
    }
    QVERIFY(fx.save(h.dir.path()));
    QCOMPARE(h.run(option(PeriodOption::LastYear), QDate(2004, 2, 1)), TotalsOutcome::Shown);

    // Read back from the saved file, by xlrd, summing Лист1 by the flights' own dates.
    if (!test::xlrdAvailable()) QSKIP("python3-xlrd is not installed");
    QString error;
    const QJsonObject dump = test::xlrdDump(h.path(), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QJsonObject flights = xlrdSheet(dump, u"Лист1"_s);
    // Values by row and then by column, holding only the numeric cells. xlrd reports a number with
    // a date or time format as xldate, so both types are needed to catch the dates and durations
    // as well as the counts.
    QMap<int, QMap<int, double>> cells;
    for (const auto& c : flights[u"cells"].toArray()) {
        const QJsonObject o = c.toObject();
        if (o[u"ctype"].toString() == u"number"_s || o[u"ctype"].toString() == u"xldate"_s)
            cells[o[u"row"].toInt()][o[u"col"].toInt()] = o[u"value"].toDouble();
    }
    double fromSheet[21] = {};
    for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
        // Skips the rows above the flights and those without a number in column A, such as the
        // month captions, whose text was not taken into the map.
        if (it.key() < 6 || !it->contains(0)) continue;
        // Day numbers of the workbook count from this date: 37622 is 1 January 2003. The cast
        // drops a fraction of a day.
        const QDate date = QDate(1899, 12, 30).addDays(qint64(it->value(0)));
        if (date.year() != 2003) continue;
        // An empty cell is not in the map, and value() then gives 0 for it.
        for (int col : {5, 6, 7, 8, 9, 14, 16, 17, 18})
            fromSheet[col] += it->value(col);
    }
    // First the sheet itself is checked against the flights generated, so that an error in reading
    // it back cannot pass for an error in the totals.
    QCOMPARE(fromSheet[5], expected.flights);
    const QJsonObject totals = xlrdSheet(dump, u"Лист4"_s);
    for (int col : {5, 14, 16, 17, 18})
        QCOMPARE(xlrdCell(totals, 16, col)[u"value"].toDouble(), fromSheet[col]);
    // Durations are compared in whole minutes, because sums of many fractions of a day can differ
    // in their last digits depending on the order of adding. The counts above need no such
    // rounding.
    for (int col : {6, 7, 8, 9})
        QCOMPARE(qRound(xlrdCell(totals, 16, col)[u"value"].toDouble() * 1440),
                 qRound(fromSheet[col] * 1440));
    // Closes the circle for the total time: the minutes read from the sheet equal those added up
    // while the flights were made.
    QCOMPARE(qRound(fromSheet[6] * 1440), qRound(expected.g));
}

// The window, the dialogs and the printer are replaced by recorders in the harness, so an
// application without a graphical interface is enough.
QTEST_GUILESS_MAIN(tst_TotalsRun)
#include "tst_TotalsRun.moc"
