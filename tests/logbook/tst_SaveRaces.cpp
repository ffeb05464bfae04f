// Writers racing each other through two names of one logbook, and a writer racing another program
// that rewrites the logbook in place: every recording that succeeded leaves a logbook that reads
// completely and holds its flight.
#include "support/CliRunner.h"
#include "support/LogbookFixture.h"
#include "support/ReferenceFixture.h"
#include "support/TestPaths.h"

#include "workbook/biff/XlsReader.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;
using namespace skyledger;

namespace {

const QDate kToday(2004, 12, 31);

// The words of a recording of one flight on `day`.
QStringList recordingOn(const QDate& day) {
    return QStringList{u"record"_s, u"txtDate="_s + day.toString(u"dd.MM.yy"_s)} + test::completeL39Words();
}

// The days of the flights on Лист1, or the reader's refusal.
Result<QSet<QDate>> flightDays(const QString& logbook) {
    auto book = xls::loadWorkbook(logbook);
    if (!book) return book.error();
    QSet<QDate> days;
    const xls::Worksheet* sheet = book->sheet(u"Лист1"_s);
    for (int row = 8; sheet && row < sheet->rowCount(); row += 2)
        if (sheet->value(row, 0).isNumber())
            days.insert(QDate(1899, 12, 30).addDays(qint64(sheet->value(row, 0).number)));
    return days;
}

// Another program at work on the logbook in place, over and over until stopped: it opens the file
// under its name, and either writes back the very bytes it read, or changes a 4 KiB block and puts
// it back a moment later. Only the file it opened is ever touched.
class InPlaceRewriter {
public:
    InPlaceRewriter(const QString& path, bool changeABlock)
        : path_(path), changeABlock_(changeABlock), thread_([this] { run(); }) {}
    ~InPlaceRewriter() {
        stop_ = true;
        thread_.join();
    }
    int rounds() const { return rounds_; }

private:
    void run() {
        QRandomGenerator random(25);
        // Unbuffered: each write goes to the file at once, as another program's would.
        const auto writeAt = [](QFile& file, qint64 at, const QByteArray& bytes) {
            if (file.seek(at)) file.write(bytes);
        };
        while (!stop_) {
            QFile file(path_);
            if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) continue;
            const qint64 size = file.size();
            if (changeABlock_ && size > 8192) {
                const qint64 at = random.bounded(int(size - 4096));
                const QByteArray bytes = file.seek(at) ? file.read(4096) : QByteArray();
                if (bytes.size() == 4096) {
                    QByteArray foreign(4096, Qt::Uninitialized);
                    for (char& c : foreign)
                        c = char(random.bounded(256));
                    writeAt(file, at, foreign);
                    std::this_thread::sleep_for(std::chrono::microseconds(300));
                    writeAt(file, at, bytes);
                }
            } else if (size > 0) {
                const QByteArray bytes = file.readAll();
                if (bytes.size() == size) writeAt(file, 0, bytes);
            }
            file.close();
            ++rounds_;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    QString path_;
    bool changeABlock_;
    std::atomic<bool> stop_{false};
    std::atomic<int> rounds_{0};
    std::thread thread_;
};

} // namespace

class TestSaveRaces : public QObject {
    Q_OBJECT

private slots:
    // Two program folders share one logbook, one folder's Skyledger.xls a link to the other's: the
    // writers through both names take one lock, and no flight they reported is lost.
    void twoFoldersSharingOneLogbookThroughALink() {
        const QString cli = test::programDir() + u"/skyledger-cli"_s;
        if (!QFile::exists(cli)) QSKIP("skyledger-cli is not built");
        QTemporaryDir first, second;
        QCOMPARE(test::buildSampleReferenceDatabase(first.path()), QString());
        QCOMPARE(test::buildSampleReferenceDatabase(second.path()), QString());
        QCOMPARE(test::writeNewLogbook(first.path()), QString());
        const QString logbook = first.filePath(u"Skyledger.xls"_s);
        QVERIFY(QFile::link(logbook, second.filePath(u"Skyledger.xls"_s)));

        QSet<QDate> reported;
        QDate day(2001, 1, 1);
        for (int round = 0; round < 50; ++round) {
            QProcess writers[2];
            QDate days[2];
            for (int w = 0; w < 2; ++w) {
                days[w] = day;
                day = day.addDays(1);
                writers[w].start(cli, QStringList{u"--dir"_s, (w == 0 ? first : second).path(), u"--today"_s,
                                                  kToday.toString(u"dd.MM.yyyy"_s)} +
                                          recordingOn(days[w]));
            }
            for (int w = 0; w < 2; ++w) {
                QVERIFY(writers[w].waitForFinished(60000));
                if (writers[w].exitStatus() == QProcess::NormalExit && writers[w].exitCode() == 0)
                    reported.insert(days[w]);
            }
        }
        QVERIFY(QFileInfo(second.filePath(u"Skyledger.xls"_s)).isSymLink());
        const auto days = flightDays(logbook);
        QVERIFY2(days.ok(), qPrintable(days ? QString() : days.error().text()));
        QVERIFY2(reported.size() >= 90, qPrintable(QString::number(reported.size())));
        for (const QDate& d : std::as_const(reported))
            QVERIFY2(days->contains(d), qPrintable(d.toString(Qt::ISODate)));
        QCOMPARE(days->size(), reported.size());
        // Both names keep their copies in one place, beside the file itself.
        QVERIFY(!QDir(second.filePath(u"Backups"_s)).exists());
    }

    void anotherProgramRewritesTheFileInPlace_data() {
        QTest::addColumn<bool>("changeABlock");
        QTest::newRow("the same bytes written back") << false;
        QTest::newRow("a block changed and put back") << true;
    }
    void anotherProgramRewritesTheFileInPlace() {
        QFETCH(bool, changeABlock);
        QTemporaryDir dir;
        QCOMPARE(test::buildSampleReferenceDatabase(dir.path()), QString());
        QCOMPARE(test::writeNewLogbook(dir.path()), QString());
        const QString logbook = dir.filePath(u"Skyledger.xls"_s);

        QSet<QDate> reported;
        int refused = 0;
        int rounds = 0;
        {
            const InPlaceRewriter other(logbook, changeABlock);
            QDate day(2001, 1, 1);
            for (int i = 0; i < 300; ++i, day = day.addDays(1)) {
                const auto run = test::runCli(recordingOn(day), dir.path(), kToday);
                if (run.status == 0)
                    reported.insert(day);
                else
                    ++refused;
            }
            rounds = other.rounds();
        }
        const auto days = flightDays(logbook);
        QVERIFY2(days.ok(), qPrintable(days ? QString() : days.error().text()));
        for (const QDate& d : std::as_const(reported))
            QVERIFY2(days->contains(d), qPrintable(d.toString(Qt::ISODate)));
        QCOMPARE(days->size(), reported.size());
        QVERIFY(rounds > 100);
        qInfo("%d recorded, %d refused while the other program rewrote the file %d times",
              int(reported.size()), refused, rounds);
    }
};

QTEST_GUILESS_MAIN(TestSaveRaces)
#include "tst_SaveRaces.moc"
