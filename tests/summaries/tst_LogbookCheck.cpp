/*
 * Checks that checkLogbook names each problem in a workbook by sheet, cell and kind, both by
 * direct call and through the command line's check command. Several tests start from a small
 * three-flight logbook that must pass; the data-driven one applies an edit, held as a function, to
 * a fresh copy and compares the whole list of places. Another sends random flights through form
 * entry, calculation and recording before the check. The command line tests work in temporary
 * folders and pass the day that counts as today wherever dates matter.
 */
#include "support/CliRunner.h"
#include "support/IndependentReaders.h"
#include "support/LogbookFixture.h"
#include "support/ReferenceFixture.h"
#include "support/TestPaths.h"

#include "base/Progress.h"
#include "base/SharedState.h"
#include "entry/FlightEntry.h"
#include "entry/FlightRecording.h"
#include "entry/SmuCalculation.h"
#include "logbook/NewLogbook.h"
#include "logbook/RecordFlight.h"
#include "reference/MemoryReferenceTables.h"
#include "reference/ReferenceDatabase.h"
#include "reference/SqliteReferenceTables.h"
#include "summaries/LogbookCheck.h"
#include "workbook/biff/XlsReader.h"
#include "workbook/biff/XlsSave.h"
#include "workbook/edit/SheetClipboard.h"
#include "workbook/model/CellAddress.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <random>

using namespace Qt::StringLiterals;
using namespace skyledger;

namespace {

// A sound logbook: a September 2004 caption in rows 7-8 and three flights below it, the way the
// recording leaves them (times as day fractions, K as "max/min" text or a number).
xls::Workbook soundLogbook() {
    // Indices here are 0-based while the report names cells in A1 form: row 6, column 4 is E7, and
    // flight i starts at row 8 + 2 * i, so the flights stand at A9, A11 and A13. The expected
    // places further down depend on this layout.
    SharedState state;
    RecordingProgress progress;
    xls::Workbook book = buildNewLogbook(state, progress);
    xls::Worksheet& sheet = *book.sheet(u"Лист1");
    sheet.setText(6, 4, u"Сентябрь  2004 г."_s);
    for (int i = 0; i < 3; ++i) {
        const int r = 8 + 2 * i;
        sheet.setNumber(r, 0, 38254 + i); // 24.09.2004 on
        sheet.setText(r, 1, u"Л-39"_s);
        sheet.setText(r, 2, i == 2 ? u"Н"_s : u"Д"_s);
        sheet.setText(r, 3, u"П"_s);
        sheet.setText(r, 4, u"Упр.  5 Полёт по кругу"_s);
        sheet.setNumber(r, 5, 1);
        // Minutes are divided by the 1440 of a day. H (10) stays below G (65) and J (20 to 22)
        // below I (35), the order the duration checks want; the edits that break it go just past
        // these limits.
        sheet.setNumber(r, 6, 65.0 / 1440);
        sheet.setNumber(r, 7, 10.0 / 1440);
        sheet.setNumber(r, 8, 35.0 / 1440);
        // The divisor must be 1440.0: with integers i / 1440 would be 0 for all three flights and
        // the column would not vary.
        sheet.setNumber(r, 9, 20.0 / 1440 + i / 1440.0); // no two blocks alike
        sheet.setText(r, 10, u"1.5/0.3"_s);
        sheet.setNumber(r, 11, 5);
        sheet.setNumber(r, 12, 1500);
        // A flight takes two rows, and column M is the one filled in both: 1500 above, 400 below.
        sheet.setNumber(r + 1, 12, 400);
        sheet.setNumber(r, 13, 4.5);
        sheet.setNumber(r, 14, 1);
        sheet.setText(r, 15, u"РСП"_s);
        sheet.setNumber(r, 16, 2);
        sheet.setNumber(r, 17, 2);
        sheet.setNumber(r, 18, 1);
    }
    return book;
}

// Gives strings such as "Лист1!A11 date" in the order of the report, so comparing lists also
// checks the order and number of problems. Message texts are left out.
QStringList placesOf(const LogbookCheckReport& report) {
    QStringList places;
    for (const LogbookProblem& p : report.problems)
        places << p.sheet + u'!' + p.cell + u' ' + p.kind;
    return places;
}

using Edit = std::function<void(xls::Workbook&)>;

Edit setText(const QString& sheet, const QString& cell, const QString& text) {
    // The edit runs after the data function has returned, so the arguments are captured by value.
    // The address must parse and the sheet must exist in the book the edit is given.
    return [=](xls::Workbook& b) {
        const auto ref = xls::parseCellA1(cell).value();
        b.sheet(sheet)->setText(ref.row, ref.col, text);
    };
}
Edit setNumber(const QString& sheet, const QString& cell, double value) {
    // Dates are passed as day serials and durations as fractions of a day, the forms soundLogbook
    // writes.
    return [=](xls::Workbook& b) {
        const auto ref = xls::parseCellA1(cell).value();
        b.sheet(sheet)->setNumber(ref.row, ref.col, value);
    };
}
Edit clear(const QString& sheet, const QString& range) {
    // Takes a range, so one call empties a single cell such as F9 or a whole flight such as
    // A11:U12.
    return [=](xls::Workbook& b) { xls::clearContents(*b.sheet(sheet), xls::a1(range)); };
}

// The entry form of one flight as a pilot might fill it: Л-39, any weather, with or without the
// hood, single flights and series; every value within the form's rules.
QStringList randomFlightFields(std::mt19937& random, const QDate& day) {
    // Both bounds are inclusive and low must not exceed high. The generator is shared, so each
    // draw moves on the sequence for the flights that follow.
    const auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    // pick yields 1 to 100 evenly, so chance(70) is true for 70 of the 100 values.
    const auto chance = [&](int percent) { return pick(1, 100) <= percent; };
    const int minutes = pick(12, 150);
    // Multiples of 50 from 150 to 6000. txtHmin is drawn from the same steps and never exceeds it:
    // for 150 it is 50, 100 or 150.
    const int altitude = pick(3, 120) * 50;
    // Braced initialisers are evaluated left to right, which fixes the order of the draws; adding
    // or moving one changes the flights after it. 135 minutes becomes 2 in txtTpolChas and 15 in
    // txtTpolMin. The nested chance splits the last 40 percent evenly, giving 60, 20 and 20.
    QStringList f{u"cboTyp=Л-39"_s,
                  u"txtDate="_s + day.toString(u"dd.MM.yy"_s),
                  u"txtTpolChas="_s + QString::number(minutes / 60),
                  u"txtTpolMin="_s + QString::number(minutes % 60),
                  u"txtHpol="_s + QString::number(altitude),
                  u"txtHmin="_s + QString::number(pick(1, altitude / 50) * 50),
                  chance(70) ? u"optDSMU=1"_s : u"optNSMU=1"_s,
                  chance(80) ? u"optForward=1"_s : u"optBack=1"_s,
                  chance(60) ? u"optPrivate=1"_s : (chance(50) ? u"optTeacher=1"_s : u"optGavno=1"_s),
                  u"txtPol="_s + QString::number(chance(80) ? 1 : pick(2, 4)),
                  u"txtUpr="_s + QString::number(pick(1, 200)),
                  u"txtBal="_s + QString::number(pick(0, 10))};
    // txtHv is added only together with txtHn and lies at least 100 above it, so a form can have
    // the lower value alone but not the upper one alone.
    if (chance(70)) {
        const int base = pick(1, 40) * 50;
        f << u"txtHn="_s + QString::number(base);
        if (chance(70)) f << u"txtHv="_s + QString::number(base + pick(1, 80) * 100);
    }
    if (chance(80))
        f << u"txtVidKm="_s + QString::number(pick(1, 10)) << u"txtVidSm="_s + QString::number(pick(0, 9));
    if (chance(40)) {
        // Both values reach at most about half the altitude: 350 / 100 gives 3, so no more than
        // 150. They are drawn independently, so either may be the larger.
        const int close = pick(1, std::max(1, altitude / 100)) * 50;
        f << u"txtShtorkaZ="_s + QString::number(close)
          << u"txtShtorkaO="_s + QString::number(pick(1, std::max(1, altitude / 100)) * 50);
    }
    return f;
}

} // namespace

// Lets addColumn and QFETCH carry the function type. The macro specialises a Qt template, so it
// stands at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Edit)

class TestLogbookCheck : public QObject {
    Q_OBJECT

private slots:
    // What the program itself computes and records is never a problem: 2,000 flights of every
    // weather, hood and series, computed with the shipped tables, recorded, then checked.
    void computedFlightsHaveNoProblem() {
        QTemporaryDir dir;
        // The builder returns an empty string on success and the error text otherwise.
        const QString built = test::buildSampleReferenceDatabase(dir.path());
        QVERIFY2(built.isEmpty(), qPrintable(built));
        auto data = readReferenceDatabase(SqliteReferenceTables(dir.path()).databasePath());
        QVERIFY2(data.ok(), qPrintable(data ? QString() : data.error().text()));
        // The tables are moved into memory once and serve all the calculations; the views and
        // exercises in data are not to be used after this.
        MemoryReferenceTables tables(std::move(data->views), std::move(data->exercises));

        // state, book and appender last through all the flights, while the form and dialogs are
        // made anew for each, so a field left out of one flight is not carried over in the form.
        SharedState state;
        RecordingProgress progress;
        xls::Workbook book = buildNewLogbook(state, progress);
        FlightAppender appender(book);
        // The fixed seed repeats the same flights with the same standard library, so a failure can
        // be reproduced.
        std::mt19937 random(27);
        QDate day(2012, 1, 9);
        for (int i = 0; i < 2000; ++i) {
            // Three flights share a day and the date never goes back. The 667 steps add at most
            // 2668 days to January 2012, ending in 2019, before the 2030 date used as today; many
            // more flights could run past it.
            if (i % 3 == 0) day = day.addDays(std::uniform_int_distribution<int>(1, 4)(random));
            EntryForm form;
            const QStringList fields = randomFlightFields(random, day);
            for (const QString& field : fields) {
                // Splits at the first equals sign. enterField answers with an empty string when it
                // accepts the value and with the reason when it does not.
                const auto eq = field.indexOf(u'=');
                const QString why = enterField(form, state, field.left(eq), field.mid(eq + 1));
                QVERIFY2(why.isEmpty(), qPrintable(why));
            }
            ScriptedDialogs dialogs;
            // The steps follow the path of a real entry: calculate, prepare the exercise text,
            // turn the form into a flight, append it. Each result is verified before the next step
            // uses it.
            const CalculationRun run = calculateFlight(form, state, dialogs, tables, QDate(2030, 1, 1));
            QVERIFY2(run.outcome == CalculationOutcome::Completed && form.cmdWriteEnabled,
                     qPrintable(fields.join(u' ') + u": "_s +
                                (run.stopReason ? run.stopReason->text : QString())));
            QVERIFY(prepareExerciseText(form, state, tables).ok());
            const auto flight = flightFromForm(form, state);
            QVERIFY2(flight.ok(), qPrintable(fields.join(u' ')));
            QVERIFY(appender.append(flight.value()).ok());
        }

        const LogbookCheckReport report = checkLogbook(book, QDate(2030, 1, 1));
        QCOMPARE(report.flights, 2000);
        QStringList problems;
        for (const LogbookProblem& p : report.problems)
            problems << p.cell + u' ' + p.message;
        // Shows at most ten problems, so a fault that hits every flight still gives a readable
        // message.
        QVERIFY2(problems.isEmpty(), qPrintable(problems.mid(0, 10).join(u'\n')));
    }

    void soundLogbookHasNoProblem() {
        xls::Workbook book = soundLogbook();
        const LogbookCheckReport report = checkLogbook(book, QDate(2030, 1, 1));
        QCOMPARE(placesOf(report), QStringList{});
        QCOMPARE(report.flights, 3);
        QCOMPARE(report.months, 1);
    }

    // Each edit breaks one thing a hand edit can break; the check names it and its place.
    void findsEachFault_data() {
        // Rows 9, 11 and 13 are the first rows of the three flights. Each expected list is
        // complete, so an extra problem elsewhere fails the row too.
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QStringList>("expected");
        const QString s1 = u"Лист1"_s;
        QTest::newRow("header caption changed")
            << setText(u"Лист3"_s, u"G1"_s, u"Налёт часов"_s) << QStringList{u"Лист3!G1 header"_s};
        QTest::newRow("caption not a month")
            << setText(s1, u"E7"_s, u"Сентябрь"_s) << QStringList{u"Лист1!E7 caption"_s};
        // 38261 is seven days after 38254. The third flight is now dated earlier than the second,
        // yet only the month mismatch is expected.
        QTest::newRow("date in another month") << setNumber(s1, u"A11"_s, 38261) // 01.10.2004
                                               << QStringList{u"Лист1!A11 date"_s};
        // This date is also outside the caption's month, but only the kind future is expected, not
        // date as well.
        QTest::newRow("date after today") << setNumber(s1, u"A11"_s, 47849) // 01.01.2031
                                          << QStringList{u"Лист1!A11 future"_s};
        QTest::newRow("date not a date")
            << setText(s1, u"A11"_s, u"вчера"_s) << QStringList{u"Лист1!A11 date"_s};
        QTest::newRow("unknown type") << setText(s1, u"B9"_s, u"Як-52"_s) << QStringList{u"Лист1!B9 type"_s};
        QTest::newRow("time of day") << setText(s1, u"C9"_s, u"День"_s)
                                     << QStringList{u"Лист1!C9 time_of_day"_s};
        QTest::newRow("seat") << setText(s1, u"D13"_s, u"X"_s) << QStringList{u"Лист1!D13 seat"_s};
        // The text 1 looks like the number 1 on the sheet, but a count must be stored as a number.
        QTest::newRow("count as text") << setText(s1, u"O9"_s, u"1"_s) << QStringList{u"Лист1!O9 count"_s};
        QTest::newRow("count fractional")
            << setNumber(s1, u"Q11"_s, 1.5) << QStringList{u"Лист1!Q11 count"_s};
        QTest::newRow("count negative") << setNumber(s1, u"S13"_s, -1) << QStringList{u"Лист1!S13 count"_s};
        QTest::newRow("flights missing") << clear(s1, u"F9"_s) << QStringList{u"Лист1!F9 count"_s};
        QTest::newRow("duration as text")
            << setText(s1, u"H9"_s, u"0:10"_s) << QStringList{u"Лист1!H9 duration"_s};
        QTest::newRow("duration not a time")
            << setText(s1, u"G11"_s, u"долго"_s) << QStringList{u"Лист1!G11 duration"_s};
        // 70 minutes against a total of 65; the problem is placed at the part, not at the total.
        QTest::newRow("hood longer than total")
            << setNumber(s1, u"H9"_s, 70.0 / 1440) << QStringList{u"Лист1!H9 duration_order"_s};
        // 36 minutes against the 35 in column I, one minute past the limit.
        QTest::newRow("clouds longer than smu")
            << setNumber(s1, u"J13"_s, 36.0 / 1440) << QStringList{u"Лист1!J13 duration_order"_s};
        // Text as such is allowed in K, where the sound logbook has "1.5/0.3"; text that holds no
        // numbers is not.
        QTest::newRow("altitude text")
            << setText(s1, u"K9"_s, u"высоко"_s) << QStringList{u"Лист1!K9 number"_s};
        QTest::newRow("cloud amount text")
            << setText(s1, u"L11"_s, u"8 баллов"_s) << QStringList{u"Лист1!L11 number"_s};
        QTest::newRow("visibility text")
            << setText(s1, u"N13"_s, u"хорошая"_s) << QStringList{u"Лист1!N13 number"_s};
        QTest::newRow("gap between blocks") << clear(s1, u"A11:U12"_s) << QStringList{u"Лист1!A11 gap"_s};
        // Pastes the first flight over the second at row 10, column 0, which is A11; the later
        // copy is the one named. The lambda is wrapped in Edit because a data value must have
        // exactly the column's type.
        QTest::newRow("identical blocks") << Edit([](xls::Workbook& b) {
            xls::copyAndPaste(*b.sheet(u"Лист1"_s), xls::a1(u"A9:U10"), xls::CellRef{10, 0});
        }) << QStringList{u"Лист1!A11 duplicate"_s};
        // Two problems are expected: the emptied caption rows count as a gap, and the first flight
        // has no month above it. The flights below do not repeat the second one.
        QTest::newRow("flight above any caption")
            << clear(s1, u"E7"_s) << QStringList{u"Лист1!A7 gap"_s, u"Лист1!A9 caption"_s};
    }
    void findsEachFault() {
        QFETCH(Edit, edit);
        QFETCH(QStringList, expected);
        // Edits change the workbook in place, so each data row builds its own.
        xls::Workbook book = soundLogbook();
        edit(book);
        QCOMPARE(placesOf(checkLogbook(book, QDate(2030, 1, 1))), expected);
    }

    void missingSheetIsNamed() {
        xls::Workbook book;
        book.addSheet(u"Лист1"_s);
        // The list may hold further problems, so only these three places are looked up instead of
        // comparing it whole.
        const QStringList places = placesOf(checkLogbook(book, QDate(2030, 1, 1)));
        QVERIFY(places.contains(u"Лист2!A1 sheet"_s));
        QVERIFY(places.contains(u"Лист4!A1 sheet"_s));
        QVERIFY(places.contains(u"Лист1!A1 header"_s));
    }

    // Totals stored on Лист4 are recomputed for the period their label names: a flight edited after
    // the totals were made shows as the totals that no longer agree, named on Лист4.
    void storedTotalsAreRecomputed() {
        QTemporaryDir dir;
        QVERIFY(test::buildSampleReferenceDatabase(dir.path()).isEmpty());
        xls::Workbook book = soundLogbook();
        const QString path = dir.filePath(u"Skyledger.xls"_s);
        QVERIFY(xls::saveWorkbook(book, path).ok());
        // The range must come last: its totals are the ones left in the file for the edit below.
        for (const QString& period : {u"current-month"_s, u"current-year"_s, u"range"_s}) {
            QStringList args{u"totals"_s, u"--period"_s, period};
            if (period == u"range") args << u"--from"_s << u"25.09.04"_s << u"--to"_s << u"30.09.04"_s;
            // With this day as today, the current month and year are those of the three flights.
            const auto totals = test::runCli(args, dir.path(), QDate(2004, 9, 30));
            QVERIFY2(totals.status == 0, qPrintable(totals.err + totals.out));
            const auto sound = test::runCli({u"check"_s}, dir.path(), QDate(2004, 9, 30));
            QVERIFY2(sound.status == 0, qPrintable(sound.out + sound.err));
        }
        // The range 25.09-30.09 holds the second and third flight; change the third one's time.
        auto loaded = xls::loadWorkbook(path);
        QVERIFY(loaded);
        // Row 12, column 6 is G13, raised from 65 to 95 minutes. That still exceeds the hood time,
        // so the flight itself breaks no rule.
        loaded->sheet(u"Лист1"_s)->setNumber(12, 6, 95.0 / 1440);
        QVERIFY(xls::saveWorkbook(loaded.value(), path).ok());
        const auto run = test::runCli({u"--json"_s, u"check"_s}, dir.path(), QDate(2030, 1, 1));
        // Finding problems gives exit status 1, with the JSON report still on standard output.
        QCOMPARE(run.status, 1);
        const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
        QCOMPARE(json[u"flights"_s].toInt(), 3);
        QCOMPARE(json[u"months"_s].toInt(), 1);
        QStringList cells;
        for (const auto& p : json[u"problems"_s].toArray()) {
            QCOMPARE(p[u"sheet"_s].toString(), u"Лист4"_s);
            QCOMPARE(p[u"kind"_s].toString(), u"totals"_s);
            cells << p[u"cell"_s].toString();
        }
        // The grand total of the flight time changed, the number of flights did not.
        QVERIFY2(cells.contains(u"G17"_s), qPrintable(cells.join(u' ')));
        QVERIFY(!cells.contains(u"F17"_s));
    }

    // Careless edits in LibreOffice (a count and a time typed as text, a date moved to another
    // month, an unknown type) are named cell by cell, and nothing else is: LibreOffice's own
    // rewriting of the file (its header, formats, styles) is no fault.
    void logbookBrokenInLibreOfficeIsNamed() {
        // QSKIP leaves the test function, so nothing below runs without LibreOffice and its Python
        // module.
        if (!test::libreOfficeAvailable()) QSKIP("LibreOffice is not installed");
        QProcess uno;
        uno.start(u"/usr/bin/python3"_s, {u"-c"_s, u"import uno"_s});
        uno.waitForFinished();
        if (uno.exitCode() != 0) QSKIP("python3-uno is not installed");

        QTemporaryDir dir;
        QVERIFY(test::buildSampleReferenceDatabase(dir.path()).isEmpty());
        QCOMPARE(test::runCli({u"ensure"_s}, dir.path()).status, 0);
        for (const QString& date : {u"24.09.04"_s, u"25.09.04"_s, u"26.09.04"_s}) {
            const QStringList fields{
                u"txtDate="_s + date, u"cboTyp=Л-39"_s,  u"txtTpolChas=1"_s, u"txtTpolMin=00"_s,
                u"txtHpol=5000"_s,    u"txtBal=8"_s,     u"txtHn=400"_s,     u"txtHv=3000"_s,
                u"optDSMU=1"_s,       u"optForward=1"_s, u"optPrivate=1"_s,  u"txtPol=1"_s,
                u"txtUpr=5"_s,        u"txtVidKm=4"_s,   u"txtVidSm=5"_s,    u"txtVzl=1"_s};
            const auto recorded =
                test::runCli(QStringList{u"record"_s} + fields, dir.path(), QDate(2004, 9, 30));
            QVERIFY2(recorded.status == 0, qPrintable(recorded.err));
        }
        const QString logbook = dir.filePath(u"Skyledger.xls"_s);
        // The recorded logbook must pass before the edit, so that what is found afterwards comes
        // from the edit.
        QCOMPARE(test::runCli({u"check"_s}, dir.path(), QDate(2030, 1, 1)).status, 0);

        const QString edited = dir.filePath(u"edited.xls"_s);
        QProcess lo;
        // Error output joins standard output, so the failure message below shows both.
        lo.setProcessChannelMode(QProcess::MergedChannels);
        lo.start(u"/usr/bin/python3"_s,
                 {test::sourceDir() + u"/tests/tools/lo_break_logbook.py"_s, logbook, edited});
        QVERIFY(lo.waitForFinished(180000));
        QVERIFY2(lo.exitCode() == 0 && QFile::exists(edited), lo.readAll().constData());
        // QFile::rename does not overwrite, so the old logbook has to be removed first.
        QVERIFY(QFile::remove(logbook));
        QVERIFY(QFile::rename(edited, logbook));

        const auto run = test::runCli({u"--json"_s, u"check"_s}, dir.path(), QDate(2030, 1, 1));
        QCOMPARE(run.status, 1);
        QStringList found;
        for (const auto& p : QJsonDocument::fromJson(run.out.toUtf8()).object()[u"problems"_s].toArray())
            found << p[u"sheet"_s].toString() + u'!' + p[u"cell"_s].toString() + u' ' +
                         p[u"kind"_s].toString();
        // Problems come flight by flight and by column within a flight, so A11 stands before G11.
        QCOMPARE(found, (QStringList{u"Лист1!O9 count"_s, u"Лист1!A11 date"_s, u"Лист1!G11 duration"_s,
                                     u"Лист1!B13 type"_s}));
    }

    void cliRefusesWhatItCannotRead() {
        QTemporaryDir dir;
        // The folder holds no logbook, which gives status 1 and a message; a surplus argument
        // gives 2, so a wrong call can be told from a failed check.
        const auto missing = test::runCli({u"check"_s}, dir.path());
        QCOMPARE(missing.status, 1);
        QVERIFY(!missing.err.isEmpty());
        QCOMPARE(test::runCli({u"check"_s, u"extra"_s}, dir.path()).status, 2);
    }
};

// Runs with a core application object only, so no display is needed.
QTEST_GUILESS_MAIN(TestLogbookCheck)
#include "tst_LogbookCheck.moc"
