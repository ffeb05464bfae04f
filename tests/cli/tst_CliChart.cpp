// skyledger-cli chart: the picture written as PNG and PDF (read back by Qt's image reader and by
// poppler's pdftotext), the month figures it was drawn from, and every refusal with its exit status.
#include "support/CliRunner.h"
#include "support/HoursFixture.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace skyledger;

namespace {

// Formats minutes with unpadded hours and two-digit minutes: 125 gives 2:05. Hours do not wrap at
// a day, so 1920 gives 32:00.
QString hoursMinutes(int minutes) {
    return u"%1:%2"_s.arg(minutes / 60).arg(minutes % 60, 2, 10, QChar(u'0'));
}

} // namespace

// Each test makes its own temporary folder and saves the fixture's logbook there when it needs
// one, so none depends on what another left behind. All but the last go through test::runCli;
// plainCliHandsPaintingOver starts the built programs as separate processes.
class tst_CliChart : public QObject {
    Q_OBJECT
private slots:
    void pngAndJsonFigures();
    void pdfReadByPoppler();
    void refusals_data();
    void refusals();
    void plainCliHandsPaintingOver();
};

// Compares the JSON months with the figures the fixture works out for the same year, then repeats
// the command without --json to check the text form.
void tst_CliChart::pngAndJsonFigures() {
    QTemporaryDir dir;
    test::HoursFixture fx;
    QVERIFY(fx.logbook.save(dir.path()));
    // The name is not ASCII, so the path has to survive the trip from the argument to the file on
    // disk.
    const QString png = dir.filePath(u"налёт.png"_s);
    const auto run =
        test::runCli({u"--json"_s, u"chart"_s, u"--year"_s, u"2025"_s, u"--out"_s, png}, dir.path());
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QImage image;
    QVERIFY(image.load(png));
    QCOMPARE(image.size(), QSize(1280, 760));

    const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
    QCOMPARE(json[u"year"].toInt(), 2025);
    // The fixture has one flight in 2025 with neither a day nor a night mark; it is counted apart,
    // and the text form below must mention it too.
    QCOMPARE(json[u"unmarked_flights"].toInt(), 1);
    const QJsonArray months = json[u"months"].toArray();
    QCOMPARE(months.size(), 12);
    const auto expected = fx.expected(2025);
    for (int i = 0; i < 12; ++i) {
        const QJsonObject m = months[i].toObject();
        // The expected figures are indexed from 0, while the month number in the report starts at
        // 1.
        const auto& e = expected[static_cast<size_t>(i)];
        QCOMPARE(m[u"month"].toInt(), i + 1);
        QCOMPARE(m[u"flights"].toInt(), e.flights);
        QCOMPARE(m[u"day"].toString(), hoursMinutes(e.day));
        QCOMPARE(m[u"night"].toString(), hoursMinutes(e.night));
        // The total is day plus night; the smu figure is reported beside it and not added.
        QCOMPARE(m[u"total"].toString(), hoursMinutes(e.day + e.night));
        QCOMPARE(m[u"smu"].toString(), hoursMinutes(e.smu));
    }
    // A literal for June (index 5), so that a mistake shared by the fixture and hoursMinutes()
    // would still show. It also pins hours above 24.
    QCOMPARE(months[5].toObject()[u"total"].toString(), u"32:00"_s);

    // The plain text form: a line per month, the unmarked flight said, the file named.
    const auto text = test::runCli({u"chart"_s, u"--year"_s, u"2025"_s, u"--out"_s, png}, dir.path());
    QCOMPARE(text.status, 0);
    QVERIFY2(text.out.contains(u"Июнь"_s) && text.out.contains(u"32:00"_s), qPrintable(text.out));
    QVERIFY2(text.out.contains(u"без отметки «Д» или «Н»: 1"_s), qPrintable(text.out));
    QVERIFY2(text.out.contains(QDir::toNativeSeparators(png)), qPrintable(text.out));
}

// Draws the year as PDF and looks for its title, month and legend words in what pdftotext
// extracts, so they must be stored as text and not only as shapes. Skipped where the tool is not
// installed.
void tst_CliChart::pdfReadByPoppler() {
    const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
    if (pdftotext.isEmpty()) QSKIP("pdftotext (poppler-utils) is not installed");
    QTemporaryDir dir;
    test::HoursFixture fx;
    QVERIFY(fx.logbook.save(dir.path()));
    // The capital suffix is deliberate input: the format must be recognised whatever the case of
    // the ending.
    const QString pdf = dir.filePath(u"chart.PDF"_s);
    const auto run = test::runCli({u"chart"_s, u"--year"_s, u"2024"_s, u"--out"_s, pdf}, dir.path());
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QProcess poppler;
    // The dash makes pdftotext write to standard output instead of to a file.
    poppler.start(pdftotext, {pdf, u"-"_s});
    QVERIFY(poppler.waitForFinished(30000));
    QCOMPARE(poppler.exitCode(), 0);
    const QString text = QString::fromUtf8(poppler.readAllStandardOutput());
    for (const QString& word : {u"Налёт по месяцам, 2024 г."_s, u"Декабрь"_s, u"День"_s, u"Ночь"_s, u"СМУ"_s,
                                u"2:30"_s /* December's bar */})
        QVERIFY2(text.contains(word), qPrintable(word + u" not in:\n"_s + text));
}

// Status 2 goes with arguments that are wrong in themselves, status 1 with a well-formed request
// that cannot be carried out: no logbook, no flights in the year, or a file that cannot be
// written.
void tst_CliChart::refusals_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("logbook");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said");
    const QString png = u"out.png"_s;
    // A missing year and a missing file name share one message, so both rows expect the same text.
    QTest::newRow("no year") << QStringList{u"--out"_s, png} << true << 2 << u"Укажите год"_s;
    QTest::newRow("no file") << QStringList{u"--year"_s, u"2025"_s} << true << 2 << u"Укажите год"_s;
    QTest::newRow("year in words") << QStringList{u"--year"_s, u"2025г"_s, u"--out"_s, png} << true << 2
                                   << u"Год «2025г» не годится"_s;
    // 2030 is the first year past the accepted range of 1930 to 2029, which is the range the
    // message has to name.
    QTest::newRow("year beyond two digits")
        << QStringList{u"--year"_s, u"2030"_s, u"--out"_s, png} << true << 2 << u"от 1930 до 2029"_s;
    QTest::newRow("jpeg") << QStringList{u"--year"_s, u"2025"_s, u"--out"_s, u"out.jpg"_s} << true << 2
                          << u".png или .pdf"_s;
    QTest::newRow("stray word") << QStringList{u"--year"_s, u"2025"_s, u"--out"_s, png, u"--x"_s} << true << 2
                                << u"Непонятный аргумент"_s;
    QTest::newRow("no logbook") << QStringList{u"--year"_s, u"2025"_s, u"--out"_s, png} << false << 1
                                << u"ещё нет"_s;
    QTest::newRow("year without flights")
        << QStringList{u"--year"_s, u"2023"_s, u"--out"_s, png} << true << 1 << u"За 2023 год"_s;
    // A relative path: refusals() makes the temporary folder current, and there is no such
    // subfolder in it.
    QTest::newRow("folder that is not there")
        << QStringList{u"--year"_s, u"2025"_s, u"--out"_s, u"no/such/folder/out.png"_s} << true << 1
        << u"Не удалось записать рисунок"_s;
}

void tst_CliChart::refusals() {
    QFETCH(QStringList, args);
    QFETCH(bool, logbook);
    QFETCH(int, status);
    QFETCH(QString, said);
    QTemporaryDir dir;
    // Without this step the folder stays empty, which is the case the "no logbook" row needs.
    if (logbook) {
        test::HoursFixture fx;
        QVERIFY(fx.logbook.save(dir.path()));
    }
    // Relative output names are taken from a working folder of the test's own.
    const QString before = QDir::currentPath();
    // The current folder belongs to the whole process. It is put back straight after the run and
    // before any check, because a failing check returns at once and would leave later tests in a
    // folder that is about to be deleted.
    QDir::setCurrent(dir.path());
    const auto run = test::runCli(QStringList{u"chart"_s} + args, dir.path());
    QDir::setCurrent(before);
    QCOMPARE(run.status, status);
    QVERIFY2(run.err.contains(said), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    // A refusal must not leave a picture behind, not even a partial one under the requested name.
    QVERIFY(!QFile::exists(dir.filePath(u"out.png"_s)));
}

// skyledger-cli starts without QtGui and runs `chart` (and `totals --print`) in skyledger-cli-paint
// beside it, arguments, streams and exit status unchanged; without that program it says so.
void tst_CliChart::plainCliHandsPaintingOver() {
    QTemporaryDir dir;
    test::HoursFixture fx;
    QVERIFY(fx.logbook.save(dir.path()));
    // Starts a program in the test folder and returns its exit code, standard output and standard
    // error. --dir is put before the command because it is a common option, which a command does
    // not accept among its own words.
    const auto run = [&](const QString& program, const QStringList& args) {
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(program, QStringList{u"--dir"_s, dir.path()} + args);
        p.waitForFinished(60000);
        return std::tuple{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                          QString::fromUtf8(p.readAllStandardError())};
    };
    const QString cli = test::programPath(u"skyledger-cli"_s);
    const QString png = dir.filePath(u"year.png"_s);
    const auto [drawn, drawnOut, drawnErr] = run(cli, {u"chart"_s, u"--year"_s, u"2025"_s, u"--out"_s, png});
    QVERIFY2(drawn == 0, qPrintable(drawnErr));
    QVERIFY(drawnOut.contains(u"Рисунок сохранён"_s));
    // Loading the picture shows that the program doing the painting really wrote it, beyond the
    // message on standard output.
    QVERIFY(!QImage(png).isNull());
    const auto [refused, refusedOut, refusedErr] =
        run(cli, {u"chart"_s, u"--year"_s, u"1900"_s, u"--out"_s, png});
    // The status and error text of a refused chart must reach the caller of the plain program
    // unchanged.
    QCOMPARE(refused, 2);
    QVERIFY(refusedErr.contains(u"Год «1900» не годится"_s));

    // The plain CLI alone in a folder: everything but painting works.
    QTemporaryDir alone;
    // Only the one executable is copied, so skyledger-cli-paint is not beside it, while --dir
    // still points at the saved logbook.
    const QString lonely = alone.filePath(u"skyledger-cli"_s);
    QVERIFY(QFile::copy(cli, lonely));
    // The copy can be started only if it has the execute permission, so the original's permissions
    // are set on it.
    QFile::setPermissions(lonely, QFile::permissions(cli));
    const auto [dumped, dumpedOut, dumpedErr] = run(lonely, {u"dump"_s, u"Лист1"_s, u"A1"_s});
    QVERIFY2(dumped == 0, qPrintable(dumpedErr));
    // A word spelled like a painting command is no command: a workbook named "chart" is dumped here.
    QVERIFY(QFile::copy(dir.filePath(u"Skyledger.xls"_s), dir.filePath(u"chart"_s)));
    // The relative name chart is found because the process works in the test folder. The workbook
    // there is a copy of the logbook, so its A1 must print exactly what the first dump did.
    const auto [named, namedOut, namedErr] =
        run(lonely, {u"dump"_s, u"--file"_s, u"chart"_s, u"Лист1"_s, u"A1"_s});
    QVERIFY2(named == 0, qPrintable(namedErr));
    QCOMPARE(namedOut, dumpedOut);
    const auto [missing, missingOut, missingErr] =
        run(lonely, {u"chart"_s, u"--year"_s, u"2025"_s, u"--out"_s, png});
    // The arguments are fine and only the painting program is absent, hence 1 and not 2; the
    // message has to name that program.
    QCOMPARE(missing, 1);
    QVERIFY2(missingErr.contains(u"skyledger-cli-paint"_s), qPrintable(missingErr));
}

// Unlike the appless main of the other command-line tests, this one creates an application object,
// which QtGui needs for drawing text.
QTEST_MAIN(tst_CliChart)
#include "tst_CliChart.moc"
