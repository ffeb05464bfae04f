// Every writer of the logbook on a real small file system, at free-space levels from nothing to
// more than two logbooks: a write either completes or is refused with the old file byte for byte
// as it was and a message that says the disk is full.
#include "support/CliRunner.h"
#include "support/GeneratedLogbook.h"
#include "support/LogbookFixture.h"
#include "support/ReferenceFixture.h"
#include "support/SmallDisk.h"

#include "base/FileReplace.h"
#include "logbook/LogbookBackups.h"
#include "logbook/RecordFlight.h"
#include "workbook/biff/XlsReader.h"
#include "workbook/biff/XlsSave.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;
using namespace skyledger;

namespace {

QString namespaceProblem;

const QString kLogbook = u"Skyledger.xls"_s;

QStringList flight(const QString& date) {
    return {u"txtDate="_s + date, u"cboTyp=Л-39"_s, u"txtTpolChas=1"_s, u"txtTpolMin=00"_s, u"txtHpol=5000"_s,
            u"txtBal=8"_s,        u"txtHn=400"_s,   u"txtHv=3000"_s,    u"optDSMU=1"_s,     u"optForward=1"_s,
            u"optPrivate=1"_s,    u"txtPol=1"_s,    u"txtUpr=5"_s,      u"txtVidKm=4"_s,    u"txtVidSm=5"_s};
}

std::optional<int> flightsIn(const QByteArray& bytes) {
    auto book = xls::readWorkbook(bytes);
    if (!book) return std::nullopt;
    const xls::Worksheet* sheet = book->sheet(u"Лист1"_s);
    if (!sheet) return std::nullopt;
    return summarizeFlights(*sheet).flights;
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}

} // namespace

class TestFullDisk : public QObject {
    Q_OBJECT
    QTemporaryDir work;    // outside the small disk: the originals
    QTemporaryDir diskDir; // the mount point
    QString disk;
    QByteArray logbook;      // 300 flights
    QByteArray olderLogbook; // 299 flights, kept as a backup for restore
    QByteArray database;
    QByteArray importCsv;
    bool mounted = false;

    // Puts the program folder on the small disk as `setUp` wants it, leaves `level` bytes free, runs
    // the command and checks the outcome. Returns whether the command succeeded.
    struct Case {
        QString name;
        QStringList args;
        bool logbookPresent = true;
        bool withBackup = false;
        // what a success must have produced (beyond being a readable logbook)
        std::function<void(const QByteArray& after)> checkSuccess;
        qint64 size = 0; // the size the levels are spread around; 0: the 300-flight logbook's
    };

    void reset(const Case& c) {
        QDir d(disk);
        d.removeRecursively();
        QDir().mkpath(disk);
        QVERIFY(writeBytes(d.filePath(u"FlightTables1.db"_s), database));
        QVERIFY(writeBytes(d.filePath(u"flights.csv"_s), importCsv));
        if (c.logbookPresent) QVERIFY(writeBytes(d.filePath(kLogbook), logbook));
        if (c.withBackup) {
            QVERIFY(d.mkpath(u"Backups"_s));
            QVERIFY(writeBytes(d.filePath(u"Backups/Skyledger_2004-09-01_10-00-00-000.xls"_s), olderLogbook));
        }
    }

    void sweep(const Case& c, int* done, int* refused) {
        const qint64 size = c.size ? c.size : logbook.size();
        // From nothing free to room for the backup, the new file and some: 2.3 logbooks, by ~1/10 logbook.
        QList<qint64> levels;
        for (qint64 l = 0; l <= size * 23 / 10; l += size / 10)
            levels.append(l);
        for (qint64 around : {size, 2 * size})
            for (qint64 d = -8192; d <= 8192; d += 4096)
                levels.append(around + d);
        for (const qint64 level : std::as_const(levels)) {
            reset(c);
            QCOMPARE(test::fillDiskLeaving(QDir(disk).filePath(u"filler"_s), level), QString());
            const QByteArray before = test::fileBytes(QDir(disk).filePath(kLogbook));
            const auto run = test::runCli(c.args, disk, QDate(2005, 1, 20));
            QFile::remove(QDir(disk).filePath(u"filler"_s));
            const QString where = u"%1 with %2 bytes free"_s.arg(c.name).arg(level);
            const QByteArray after = test::fileBytes(QDir(disk).filePath(kLogbook));
            if (run.status == 0) {
                ++*done;
                QVERIFY2(flightsIn(after).has_value(),
                         qPrintable(where + u": the saved logbook does not read"_s));
                c.checkSuccess(after);
            } else {
                ++*refused;
                QVERIFY2(after == before, qPrintable(where + u": refused, but the logbook changed"_s));
                // The CLI prints a refusal on stderr; totals tell it as a message of the run.
                QVERIFY2((run.err + run.out).contains(u"нет места"_s),
                         qPrintable(where + u": "_s + run.err + run.out));
            }
            for (const QString& name : QDir(disk).entryList(QDir::Files | QDir::Hidden))
                QVERIFY2(!isOwnTemporaryName(name, kLogbook), qPrintable(where + u": left "_s + name));
        }
    }

private slots:
    void initTestCase() {
        if (!namespaceProblem.isEmpty())
            QSKIP(qPrintable(u"no private mount namespace for a small tmpfs: "_s + namespaceProblem));
        QVERIFY(work.isValid() && diskDir.isValid());
        disk = diskDir.path();
        QCOMPARE(test::buildSampleReferenceDatabase(work.path()), QString());
        database = test::fileBytes(work.filePath(u"FlightTables1.db"_s));
        const auto bytes = xls::workbookFileBytes(test::generatedLogbook(300));
        QVERIFY(bytes.ok());
        logbook = bytes.value();
        olderLogbook = xls::workbookFileBytes(test::generatedLogbook(299)).value();
        const QStringList header{u"txtDate"_s, u"cboTyp"_s,     u"txtTpolChas"_s, u"txtTpolMin"_s,
                                 u"txtHpol"_s, u"txtBal"_s,     u"txtHn"_s,       u"txtHv"_s,
                                 u"optDSMU"_s, u"optForward"_s, u"optPrivate"_s,  u"txtPol"_s,
                                 u"txtUpr"_s,  u"txtVidKm"_s,   u"txtVidSm"_s};
        importCsv = header.join(u',').toUtf8() + '\n';
        for (int day = 10; day < 13; ++day)
            importCsv += u"%1.01.05,Л-39,1,00,5000,8,400,3000,1,1,1,1,5,4,5\n"_s.arg(day).toUtf8();
        // Room for the program folder, and at the top level two more logbooks and some.
        const QString problem =
            test::mountSmallDisk(disk, database.size() + 4 * logbook.size() + (256 << 10));
        if (!problem.isEmpty()) QSKIP(qPrintable(u"tmpfs cannot be mounted: "_s + problem));
        mounted = true;
    }

    void cleanupTestCase() {
        if (mounted) test::unmountSmallDisk(disk);
    }

    void everyWriterAtEveryLevel() {
        const int original = flightsIn(logbook).value();
        const QList<Case> cases{
            {u"record"_s, QStringList{u"record"_s} + flight(u"10.01.05"_s), true, false,
             [&](const QByteArray& after) { QCOMPARE(flightsIn(after), original + 1); }},
            {u"import"_s,
             {u"import"_s, QDir(disk).filePath(u"flights.csv"_s)},
             true,
             false,
             [&](const QByteArray& after) { QCOMPARE(flightsIn(after), original + 3); }},
            {u"totals"_s,
             {u"totals"_s, u"--period"_s, u"range"_s, u"--from"_s, u"01.10.04"_s, u"--to"_s, u"31.10.04"_s},
             true,
             false,
             [&](const QByteArray& after) { QVERIFY(after != logbook); }},
            {u"ensure"_s,
             {u"ensure"_s},
             false,
             false,
             [&](const QByteArray& after) { QCOMPARE(flightsIn(after), 0); },
             xls::workbookFileBytes(test::generatedLogbook(0)).value().size()},
            {u"restore"_s,
             {u"backups"_s, u"restore"_s, u"2004-09-01_10-00-00-000"_s},
             true,
             true,
             [&](const QByteArray& after) { QCOMPARE(after, olderLogbook); }},
        };
        for (const Case& c : cases) {
            int done = 0, refused = 0;
            sweep(c, &done, &refused);
            if (QTest::currentTestFailed()) return;
            qInfo("%s: %d levels, %d written, %d refused with the old file intact", qPrintable(c.name),
                  done + refused, done, refused);
            // The sweep must see both sides of the edge.
            QVERIFY2(done > 0 && refused > 0, qPrintable(c.name));
        }
    }
};

int main(int argc, char** argv) {
    // Before Qt starts any thread: a user namespace needs a single-threaded process.
    namespaceProblem = test::enterPrivateMountNamespace();
    QCoreApplication app(argc, argv);
    TestFullDisk test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_FullDisk.moc"
