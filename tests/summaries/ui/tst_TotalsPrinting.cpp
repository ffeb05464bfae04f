// `skyledger-cli totals` in-process: the text and JSON reports, and printing the totals to a PDF.
#include "base/UserDialogs.h"
#include "summaries/ui/TotalsPrinting.h"
#include "support/CliRunner.h"
#include "support/TotalsFixture.h"
#include "workbook/biff/XlsReader.h"
#include "workbook/model/Workbook.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace skyledger;
using skyledger::test::FixtureFlight;
using skyledger::test::LogbookFixture;

namespace {

// Three day flights on 20, 21 and 22 September of 65 minutes each and one night flight on the 23rd
// of 50 minutes. The tests below rely on these sums: 4 flights and 3 × 65 + 50 = 245 minutes,
// shown as 4:05. Changing a flight here changes the expected cells there.
void fillSeptember2004(LogbookFixture& fx) {
    const int exercises[] = {1, 2, 201};
    for (int i = 0; i < 3; ++i) {
        FixtureFlight f;
        f.date = QDate(2004, 9, 20 + i);
        f.exercise = LogbookFixture::exerciseText(exercises[i]);
        f.totalMinutes = 65;
        f.hoodMinutes = 15;
        f.approaches = 1;
        f.landings = 1;
        fx.flight(f);
    }
    // The only night flight of the month, there so that the selection by night has something to
    // find. Its 50 minutes are all in complex weather, 20 of them in clouds.
    FixtureFlight night;
    night.date = QDate(2004, 9, 23);
    night.dayNight = u"Н"_s;
    night.exercise = LogbookFixture::exerciseText(101);
    night.totalMinutes = 50;
    night.smuMinutes = 50;
    night.cloudMinutes = 20;
    fx.flight(night);
}

} // namespace

// Most tests here build a logbook in a temporary directory and hand the command a fixed date, so
// "current-month" means September 2004 whenever they run.
class tst_TotalsPrinting : public QObject {
    Q_OBJECT
private slots:
    void reportsAndJson();
    void printsThePageToPdf();
    void pageKeepsMarginsAndRulesTheTotals();
    void badArguments();
    void savedPdfTellsWhereItIs();
};

void tst_TotalsPrinting::reportsAndJson() {
    QTemporaryDir dir;
    LogbookFixture fx;
    fillSeptember2004(fx);
    QVERIFY(fx.save(dir.path()));
    const auto run = test::runCli({u"--json"_s, u"totals"_s, u"--period"_s, u"current-month"_s}, dir.path(),
                                  QDate(2004, 9, 24));
    QCOMPARE(run.status, 0);
    // Standard output must hold the JSON and nothing else: a stray line around it would make the
    // parse fail and leave an empty object, and the checks below would fail with it.
    const QJsonObject o = QJsonDocument::fromJson(run.out.toUtf8()).object();
    QCOMPARE(o[u"outcome"].toString(), u"saved"_s);
    // The two spaces between month and year belong to the text as the logbook writes it; a single
    // space would not match.
    QVERIFY(o[u"statuses"].toArray().contains(u"Выборка за Сентябрь  2004 г."_s));
    QVERIFY(o[u"statuses"].toArray().contains(u"Выборка ночного контрольного налёта...."_s));
    const QJsonArray totals = o[u"totals"].toArray();
    QCOMPARE(totals.size(), 11);
    // Cells are keyed by column letter, and `row` is the line number on the sheet. The last of the
    // eleven entries is the grand total: F holds the 3 + 1 flights and G their 245 minutes.
    const QJsonObject last = totals[10].toObject()[u"cells"].toObject();
    QCOMPARE(totals[10].toObject()[u"row"].toInt(), 17);
    QCOMPARE(last[u"E"].toString(), u"Всего за Сентябрь  2004 г."_s);
    QCOMPARE(last[u"F"].toString(), u"4"_s);
    QCOMPARE(last[u"G"].toString(), u"4:05"_s);
    QCOMPARE(totals[0].toObject()[u"cells"].toObject()[u"F"].toString(), u"2"_s); // control, day: 1 and 201
    // Without --print the question about printing is still recorded, answered "no".
    QCOMPARE(o[u"messages"].toArray()[0].toObject()[u"text"].toString(), u"Отпечатать итог ?"_s);
    QCOMPARE(o[u"messages"].toArray()[0].toObject()[u"answer"].toString(), u"no"_s);

    // October 2004 holds no flight of the fixture. The arguments are well formed, so the status is
    // 1, unlike the 2 that wrong arguments give.
    const auto text = test::runCli(
        {u"totals"_s, u"--period"_s, u"range"_s, u"--from"_s, u"01.10.04"_s, u"--to"_s, u"31.10.04"_s},
        dir.path(), QDate(2004, 11, 1));
    QCOMPARE(text.status, 1);
    QVERIFY(text.err.contains(u"Записи за указанный период отсутствуют."_s)); // a refusal: standard error
    QVERIFY(text.out.isEmpty());
}

void tst_TotalsPrinting::printsThePageToPdf() {
    QTemporaryDir dir;
    LogbookFixture fx;
    fillSeptember2004(fx);
    QVERIFY(fx.save(dir.path()));
    const QString pdf = dir.filePath(u"totals.pdf"_s);
    const auto run = test::runCli({u"totals"_s, u"--period"_s, u"current-month"_s, u"--print"_s, pdf},
                                  dir.path(), QDate(2004, 9, 24));
    QCOMPARE(run.status, 0);
    QVERIFY(run.out.contains(u"Включите принтер."_s));
    QVERIFY(QFile::exists(pdf));
    // The message shows the path with the separators of the platform, so the expected text is
    // converted in the same way.
    QVERIFY2(run.out.contains(u"Итоги сохранены в файл "_s + QDir::toNativeSeparators(pdf)),
             qPrintable(run.out));
    // The checks above need no outside program; only the look at the painted page does.
    if (QStandardPaths::findExecutable(u"pdftoppm"_s).isEmpty())
        QSKIP("pdftoppm (poppler-utils) is not installed");
    QProcess p;
    // With -singlefile the program writes the first page only and adds no page number, so the
    // output is exactly page.png.
    p.start(u"pdftoppm"_s, {u"-png"_s, u"-r"_s, u"60"_s, u"-singlefile"_s, pdf, dir.filePath(u"page"_s)});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    const QImage page(dir.filePath(u"page.png"_s));
    QVERIFY(!page.isNull());
    QVERIFY(page.width() > page.height()); // landscape
    // Ink across the page width in the upper part: the headings and the totals rows were painted.
    int darkRows = 0;
    for (int y = 0; y < page.height(); ++y) {
        int dark = 0;
        for (int x = 0; x < page.width(); ++x)
            dark += qGray(page.pixel(x, y)) < 128;
        // A row counts once, however many dark pixels it has. On a page 500 pixels high at least
        // 51 such rows are needed, which a page with just a line or two of text would not reach.
        darkRows += dark > 0;
    }
    QVERIFY2(darkRows > page.height() / 10, qPrintable(QString::number(darkRows)));
    // Set to a file name without its extension, the variable keeps a larger picture of the page
    // for looking at; pdftoppm adds .png itself.
    const QByteArray keep = qgetenv("SKYLEDGER_KEEP_TOTALS_PNG");
    if (!keep.isEmpty()) {
        QProcess big;
        big.start(u"pdftoppm"_s,
                  {u"-png"_s, u"-r"_s, u"110"_s, u"-singlefile"_s, pdf, QString::fromLocal8Bit(keep)});
        QVERIFY(big.waitForFinished(60000));
    }
}

// Printers clip close to the edge: nothing lies within 10 mm of it. The eleven totals rows are
// ruled across the page, as the rows of a paper book.
void tst_TotalsPrinting::pageKeepsMarginsAndRulesTheTotals() {
    if (QStandardPaths::findExecutable(u"pdftoppm"_s).isEmpty())
        QSKIP("pdftoppm (poppler-utils) is not installed");
    QTemporaryDir dir;
    LogbookFixture fx;
    fillSeptember2004(fx);
    QVERIFY(fx.save(dir.path()));
    const QString pdf = dir.filePath(u"totals.pdf"_s);
    QCOMPARE(test::runCli({u"totals"_s, u"--period"_s, u"current-month"_s, u"--print"_s, pdf}, dir.path(),
                          QDate(2004, 9, 24))
                 .status,
             0);
    QProcess p;
    p.start(u"pdftoppm"_s, {u"-png"_s, u"-r"_s, u"100"_s, u"-singlefile"_s, pdf, dir.filePath(u"page"_s)});
    QVERIFY(p.waitForFinished(60000));
    const QImage page(dir.filePath(u"page.png"_s));
    QVERIFY(!page.isNull());
    // 10 / 25.4 × 100 is 39.37, cut to 39, less one gives 38 pixels. The pixel given away allows
    // for rounding when the page is turned into an image.
    const int margin = static_cast<int>(10 / 25.4 * 100) - 1; // 10 mm at 100 dpi, less a pixel
    QRect inked;
    std::vector<int> darkInRow(static_cast<size_t>(page.height()), 0);
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 160) {
                // Uniting with the still empty rectangle gives the first dark pixel alone; later
                // ones stretch it to the bounds of all ink. The grey limit of 160 also takes in
                // the paler edges of smoothed letters and lines.
                inked |= QRect(x, y, 1, 1);
                ++darkInRow[static_cast<size_t>(y)];
            }
    // `right()` and `bottom()` are the last inked pixels themselves, hence the further 1 taken
    // off: on a page 1169 wide with ink up to column 1130, 38 white columns remain. A blank page
    // fails too, as its empty rectangle starts at 0.
    QVERIFY2(inked.left() >= margin && inked.top() >= margin && page.width() - 1 - inked.right() >= margin &&
                 page.height() - 1 - inked.bottom() >= margin,
             qPrintable(u"ink from (%1, %2) to (%3, %4) on a page of %5 × %6"_s.arg(inked.left())
                            .arg(inked.top())
                            .arg(inked.right())
                            .arg(inked.bottom())
                            .arg(page.width())
                            .arg(page.height())));
    // Lines across at least nine tenths of the inked width: one per ruled row edge (a line may take
    // two pixel rows), below the headings' thick line.
    int lines = 0;
    // Only the first pixel row of a line is counted, where the row above was not dark enough. With
    // ink 1000 pixels wide a row needs more than 900 dark ones, which text does not give but a
    // rule does.
    for (int y = 0; y < page.height(); ++y)
        if (darkInRow[static_cast<size_t>(y)] > inked.width() * 9 / 10 &&
            (y == 0 || darkInRow[static_cast<size_t>(y - 1)] <= inked.width() * 9 / 10))
            ++lines;
    // Eleven rows ruled one under another have twelve edges, counting the top of the first and the
    // bottom of the last.
    QVERIFY2(lines >= 12, qPrintable(QString::number(lines)));
}

// Status 2 stands for arguments that make no sense: no period, an unknown period, or a starting
// date given along with a period that already fixes its own. The directory is empty, so no logbook
// is needed to refuse them.
void tst_TotalsPrinting::badArguments() {
    QTemporaryDir dir;
    QCOMPARE(test::runCli({u"totals"_s}, dir.path()).status, 2);
    QCOMPARE(test::runCli({u"totals"_s, u"--period"_s, u"week"_s}, dir.path()).status, 2);
    QCOMPARE(
        test::runCli({u"totals"_s, u"--period"_s, u"current-year"_s, u"--from"_s, u"1.1.04"_s}, dir.path())
            .status,
        2);
}

// Without a printer the window offers a PDF file and, once it is written, says where it is.
void tst_TotalsPrinting::savedPdfTellsWhereItIs() {
    if (!QPrinterInfo::defaultPrinter().isNull()) QSKIP("a printer is set up here; the test would print");
    QTemporaryDir dir;
    LogbookFixture fx;
    fillSeptember2004(fx);
    QVERIFY(fx.save(dir.path()));
    const auto book = xls::loadWorkbook(dir.filePath(u"Skyledger.xls"_s));
    QVERIFY(book.ok());
    ScriptedDialogs dialogs;
    dialogs.yesNoAnswers = {true};
    const QString pdf = dir.filePath(u"Итоги.pdf"_s);
    // The last argument takes the place of the file dialog and returns the chosen path. The sheet
    // is printed as the fixture saved it; no totals are run first.
    QVERIFY(printTotalsOnDefaultPrinter(*book->sheet(u"Лист4"_s), dialogs, nullptr,
                                        [&](QWidget*) { return pdf; }));
    QVERIFY(QFile::exists(pdf));
    const auto messages = dialogs.messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].text, u"Итоги сохранены в файл "_s + QDir::toNativeSeparators(pdf) +
                                   u". Отпечатайте его, когда принтер будет установлен."_s);

    // Cancelled: nothing written, nothing told.
    ScriptedDialogs cancelled;
    cancelled.yesNoAnswers = {true};
    // An empty path means that the file choice was cancelled. The result is still true, so a
    // caller cannot take true to mean that a file was written. Fresh dialogs are used so that the
    // message of the first run does not count.
    QVERIFY(printTotalsOnDefaultPrinter(*book->sheet(u"Лист4"_s), cancelled, nullptr,
                                        [](QWidget*) { return QString(); }));
    QVERIFY(cancelled.messages().isEmpty());
}

// Makes the application object and runs the private slots in the order of their declaration. The
// .moc include after it is needed because the class with Q_OBJECT stands in a .cpp file.
QTEST_MAIN(tst_TotalsPrinting)
#include "tst_TotalsPrinting.moc"
