// The import of past flights, as the window and the CLI both call it: a CSV file through "Считать"
// and "Записать" into the logbook in one write, its input bounded before anything is read.
#include "entry/FlightImport.h"

#include "base/Progress.h"

#include "support/CliRunner.h"
#include "support/LogbookFixture.h"
#include "support/ReferenceFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <memory>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace Qt::StringLiterals;
using namespace skyledger;

namespace {

const QString kHeader = u"txtDate,cboTyp,txtTpolChas,txtTpolMin,txtHpol,txtBal,txtHn,txtHv,optDSMU,"
                        u"optForward,optPrivate,txtPol,txtUpr,txtVidKm,txtVidSm\n"_s;
const QString kCloudFlight = u",Л-39,1,00,5000,8,400,3000,1,1,1,1,5,4,5\n"_s;

QString writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
    return path;
}

} // namespace

class TestFlightImport : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> folder;
    QDir dir;
    QString logbook;

    FlightImportRequest request(const QString& csv) const {
        return {csv, dir.path(), logbook, QDate(2004, 12, 31)};
    }

private slots:
    void init() {
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        dir = QDir(folder->path());
        QCOMPARE(test::buildSampleReferenceDatabase(dir.path()), QString());
        QCOMPARE(test::writeNewLogbook(dir.path()), QString());
        logbook = dir.filePath(u"Skyledger.xls"_s);
    }

    // The window and `skyledger-cli import` reach the same function: the same file imported either
    // way leaves the same logbook, byte for byte.
    void cliAndCoreWriteTheSameLogbook() {
        QString csv = kHeader;
        for (int day = 1; day <= 40; ++day)
            csv += QDate(2004, 9, 1).addDays(day).toString(u"dd.MM.yy"_s) + kCloudFlight;
        const QString path = writeFile(dir.filePath(u"flights.csv"_s), csv.toUtf8());
        const auto imported = importFlights(request(path));
        QVERIFY2(imported, qPrintable(imported.error().text()));
        QCOMPARE(imported->size(), 40);
        QCOMPARE(imported->first().line, 2);
        QCOMPARE(imported->first().recorded.firstRow, 9);
        QCOMPARE(imported->last().recorded.flightDate, u"11.10.04"_s);
        const QByteArray byCore = test::fileBytes(logbook);

        QFile::remove(logbook);
        QCOMPARE(test::writeNewLogbook(dir.path()), QString());
        const auto run = test::runCli({u"import"_s, path}, dir.path(), QDate(2004, 12, 31));
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QVERIFY(run.out.contains(u"Записано полётов: 40"_s));
        QCOMPARE(test::fileBytes(logbook), byCore);
    }

    // A long file shows its progress in about a hundred steps up to the last flight, then the save.
    void progressGoesToTheLastFlight() {
        QString csv = kHeader;
        for (int day = 0; day < 450; ++day)
            csv += QDate(2003, 1, 1).addDays(day / 3).toString(u"dd.MM.yy"_s) + kCloudFlight;
        const QString path = writeFile(dir.filePath(u"long.csv"_s), csv.toUtf8());
        RecordingProgress progress;
        FlightImportRequest withProgress = request(path);
        withProgress.progress = &progress;
        const auto imported = importFlights(withProgress);
        QVERIFY2(imported, qPrintable(imported.error().text()));
        QCOMPARE(progress.max, 450);
        QVERIFY(progress.values.size() >= 50 && progress.values.size() <= 160);
        QVERIFY(std::is_sorted(progress.values.begin(), progress.values.end()));
        QCOMPARE(progress.values.last(), 450);
        QCOMPARE(progress.statuses.last(), u"Аэротетрадь сохраняется…"_s);
        QVERIFY(progress.statuses.contains(u"Записано полётов: 450 из 450"_s));
        // The summary names what was added: flights, lines, dates and rows.
        QCOMPARE(
            importSummary(imported.value()),
            u"Добавлено полётов: 450 (строки файла 2–451), с 01.01.03 по 30.05.03; Лист1, строки 7–%1."_s.arg(
                imported->last().recorded.firstRow + 1));
        QCOMPARE(importSummary({}), u"В файле нет ни одного полёта: ничего не добавлено."_s);
    }

    // What is not a file of flights is refused before it is read, the logbook untouched.
    void inputRefused_data() {
        QTest::addColumn<QString>("csv");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << u"missing.csv"_s << u"нет."_s;
        QTest::newRow("folder") << u"folder"_s << u"папка"_s;
#ifdef Q_OS_WIN
        QTest::newRow("device") << u"NUL"_s << u"не обычный файл"_s;
#else
        QTest::newRow("device") << u"/dev/zero"_s << u"не обычный файл"_s;
        QTest::newRow("fifo") << u"fifo"_s << u"не обычный файл"_s;
#endif
        QTest::newRow("beyond the bound") << u"huge.csv"_s << u"слишком велик: допустимо не больше 16 МБ"_s;
        QTest::newRow("empty") << u"empty.csv"_s << u"пуст"_s;
        QTest::newRow("unknown column") << u"columns.csv"_s << u"строка 1: Столбец «txtНет»"_s;
    }
    void inputRefused() {
        QFETCH(QString, csv);
        QFETCH(QString, message);
        QVERIFY(dir.mkdir(u"folder"_s));
#ifdef Q_OS_UNIX
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(u"fifo"_s)).constData(), 0600), 0);
#endif
        QFile huge(dir.filePath(u"huge.csv"_s));
        QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(kMaxImportFileBytes + 1));
        huge.close();
        writeFile(dir.filePath(u"empty.csv"_s), {});
        writeFile(dir.filePath(u"columns.csv"_s), "txtDate,txtНет\n01.01.04,1\n");
        const QByteArray before = test::fileBytes(logbook);

        const auto imported = importFlights(request(dir.filePath(csv)));
        QVERIFY(!imported);
        QVERIFY2(imported.error().text().contains(message), qPrintable(imported.error().text()));
        QVERIFY2(imported.error().text().contains(u"Ничего не записано"_s),
                 qPrintable(imported.error().text()));
        QCOMPARE(test::fileBytes(logbook), before);
    }

    // A file of a million flights is refused at the first one the sheet has no room for, before
    // any flight is made and without the rest of the file split into lines.
    void moreFlightsThanTheSheetTakes() {
        QByteArray csv = "cboTyp,txtTpolChas,txtTpolMin\n";
        const QByteArray line = u"Л-39,1,00\n"_s.toUtf8();
        csv.reserve(csv.size() + 1'000'000 * line.size());
        for (int i = 0; i < 1'000'000; ++i)
            csv += line;
        QVERIFY(csv.size() < kMaxImportFileBytes);
        const QString path = writeFile(dir.filePath(u"million.csv"_s), csv);
        csv = {};
        const QByteArray before = test::fileBytes(logbook);

        const auto imported = importFlights(request(path));
        QVERIFY(!imported);
        // A new logbook's free block is row 7 (the first flight's month caption goes there); the last
        // block that leaves room for the empty one below it starts on row 65533: (65533 - 7) / 2 + 1.
        QVERIFY2(imported.error().text().startsWith(
                     u"Файл «million.csv», строка 32766: на листе «Лист1» осталось место не больше чем для "
                     u"32764 полётов"_s),
                 qPrintable(imported.error().text()));
        QCOMPARE(test::fileBytes(logbook), before);
    }
};

QTEST_GUILESS_MAIN(TestFlightImport)
#include "tst_FlightImport.moc"
