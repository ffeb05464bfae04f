// skyledger-cli print: the pages of a two-year logbook read back with poppler (every flight once,
// whole on its page, the headings and page numbers on every page, each month's totals as a totals
// run gives them), the logbook left as it was, and every refusal with its exit status.
#include "support/CliRunner.h"
#include "support/LogbookFixture.h"
#include "support/TotalsFixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace skyledger;
using skyledger::test::FixtureFlight;
using skyledger::test::LogbookFixture;

namespace {

// 2003 and 2004: a flight on three days of four, a second one on every fifth day. Each flight's
// exercise text ("полёт N") and its cloud top and base (M: 1000 + N over 5000 + N) are its own.
struct TwoYears {
    LogbookFixture fx;
    int flights = 0;
    TwoYears() {
        for (QDate d(2003, 1, 1); d.year() <= 2004; d = d.addDays(1)) {
            if (d.dayOfYear() % 4 == 0) continue;
            for (int k = 0; k < (d.dayOfYear() % 5 == 0 ? 2 : 1); ++k) {
                FixtureFlight f;
                f.date = d;
                f.dayNight = flights % 3 ? u"Д"_s : u"Н"_s;
                f.exercise = LogbookFixture::exerciseText(1 + flights % 40, u"полёт %1"_s.arg(flights));
                f.totalMinutes = 40 + flights % 50;
                f.hoodMinutes = flights % 7 ? 0 : 20;
                f.smuMinutes = flights % 5 ? 0 : 25;
                f.cloudMinutes = flights % 10 ? 0 : 10;
                f.takeoffs = flights % 11 ? 0 : 1;
                f.approaches = 1 + flights % 2;
                f.landings = 1;
                fx.flight(f);
                const int row = fx.nextRow() - 2;
                fx.flightsSheet().setNumber(row, 12, 1000 + flights);
                fx.flightsSheet().setNumber(row + 1, 12, 5000 + flights);
                ++flights;
            }
        }
    }
};

bool havePoppler() {
    return !QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty() &&
           !QStandardPaths::findExecutable(u"pdftoppm"_s).isEmpty();
}

// The text of every page, laid out as on the page.
QStringList pdfPages(const QString& pdf) {
    QProcess p;
    p.start(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) return {};
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

QString simplified(const QString& text) {
    return text.simplified();
}

} // namespace

class tst_CliPrint : public QObject {
    Q_OBJECT
private slots:
    void twoYearsReadBack();
    void monthOfTodayByDefault();
    void longTextsReadWhole();
    void refusals_data();
    void refusals();
};

void tst_CliPrint::twoYearsReadBack() {
    if (!havePoppler()) QSKIP("poppler-utils (pdftotext, pdftoppm) are not installed");
    QTemporaryDir dir;
    TwoYears two;
    QVERIFY(two.fx.save(dir.path()));
    QFile header(dir.filePath(u"PrintHeader.txt"_s));
    QVERIFY(header.open(QIODevice::WriteOnly));
    header.write(u"Ст. лейтенант Петров П. П.\n"_s.toUtf8());
    header.close();
    const QString logbook = dir.filePath(u"Skyledger.xls"_s);
    const QByteArray before = test::fileBytes(logbook);
    const QString pdf = dir.filePath(u"Аэротетрадь.pdf"_s);

    const auto run =
        test::runCli({u"--json"_s, u"print"_s, u"--period"_s, u"all"_s, u"--out"_s, pdf}, dir.path());
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const QJsonObject report = QJsonDocument::fromJson(run.out.toUtf8()).object();
    QCOMPARE(report.value(u"flights"_s).toInt(), two.flights);
    QCOMPARE(test::fileBytes(logbook), before); // printing never changes the logbook

    const QStringList pages = pdfPages(pdf);
    QCOMPARE(pages.size(), report.value(u"pages"_s).toInt());
    QVERIFY(pages.size() > 50);
    QMap<int, int> pageOfTop, pageOfBase, exerciseSeen;
    static const QRegularExpression exercise(u"Упр\\.\\s+\\d+ полёт (\\d+)\\b"_s);
    static const QRegularExpression number(u"\\b(\\d{4})\\b"_s);
    for (int p = 0; p < pages.size(); ++p) {
        const QString& page = pages[p];
        QVERIFY2(page.contains(u"Ст. лейтенант Петров П. П."_s), qPrintable(u"page %1"_s.arg(p + 1)));
        QVERIFY2(page.contains(u"Номер упражнения и краткое"_s), qPrintable(u"page %1"_s.arg(p + 1)));
        QVERIFY2(page.contains(u"Стр. %1 из %2"_s.arg(p + 1).arg(pages.size())),
                 qPrintable(u"page %1"_s.arg(p + 1)));
        QVERIFY2(!page.contains(u'#'), qPrintable(page));
        for (auto m = exercise.globalMatch(page); m.hasNext();)
            ++exerciseSeen[m.next().captured(1).toInt()];
        for (auto m = number.globalMatch(page); m.hasNext();) {
            const int n = m.next().captured(1).toInt();
            if (n >= 1000 && n < 1000 + two.flights) pageOfTop[n - 1000] = p;
            if (n >= 5000 && n < 5000 + two.flights) pageOfBase[n - 5000] = p;
        }
    }
    // Every flight once, its two rows on one page.
    QCOMPARE(exerciseSeen.size(), two.flights);
    for (int f = 0; f < two.flights; ++f) {
        QCOMPARE(exerciseSeen.value(f), 1);
        QVERIFY2(pageOfTop.contains(f) && pageOfTop.value(f) == pageOfBase.value(f, -1),
                 qPrintable(u"flight %1"_s.arg(f)));
    }

    // Each month's totals line reads what a totals run for that month gives in row 17: the label,
    // then the figures of F-J, O and Q-S (a zero total is left blank, as on the totals sheet). The
    // runs write their totals, so they get a copy.
    QTemporaryDir runs;
    QVERIFY(QFile::copy(logbook, runs.filePath(u"Skyledger.xls"_s)));
    const QString all = simplified(pages.join(u'\n'));
    for (int month = 0; month < 24; ++month) {
        const QDate day(2003 + month / 12, 1 + month % 12, 15);
        const auto totals = test::runCli({u"totals"_s, u"--period"_s, u"current-month"_s}, runs.path(), day);
        QVERIFY2(totals.status == 0, qPrintable(totals.err));
        const QString row17 = totals.out.section(u"\n17: "_s, 1).section(u'\n', 0, 0);
        const QStringList cells = row17.split(u" | "_s);
        QCOMPARE(cells.size(), 21);
        QStringList shown{simplified(cells[4])};
        for (int col : {5, 6, 7, 8, 9, 14, 16, 17, 18})
            if (!cells[col].isEmpty() && cells[col] != u"0" && cells[col] != u"0:00") shown << cells[col];
        QVERIFY2(shown.size() > 5, qPrintable(row17));
        QVERIFY2(all.contains(shown.join(u' ')), qPrintable(shown.join(u' ')));
    }
    // The period's totals close the print, and its figures are read whole (no ###) though they pass
    // 100 h.
    QVERIFY(pages.last().contains(u"Всего с 01.01.03 по 31.12.04"_s));
    QVERIFY(pages.last().contains(u"Проверил: ____________ «__» ________ 20__ г."_s));

    // Landscape pages.
    QProcess p;
    p.start(u"pdftoppm"_s,
            {u"-png"_s, u"-r"_s, u"30"_s, u"-f"_s, u"1"_s, u"-singlefile"_s, pdf, dir.filePath(u"page"_s)});
    QVERIFY(p.waitForFinished(60000));
    const QImage first(dir.filePath(u"page.png"_s));
    QVERIFY(!first.isNull());
    QVERIFY(first.width() > first.height());
    // Set SKYLEDGER_KEEP_LOGBOOK_PNG to a path prefix to look at the first page and the one where
    // the first month's totals stand.
    const QByteArray keep = qgetenv("SKYLEDGER_KEEP_LOGBOOK_PNG");
    if (!keep.isEmpty()) {
        const int totalsPage =
            static_cast<int>(std::find_if(pages.begin(), pages.end(),
                                          [](const QString& t) { return t.contains(u"Проверил"_s); }) -
                             pages.begin() + 1);
        for (const auto& [page, name] : {std::pair{1, u"-first"_s}, std::pair{totalsPage, u"-totals"_s}}) {
            QProcess big;
            big.start(u"pdftoppm"_s,
                      {u"-png"_s, u"-r"_s, u"90"_s, u"-f"_s, QString::number(page), u"-l"_s,
                       QString::number(page), u"-singlefile"_s, pdf, QString::fromLocal8Bit(keep) + name});
            QVERIFY(big.waitForFinished(60000));
        }
    }
}

// Without --period the month of today is printed, closed by its totals and the signature line.
void tst_CliPrint::monthOfTodayByDefault() {
    if (!havePoppler()) QSKIP("poppler-utils (pdftotext, pdftoppm) are not installed");
    QTemporaryDir dir;
    TwoYears two;
    QVERIFY(two.fx.save(dir.path()));
    const QString pdf = dir.filePath(u"month.pdf"_s);
    const auto run = test::runCli({u"print"_s, u"--out"_s, pdf}, dir.path(), QDate(2004, 2, 20));
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QVERIFY2(run.out.contains(u"Аэротетрадь сохранена в файл "_s + QDir::toNativeSeparators(pdf)),
             qPrintable(run.out));
    const QString text = simplified(pdfPages(pdf).join(u'\n'));
    QVERIFY(text.contains(u"Февраль 2004 г."_s));
    QVERIFY(!text.contains(u"Январь 2004 г."_s));
    QVERIFY(!text.contains(u"Март 2004 г."_s));
    QVERIFY(text.contains(u"Всего за Февраль 2004 г."_s));
    QVERIFY(text.contains(u"Skyledger.xls"_s)); // no header set: the file's name
    QVERIFY(text.contains(u"Проверил: ____________ «__» ________ 20__ г."_s));
}

// An exercise text longer than its cell wraps or shrinks within the flight's two rows, and every
// word of it is on the page; so are a long flight's hours.
void tst_CliPrint::longTextsReadWhole() {
    if (!havePoppler()) QSKIP("poppler-utils (pdftotext, pdftoppm) are not installed");
    QTemporaryDir dir;
    LogbookFixture fx;
    FixtureFlight f;
    f.date = QDate(2004, 9, 20);
    f.exercise = LogbookFixture::exerciseText(
        12, u"Полёт на сложный пилотаж в зоне: виражи, боевые развороты, петля Нестерова, полупетля, "
            u"переворот; экипаж: капитан Сидоров, старший лейтенант Петров"_s);
    f.totalMinutes = 9 * 60 + 7;
    f.smuMinutes = 125;
    fx.flight(f);
    QVERIFY(fx.save(dir.path()));
    const QString pdf = dir.filePath(u"long.pdf"_s);
    const auto run = test::runCli({u"print"_s, u"--out"_s, pdf}, dir.path(), QDate(2004, 9, 24));
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const QString text = simplified(pdfPages(pdf).join(u' '));
    for (const QString& word : f.exercise.split(u' ', Qt::SkipEmptyParts))
        QVERIFY2(text.contains(word), qPrintable(word + u" missing from: "_s + text));
    QVERIFY(text.contains(u"9:07"_s));
    QVERIFY(text.contains(u"2:05"_s));
    QVERIFY(!text.contains(u'#'));
}

void tst_CliPrint::refusals_data() {
    QTest::addColumn<QString>("logbook"); // none, empty, flights
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    const QString out = u"OUT"_s;
    QTest::newRow("no logbook") << u"none"_s << QStringList{u"--out"_s, out} << 1 << u"Skyledger.xls"_s;
    QTest::newRow("logbook without entries") << u"empty"_s << QStringList{u"--out"_s, out} << 1
                                             << u"Аэротетрадь не заполнена. Подбивать нечего."_s;
    QTest::newRow("month without flights")
        << u"flights"_s << QStringList{u"--period"_s, u"last-month"_s, u"--out"_s, out} << 1
        << u"Записи за указанный период отсутствуют. Проверьте заполнение подённого налёта."_s;
    QTest::newRow("range without flights")
        << u"flights"_s << QStringList{u"--period"_s, u"range"_s,    u"--from"_s, u"01.01.05"_s,
                                       u"--to"_s,     u"31.01.05"_s, u"--out"_s,  out}
        << 1 << u"Записи за указанный период отсутствуют."_s;
    QTest::newRow("unreadable date") << u"flights"_s
                                     << QStringList{u"--period"_s, u"range"_s,    u"--from"_s, u"1 мая"_s,
                                                    u"--to"_s,     u"31.05.05"_s, u"--out"_s,  out}
                                     << 1 << u"Начальная дата периода «1 мая» не читается как дата."_s;
    QTest::newRow("file that cannot be written")
        << u"flights"_s << QStringList{u"--period"_s, u"all"_s, u"--out"_s, u"missing/folder/a.pdf"_s} << 1
        << u"Не удалось записать файл PDF"_s;
    QTest::newRow("no file") << u"flights"_s << QStringList{u"--period"_s, u"all"_s} << 2
                             << u"Укажите файл --out"_s;
    QTest::newRow("not a pdf") << u"flights"_s << QStringList{u"--out"_s, u"a.png"_s} << 2
                               << u"должен оканчиваться на .pdf"_s;
    QTest::newRow("unknown period") << u"flights"_s << QStringList{u"--period"_s, u"week"_s, u"--out"_s, out}
                                    << 2 << u"Неизвестный период «week»"_s;
    QTest::newRow("dates without range")
        << u"flights"_s << QStringList{u"--period"_s, u"all"_s, u"--from"_s, u"01.01.04"_s, u"--out"_s, out}
        << 2 << u"Даты --from и --to задаются только с --period range"_s;
    QTest::newRow("range without dates")
        << u"flights"_s
        << QStringList{u"--period"_s, u"current-year"_s, u"--to"_s, u"01.01.04"_s, u"--out"_s, out} << 2
        << u"Даты --from и --to задаются только с --period range"_s;
}

void tst_CliPrint::refusals() {
    QFETCH(QString, logbook);
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, message);
    QTemporaryDir dir;
    if (logbook == u"empty") QVERIFY(LogbookFixture().save(dir.path()));
    if (logbook == u"flights") {
        LogbookFixture fx;
        FixtureFlight f;
        f.date = QDate(2004, 9, 20);
        f.totalMinutes = 60;
        fx.flight(f);
        QVERIFY(fx.save(dir.path()));
    }
    const QString pdf = dir.filePath(u"out.pdf"_s);
    for (QString& a : args) {
        if (a == u"OUT") a = pdf;
        if (a.startsWith(u"missing/")) a = dir.filePath(a);
    }
    const auto run = test::runCli(QStringList{u"print"_s} + args, dir.path(), QDate(2004, 9, 24));
    QCOMPARE(run.status, status);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(!QFile::exists(pdf));
}

QTEST_MAIN(tst_CliPrint)
#include "tst_CliPrint.moc"
