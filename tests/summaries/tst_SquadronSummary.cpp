// The squadron summary over fixture logbooks: its figures against a sum made here from the flights
// written and against the totals run, a damaged logbook among good ones, the written workbook read
// by xlrd, and the JSON.
#include "base/Progress.h"
#include "base/SharedState.h"
#include "summaries/SquadronSummary.h"
#include "summaries/TotalsRun.h"
#include "support/CliRunner.h"
#include "support/IndependentReaders.h"
#include "support/TotalsFixture.h"
#include "workbook/biff/XlsReader.h"
#include "workbook/biff/XlsSave.h"
#include "workbook/edit/CellEditing.h"
#include "workbook/model/Workbook.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace skyledger;
using skyledger::test::FixtureFlight;
using skyledger::test::LogbookFixture;

namespace {

// Stands in for the clock wherever a date of "today" is asked for, so the results do not depend on
// the day the tests are run.
const QDate kToday(2004, 9, 24);

// Durations are whole minutes. Every flight gets 1 takeoff, 2 approaches and 1 landing, so with
// approaches at twice the landings a swap of those two columns shows up in the sums. The number of
// flights is left at the fixture's own value, which the callers change where a row stands for more
// than one.
FixtureFlight flight(const QDate& date, const QString& type, const QString& dayNight, int exercise, int total,
                     int hood = 0, int smu = 0, int clouds = 0) {
    FixtureFlight f;
    f.date = date;
    f.type = type;
    f.dayNight = dayNight;
    f.exercise = LogbookFixture::exerciseText(exercise);
    f.totalMinutes = total;
    f.hoodMinutes = hood;
    f.smuMinutes = smu;
    f.cloudMinutes = clouds;
    f.takeoffs = 1;
    f.approaches = 2;
    f.landings = 1;
    // Only flights with smu minutes land at the minimum, which keeps this sum apart from that of
    // the plain landings: 1 against 3 for the September flights of petrovFlights().
    f.minimumLandings = smu > 0 ? 1 : 0;
    return f;
}

// One type, day and night, flights on both ends of September 2004 and just outside it.
std::vector<FixtureFlight> petrovFlights() {
    // The first and last rows lie one day outside September on either side, so a bound that is off
    // by a day changes the sums. Within the month three flights remain: 45 + 70 + 35 = 150 minutes
    // in total, 80 of them by day and 70 by night.
    std::vector<FixtureFlight> f = {
        flight(QDate(2004, 8, 31), u"Л-39"_s, u"Д"_s, 1, 50, 10, 20, 5),
        flight(QDate(2004, 9, 1), u"Л-39"_s, u"Д"_s, 1, 45, 0, 30, 10),
        flight(QDate(2004, 9, 15), u"Л-39"_s, u"Н"_s, 101, 70, 20, 0, 0),
        flight(QDate(2004, 9, 30), u"Л-39"_s, u"Д"_s, 94, 35, 35, 0, 0),
        flight(QDate(2004, 10, 1), u"Л-39"_s, u"Н"_s, 102, 40, 0, 40, 40),
    };
    // Index 3 is the flight of 30 September. Its exercise becomes a text without a plain exercise
    // number, yet it must still count in the day figures, since those follow dayNight and not the
    // exercise.
    f[3].seat = u"И"_s;
    f[3].exercise = u"Инстр. по упр.5"_s;
    return f;
}

// Two types, a crew flight, a night exercise flown by day, and more than a day of hours.
std::vector<FixtureFlight> sidorovFlights() {
    // The total is 1505 + 55 + 62 + 30 = 1652 minutes, or 27:32. It passes 24 hours on purpose: a
    // duration shown as a time of day would drop to 3:32 and be caught.
    std::vector<FixtureFlight> f = {
        flight(QDate(2004, 9, 2), u"Л-39"_s, u"Д"_s, 3, 1505, 100, 600, 300),
        flight(QDate(2004, 9, 3), u"Су-25"_s, u"Н"_s, 103, 55, 0, 55, 20),
        flight(QDate(2004, 9, 3), u"Су-25"_s, u"Д"_s, 101, 62, 12, 0, 0),
        flight(QDate(2004, 9, 29), u"Л-39"_s, u"Н"_s, 2, 30),
    };
    f[1].exercise = u"В сост. эк. перелёт"_s;
    // One row that counts as two flights: the month has 5 flights in 4 rows, 3 by day and 2 by
    // night, so counting rows in place of summing the column gives a wrong figure.
    f[2].flights = 2;
    return f;
}

// Durations are kept as whole minutes so that their sums are exact. The workbook's fractions of a
// day are rounded to minutes before they are compared with these.
struct Expected {
    double flights = 0;
    int total = 0, hood = 0, smu = 0, clouds = 0; // minutes
    double takeoffs = 0, approaches = 0, landings = 0, landingsMinimum = 0;
    double dayFlights = 0, nightFlights = 0;
    int dayTotal = 0, nightTotal = 0;
};

// The period's sums made straight from the flights written, without the program's selection.
Expected expectedSums(const std::vector<FixtureFlight>& flights, const QDate& from, const QDate& to) {
    Expected e;
    for (const FixtureFlight& f : flights) {
        // Both ends of the period belong to it, so a flight on the first or the last day is
        // summed.
        if (f.date < from || f.date > to) continue;
        // An empty optional count adds nothing, while the minutes of the same flight are still
        // summed.
        const double n = f.flights.value_or(0);
        e.flights += n;
        e.total += f.totalMinutes;
        e.hood += f.hoodMinutes;
        e.smu += f.smuMinutes;
        e.clouds += f.cloudMinutes;
        e.takeoffs += f.takeoffs.value_or(0);
        e.approaches += f.approaches.value_or(0);
        e.landings += f.landings.value_or(0);
        e.landingsMinimum += f.minimumLandings.value_or(0);
        // Only the text Д counts as day and everything else goes to night, so the two halves add
        // up to the totals above by construction.
        if (f.dayNight == u"Д"_s) {
            e.dayFlights += n;
            e.dayTotal += f.totalMinutes;
        } else {
            e.nightFlights += n;
            e.nightTotal += f.totalMinutes;
        }
    }
    return e;
}

// Workbook durations are fractions of a day: 45 minutes are stored as 0.03125, and times 1440 that
// is 45 again. Rounding removes the small error that sums of such fractions gather.
int minutesOf(double days) {
    return qRound(days * 1440);
}

// The hours are not wrapped at 24 and the minutes are padded to two digits: 1652 gives 27:32 and
// 65 gives 1:05. These are the texts the JSON is compared with.
QString hm(int minutes) {
    return u"%1:%2"_s.arg(minutes / 60).arg(minutes % 60, 2, 10, QChar(u'0'));
}

// Builds a new workbook on each call, so a test can save one copy and let the totals run change
// another. The book is moved out because the fixture ends with this function.
xls::Workbook logbookOf(const std::vector<FixtureFlight>& flights) {
    LogbookFixture fixture;
    for (const FixtureFlight& f : flights)
        fixture.flight(f);
    return std::move(fixture.book());
}

// The squadron folder of the tests: two good logbooks (one as a pilot's own Skyledger.xls in a
// folder named after him), a file that is no workbook and a workbook without the flight sheet.
struct Squadron {
    // Owns the folder that holds the paths below and deletes it with its contents when the object
    // goes. A test has to keep the Squadron alive as long as it uses those paths.
    QTemporaryDir dir;
    QString petrov, sidorov, garbage, noFlightSheet;

    // A fixture that cannot be written ends the whole program through qFatal, because a failed
    // check in a constructor would only return from it and let the test go on with half a folder.
    Squadron() {
        petrov = dir.filePath(u"Петров П.П.xls"_s);
        // The subfolder must exist before the workbook is saved into it. The file inside has the
        // general name Skyledger.xls, so the pilot's name can only come from the folder.
        QDir(dir.path()).mkdir(u"Сидоров"_s);
        sidorov = dir.filePath(u"Сидоров/Skyledger.xls"_s);
        garbage = dir.filePath(u"Кузнецов.xls"_s);
        noFlightSheet = dir.filePath(u"Орлов.xls"_s);
        if (!xls::saveWorkbook(logbookOf(petrovFlights()), petrov)) qFatal("cannot write a fixture");
        if (!xls::saveWorkbook(logbookOf(sidorovFlights()), sidorov)) qFatal("cannot write a fixture");
        QFile text(garbage);
        if (!text.open(QIODevice::WriteOnly) || text.write("not a workbook\n") < 0) qFatal("cannot write");
        text.close();
        // A workbook that reads well but has only the sheet Данные. It has to fail for a different
        // reason than the text file above, with a message that names the sheet Лист1.
        xls::Workbook other;
        other.addSheet(u"Данные"_s);
        if (!xls::saveWorkbook(other, noFlightSheet)) qFatal("cannot write a fixture");
    }
};

// The dates are given as typed text with two-digit years. The same texts come back unchanged in
// the label of the totals row, Всего с 01.09.04 по 30.09.04.
PeriodChoice september() {
    return PeriodChoice{PeriodOption::FreePeriod, u"01.09.04"_s, u"30.09.04"_s};
}

// Checks the sums of day and night together and then the two halves, so a flight put in the wrong
// half is found even when the overall figures agree. A failed QCOMPARE returns only from this
// helper, and the calling test goes on unless it asks for the failure itself.
void compareFigures(const PilotTotals& pilot, const Expected& e) {
    const CategorySums all = pilot.all();
    QCOMPARE(all.flights, e.flights);
    QCOMPARE(minutesOf(all.total), e.total);
    QCOMPARE(minutesOf(all.hood), e.hood);
    QCOMPARE(minutesOf(all.smu), e.smu);
    QCOMPARE(minutesOf(all.clouds), e.clouds);
    // The takeoffs written by the fixture land in the column of takeoffs at the minimum, which is
    // why the two differently named fields are compared.
    QCOMPARE(all.takeoffsMinimum, e.takeoffs);
    QCOMPARE(all.approaches, e.approaches);
    QCOMPARE(all.landings, e.landings);
    QCOMPARE(all.landingsMinimum, e.landingsMinimum);
    QCOMPARE(pilot.day.flights, e.dayFlights);
    QCOMPARE(pilot.night.flights, e.nightFlights);
    QCOMPARE(minutesOf(pilot.day.total), e.dayTotal);
    QCOMPARE(minutesOf(pilot.night.total), e.nightTotal);
}

// Row and column count from zero. A cell that is not in the dump gives an empty object, whose
// value then reads as an empty text or as 0.
QJsonObject xlrdCell(const QJsonObject& sheet, int row, int col) {
    for (const auto& c : sheet[u"cells"].toArray()) {
        const QJsonObject o = c.toObject();
        if (o[u"row"].toInt() == row && o[u"col"].toInt() == col) return o;
    }
    return {};
}

} // namespace

// Qt Test runs the private slots one by one, and a slot ending in _data feeds rows to the slot of
// the same name. Each test builds its own temporary folder, so none relies on what another has
// left behind.
class tst_SquadronSummary : public QObject {
    Q_OBJECT
private slots:
    void figuresMatchAnIndependentSumAndTheTotalsRun();
    void damagedLogbooksAreListedAndTheOthersSummed();
    void aLogbookGivenByTwoNamesIsSummedOnce();
    void writtenWorkbookReadByXlrd();
    void folderAndTheOtherPeriods();
    void badArguments_data();
    void badArguments();
};

void tst_SquadronSummary::figuresMatchAnIndependentSumAndTheTotalsRun() {
    Squadron squadron;
    const auto summary = summariseSquadron({squadron.petrov, squadron.sidorov}, september(), kToday);
    QVERIFY(summary);
    QVERIFY(summary->failed.empty());
    QCOMPARE(summary->pilots.size(), std::size_t(2));
    // Only the last suffix is cut from the file name, so the dot between the initials stays:
    // Петров П.П.xls gives Петров П.П.
    QCOMPARE(summary->pilots[0].pilot, u"Петров П.П"_s);
    QCOMPARE(summary->pilots[1].pilot, u"Сидоров"_s);
    QCOMPARE(summary->totalsLabel, u"Всего с 01.09.04 по 30.09.04"_s);
    const QDate from(2004, 9, 1), to(2004, 9, 30);
    compareFigures(summary->pilots[0], expectedSums(petrovFlights(), from, to));
    compareFigures(summary->pilots[1], expectedSums(sidorovFlights(), from, to));
    // A failure inside compareFigures does not leave this function, so the test is ended here
    // before it compares the same figures with the totals run.
    if (QTest::currentTestFailed()) return;

    // The one-type logbook: the same figures as the totals run's day, night and total rows on Лист4.
    xls::Workbook book = logbookOf(petrovFlights());
    SharedState state;
    RecordingProgress progress;
    const auto built = buildPeriodTotals(book, september(), FreePeriod{from, to}, kToday, state, progress);
    QVERIFY(built);
    QCOMPARE(built.value(), PeriodTotals::Built);
    const xls::Worksheet& totals = *book.sheet(u"Лист4");
    const PilotTotals& petrov = summary->pilots[0];
    const CategorySums all = petrov.all();
    // Rows count from zero: 10, 15 and 16 are the sheet's rows 11, 16 and 17. The sums are held by
    // reference, so summary and the local all have to outlive the loop.
    const struct {
        int row;
        const CategorySums& sums;
    } rows[] = {{10, petrov.day}, {15, petrov.night}, {16, all}};
    for (const auto& [row, sums] : rows) {
        const double values[] = {sums.flights,    sums.total,    sums.hood,
                                 sums.smu,        sums.clouds,   sums.takeoffsMinimum,
                                 sums.approaches, sums.landings, sums.landingsMinimum};
        // Runs parallel to values, entry by entry: columns F to J, then O, then Q to S. Column P
        // is passed over, so a figure added to one array needs its column at the same place in the
        // other.
        const int cols[] = {5, 6, 7, 8, 9, 14, 16, 17, 18};
        for (int i = 0; i < 9; ++i)
            QCOMPARE(totals.value(row, cols[i]).number, values[i]);
    }
}

// A link to a pilot's logbook and a second spelling of its path are the same file: summed once,
// under the name it came by first, and listed as such.
void tst_SquadronSummary::aLogbookGivenByTwoNamesIsSummedOnce() {
    Squadron squadron;
#ifdef Q_OS_WIN
    // A symbolic link needs a privilege on Windows (and Wine makes none): the second name is a path
    // that goes round by another folder.
    const QString link = squadron.dir.path() + u"/./Петров П.П.xls"_s;
#else
    const QString link = squadron.dir.filePath(u"Петров (ссылка).xls"_s);
    QVERIFY(QFile::link(squadron.petrov, link));
#endif
    // A path that leaves the folder Сидоров again through "..". As a text it differs from the
    // first path, so only a comparison of the files behind the names can find them equal.
    const QString again = squadron.dir.path() + u"/Сидоров/../Петров П.П.xls"_s;
    const auto summary =
        summariseSquadron({squadron.petrov, link, squadron.sidorov, again}, september(), kToday);
    QVERIFY(summary);
    QVERIFY(summary->failed.empty());
    QCOMPARE(summary->pilots.size(), std::size_t(2));
    QCOMPARE(summary->pilots[0].pilot, u"Петров П.П"_s);
    QCOMPARE(summary->pilots[1].pilot, u"Сидоров"_s);
    // Repeated names are listed in the order given, with the path as the caller wrote it, and
    // sameAs points to the name that was summed. The sidorov logbook between them is not affected.
    QCOMPARE(summary->duplicates.size(), std::size_t(2));
    QCOMPARE(summary->duplicates[0].file, link);
    QCOMPARE(summary->duplicates[0].sameAs, squadron.petrov);
    QCOMPARE(summary->duplicates[1].file, again);
    // The logbook came in under three names, so summing every name would give 9 flights here and
    // not 3.
    compareFigures(summary->pilots[0], expectedSums(petrovFlights(), QDate(2004, 9, 1), QDate(2004, 9, 30)));

    const QString out = squadron.dir.filePath(u"Сводка.out"_s);
    const auto run = test::runCli({u"squadron"_s, u"--period"_s, u"range"_s, u"--from"_s, u"01.09.04"_s,
                                   u"--to"_s, u"30.09.04"_s, u"--out"_s, out, squadron.petrov, link},
                                  squadron.dir.path(), kToday);
    // A repeated name is no failure: the command exits with 0 and mentions the repeat on standard
    // output. A logbook that cannot be read gives 1, as the test of the damaged logbooks shows.
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QVERIFY2(run.out.contains(u"тот же файл, что и"_s), qPrintable(run.out));
}

void tst_SquadronSummary::damagedLogbooksAreListedAndTheOthersSummed() {
    Squadron squadron;
    const QString out = squadron.dir.filePath(u"Сводка.xls"_s);
    // Reads the four logbooks in a fixed order so that two snapshots can be compared as lists. A
    // file that does not open gives an empty entry, which differs from the contents taken before
    // if it had any.
    const auto contents = [&] {
        QList<QByteArray> all;
        for (const QString& path :
             {squadron.petrov, squadron.sidorov, squadron.garbage, squadron.noFlightSheet}) {
            QFile f(path);
            all << (f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
        }
        return all;
    };
    const QList<QByteArray> before = contents();
    // The two bad files stand second and fourth, so the run has to carry on past a failure to
    // reach the sidorov logbook.
    const auto run = test::runCli({u"--json"_s, u"squadron"_s, u"--period"_s, u"range"_s, u"--from"_s,
                                   u"01.09.04"_s, u"--to"_s, u"30.09.04"_s, u"--out"_s, out, squadron.petrov,
                                   squadron.garbage, squadron.sidorov, squadron.noFlightSheet},
                                  squadron.dir.path(), kToday);
    // Status 1 means that some logbooks failed while the others were summed. It is distinct from
    // 2, which the bad arguments give and where nothing is written.
    QCOMPARE(run.status, 1);
    const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
    const QJsonArray failed = json[u"failed"].toArray();
    QCOMPARE(failed.size(), 2);
    // The JSON gives paths with the separators of the platform, so the expected path is converted
    // in the same way.
    QCOMPARE(failed[0][u"file"].toString(), QDir::toNativeSeparators(squadron.garbage));
    QVERIFY2(!failed[0][u"message"].toString().isEmpty(), qPrintable(run.err));
    QCOMPARE(failed[1][u"file"].toString(), QDir::toNativeSeparators(squadron.noFlightSheet));
    QCOMPARE(failed[1][u"message"].toString(), u"В аэротетради нет листа «Лист1»."_s);
    QVERIFY(run.err.contains(failed[0][u"message"].toString()));

    // The good ones are summed, in the order given, with the keys and forms the scripts read.
    const QJsonArray pilots = json[u"pilots"].toArray();
    QCOMPARE(pilots.size(), 2);
    const QJsonObject sidorov = pilots[1].toObject();
    const Expected e = expectedSums(sidorovFlights(), QDate(2004, 9, 1), QDate(2004, 9, 30));
    // The whole object is compared, so an extra, renamed or dropped key fails as surely as a wrong
    // figure. Counts are JSON numbers and durations are h:mm texts, with total and day_total both
    // beyond 24 hours.
    const QJsonObject expected{{u"pilot"_s, u"Сидоров"_s},
                               {u"flights"_s, e.flights},
                               {u"total"_s, hm(e.total)},
                               {u"hood"_s, hm(e.hood)},
                               {u"smu"_s, hm(e.smu)},
                               {u"clouds"_s, hm(e.clouds)},
                               {u"takeoffs_minimum"_s, e.takeoffs},
                               {u"approaches"_s, e.approaches},
                               {u"landings"_s, e.landings},
                               {u"landings_minimum"_s, e.landingsMinimum},
                               {u"day_flights"_s, e.dayFlights},
                               {u"day_total"_s, hm(e.dayTotal)},
                               {u"night_flights"_s, e.nightFlights},
                               {u"night_total"_s, hm(e.nightTotal)}};
    QCOMPARE(sidorov, expected);
    QCOMPARE(sidorov[u"total"].toString(), u"27:32"_s); // hours beyond a day are not wrapped
    // The summary is written although two logbooks failed and the command exited with 1.
    QVERIFY(QFile::exists(out));
    // The logbooks are only read: no byte changed, no backup or lock left beside them.
    QCOMPARE(contents(), before);
    // The five entries are three .xls logbooks, the folder Сидоров and the new summary. Hidden
    // files are counted too, so a lock or temporary file with a leading dot would make six.
    QCOMPARE(
        QDir(squadron.dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
        5);
}

void tst_SquadronSummary::writtenWorkbookReadByXlrd() {
    if (!test::xlrdAvailable()) QSKIP("python3-xlrd is not installed");
    Squadron squadron;
    const QString out = squadron.dir.filePath(u"Сводка.xls"_s);
    const auto run =
        test::runCli({u"squadron"_s, u"--period"_s, u"range"_s, u"--from"_s, u"01.09.04"_s, u"--to"_s,
                      u"30.09.04"_s, u"--out"_s, out, squadron.petrov, squadron.sidorov},
                     squadron.dir.path(), kToday);
    QCOMPARE(run.status, 0);
    // The line break before the label ties it to the start of a line of the printed table.
    QVERIFY2(run.out.contains(u"\nВсего с 01.09.04 по 30.09.04 | "_s),
             qPrintable(run.out)); // the squadron's line
    QString error;
    const QJsonObject dump = test::xlrdDump(out, &error);
    QVERIFY2(!dump.isEmpty(), qPrintable(error));
    const QJsonObject sheet = dump[u"sheets"].toArray()[0].toObject();
    // One row of captions, two pilots and the totals row make 4. The pilot's name and 13 figures
    // make 14 columns.
    QCOMPARE(sheet[u"nrows"].toInt(), 4);
    QCOMPARE(sheet[u"ncols"].toInt(), 14);

    const QDate from(2004, 9, 1), to(2004, 9, 30);
    const Expected p = expectedSums(petrovFlights(), from, to), s = expectedSums(sidorovFlights(), from, to);
    // One entry per figure column, counted from zero with column 0 left to the names. The duration
    // flag decides both how the expected number is converted and which number format the cell must
    // have.
    const struct {
        int col;
        QString caption;
        bool duration;
        double petrov, sidorov;
    } columns[] = {
        {1, u"Количество полётов"_s, false, p.flights, s.flights},
        {2, u"Налёт общий"_s, true, double(p.total), double(s.total)},
        {3, u"в закрытой кабине"_s, true, double(p.hood), double(s.hood)},
        {4, u"в СМУ"_s, true, double(p.smu), double(s.smu)},
        {5, u"в облаках"_s, true, double(p.clouds), double(s.clouds)},
        {6, u"Взлётов при взлётном минимуме"_s, false, p.takeoffs, s.takeoffs},
        {7, u"Заходов"_s, false, p.approaches, s.approaches},
        {8, u"Посадок"_s, false, p.landings, s.landings},
        {9, u"Посадок при минимуме погоды"_s, false, p.landingsMinimum, s.landingsMinimum},
        {10, u"Полётов днём"_s, false, p.dayFlights, s.dayFlights},
        {11, u"Налёт днём"_s, true, double(p.dayTotal), double(s.dayTotal)},
        {12, u"Полётов ночью"_s, false, p.nightFlights, s.nightFlights},
        {13, u"Налёт ночью"_s, true, double(p.nightTotal), double(s.nightTotal)},
    };
    QCOMPARE(xlrdCell(sheet, 0, 0)[u"value"].toString(), u"Лётчик"_s);
    QCOMPARE(xlrdCell(sheet, 1, 0)[u"value"].toString(), u"Петров П.П"_s);
    QCOMPARE(xlrdCell(sheet, 2, 0)[u"value"].toString(), u"Сидоров"_s);
    QCOMPARE(xlrdCell(sheet, 3, 0)[u"value"].toString(), u"Всего с 01.09.04 по 30.09.04"_s);
    // Converts an expected figure to the form kept in a cell: minutes become a fraction of a day,
    // so 720 is 0.5, while counts stay as they are.
    const auto stored = [](double v, bool duration) { return duration ? v / 1440.0 : v; };
    for (const auto& c : columns) {
        QCOMPARE(xlrdCell(sheet, 0, c.col)[u"value"].toString(), c.caption);
        for (int row = 1; row <= 3; ++row) {
            const QJsonObject cell = xlrdCell(sheet, row, c.col);
            // Row 3 is the sum of the two pilots: for the total time 150 + 1652 = 1802 minutes.
            // xlrd reads the stored result of a formula and does not calculate it, so the writer
            // must save the value beside the formula.
            const double want = row == 1 ? c.petrov : row == 2 ? c.sidorov : c.petrov + c.sidorov;
            QVERIFY2(qAbs(cell[u"value"].toDouble() - stored(want, c.duration)) < 1e-9,
                     qPrintable(u"row %1 col %2"_s.arg(row).arg(c.col)));
            // The brackets let the hours run past 24. With a plain h:mm the 27:32 of the second
            // pilot would be displayed as 3:32.
            QCOMPARE(cell[u"number_format"].toString(), c.duration ? u"[h]:mm"_s : u"0"_s);
        }
    }
    const QJsonObject panes = sheet[u"panes"].toObject();
    QVERIFY(panes[u"panes_are_frozen"].toBool());
    // One row and one column are frozen, which keeps the captions and the pilots' names in view
    // while scrolling.
    QCOMPARE(panes[u"horz_split_pos"].toInt(), 1);
    QCOMPARE(panes[u"vert_split_pos"].toInt(), 1);
    // Each column at least as wide as its longest value (1/256 of a character).
    const auto book = xls::loadWorkbook(out);
    QVERIFY(book);
    QCOMPARE(sheet[u"columns"].toArray().size(), 14);
    for (const auto& col : sheet[u"columns"].toArray()) {
        const int c = col.toObject()[u"col"].toInt();
        for (int row = 1; row <= 3; ++row) {
            // The width is measured on the text as displayed and not on the stored fraction: 27:32
            // has 5 characters and needs a width of at least 5 * 256 = 1280.
            const int chars = static_cast<int>(xls::displayText(book->sheet(0), row, c).size());
            QVERIFY2(col.toObject()[u"width"].toInt() >= chars * 256, qPrintable(u"column %1"_s.arg(c)));
        }
    }

    // The last row holds formulas, not values.
    QCOMPARE(xls::formulaText(book->sheet(0), 3, 1), u"=SUM(B2:B3)"_s);
    QCOMPARE(xls::formulaText(book->sheet(0), 3, 13), u"=SUM(N2:N3)"_s);
}

void tst_SquadronSummary::folderAndTheOtherPeriods() {
    QTemporaryDir dir;
    QVERIFY(xls::saveWorkbook(logbookOf(petrovFlights()), dir.filePath(u"Петров.xls"_s)));
    QVERIFY(xls::saveWorkbook(logbookOf(sidorovFlights()), dir.filePath(u"Сидоров.XLS"_s)));
    // A pilot's program folder inside: its logbook counts under the folder's name.
    QVERIFY(QDir(dir.path()).mkdir(u"Орлов"_s));
    // The same flights as the first logbook but in a file of its own. It has to count as a third
    // pilot, since two logbooks are one only when they are the same file, not when their contents
    // agree.
    QVERIFY(xls::saveWorkbook(logbookOf(petrovFlights()), dir.filePath(u"Орлов/Skyledger.xls"_s)));
    QFile other(dir.filePath(u"notes.txt"_s));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();
    // The summary written into the folder itself is not taken for a logbook the next run (pass 2).
    const QString out = dir.filePath(u"Сводка.xls"_s);
    // The flights on either side of September tell the periods apart: October holds one flight of
    // the first pilot and none of the second. A period without flights still lists the pilots with
    // 0 and succeeds, as the last case shows for 2003.
    const struct {
        QString period;
        QDate today;
        QList<double> flights; // Петров, Сидоров (Орлов flew as Петров)
    } cases[] = {
        {u"current-month"_s, QDate(2004, 9, 24), {3, 5}}, {u"last-month"_s, QDate(2004, 10, 5), {3, 5}},
        {u"current-month"_s, QDate(2004, 10, 5), {1, 0}}, {u"current-year"_s, QDate(2004, 12, 31), {5, 5}},
        {u"last-year"_s, QDate(2005, 1, 1), {5, 5}},      {u"last-year"_s, QDate(2004, 1, 1), {0, 0}},
    };
    for (const auto& c : cases) {
        for (int pass = 0; pass < 2; ++pass) {
            const auto run = test::runCli(
                {u"--json"_s, u"squadron"_s, u"--period"_s, c.period, u"--out"_s, out, dir.path()},
                dir.path(), c.today);
            QVERIFY2(run.status == 0, qPrintable(run.err));
            // The pilots are expected with the two workbooks of the folder itself first and the
            // one from the subfolder last, and their number stays 3 once the summary lies among
            // them.
            const QJsonArray pilots = QJsonDocument::fromJson(run.out.toUtf8()).object()[u"pilots"].toArray();
            QCOMPARE(pilots.size(), 3);
            QCOMPARE(pilots[0][u"pilot"].toString(), u"Петров"_s);
            QCOMPARE(pilots[1][u"pilot"].toString(), u"Сидоров"_s);
            QCOMPARE(pilots[2][u"pilot"].toString(), u"Орлов"_s);
            for (int i = 0; i < 3; ++i)
                QVERIFY2(
                    pilots[i][u"flights"].toDouble() == c.flights[i % 2],
                    qPrintable(c.period + u" "_s + c.today.toString() + u" pilot "_s + QString::number(i)));
        }
    }
}

// The words OUT, IN, MISSING and LINK stand for paths that exist only after the test has made its
// temporary folder, where they are replaced. The second column is a piece of text that the error
// output must contain.
void tst_SquadronSummary::badArguments_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    const QString out = u"OUT"_s, in = u"IN"_s;
    QTest::newRow("no period") << QStringList{u"--out"_s, out, in} << u"--period"_s;
    QTest::newRow("unknown period") << QStringList{u"--period"_s, u"week"_s, u"--out"_s, out, in}
                                    << u"week"_s;
    QTest::newRow("dates without range")
        << QStringList{u"--period"_s, u"current-year"_s, u"--from"_s, u"01.01.04"_s, u"--out"_s, out, in}
        << u"--from"_s;
    QTest::newRow("no out") << QStringList{u"--period"_s, u"current-year"_s, in} << u"--out"_s;
    QTest::newRow("no logbook") << QStringList{u"--period"_s, u"current-year"_s, u"--out"_s, out}
                                << u".xls"_s;
    QTest::newRow("missing logbook") << QStringList{u"--period"_s, u"current-year"_s, u"--out"_s, out,
                                                    u"MISSING"_s}
                                     << u"MISSING"_s;
    // Output and input are the same path here. Accepting it would replace a pilot's logbook with
    // the summary.
    QTest::newRow("out over a logbook")
        << QStringList{u"--period"_s, u"current-year"_s, u"--out"_s, in, in} << u"поверх"_s;
#ifdef Q_OS_UNIX
    // The same file by another name: a symbolic link to the logbook.
    QTest::newRow("out over a logbook by a link")
        << QStringList{u"--period"_s, u"current-year"_s, u"--out"_s, u"LINK"_s, in} << u"поверх"_s;
#endif
    QTest::newRow("unreadable date") << QStringList{u"--period"_s, u"range"_s, u"--from"_s,
                                                    u"32.13.04"_s, u"--to"_s,  u"30.09.04"_s,
                                                    u"--out"_s,    out,        in}
                                     << u"32.13.04"_s;
}

// Bad words are refused with exit 2 and a message naming what is wrong; nothing is written.
void tst_SquadronSummary::badArguments() {
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString in = dir.filePath(u"Петров.xls"_s);
    // The logbook is a good one, so a refusal can only come from the arguments.
    QVERIFY(xls::saveWorkbook(logbookOf(petrovFlights()), in));
    QVERIFY(QFile::link(in, dir.filePath(u"Сводка-ссылка.xls"_s)));
    // The words are replaced in place, and only where a whole argument equals one of them, so
    // options and dates pass through as they are.
    for (QString& a : args) {
        if (a == u"LINK") a = dir.filePath(u"Сводка-ссылка.xls"_s);
        if (a == u"OUT") a = dir.filePath(u"Сводка.xls"_s);
        if (a == u"IN") a = in;
        if (a == u"MISSING") a = dir.filePath(u"нет.xls"_s);
    }
    const auto run = test::runCli(QStringList{u"squadron"_s} + args, dir.path(), kToday);
    QCOMPARE(run.status, 2);
    // The expected text of this row also depends on the replaced path, so the file name used above
    // takes the place of the word.
    if (message == u"MISSING") message = u"нет.xls"_s;
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(!QFile::exists(dir.filePath(u"Сводка.xls"_s)));
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc file is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_SquadronSummary)
#include "tst_SquadronSummary.moc"
