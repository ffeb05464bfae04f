// Stress runs of the logbook's writers as separate processes (outside the default suite: ctest -C
// Stress -L stress): two writers at once on a 10,000-flight logbook, and writers killed at random
// moments. Each recorded flight carries a tag of its own, its exercise number and day (January 2014,
// after every generated flight), so the file shows which flights are in it.
#include "support/GeneratedLogbook.h"
#include "support/LogbookFixture.h"
#include "support/ReferenceFixture.h"
#include "support/TestPaths.h"

#include "base/DateText.h"
#include "base/FileReplace.h"
#include "logbook/LogbookBackups.h"
#include "workbook/biff/XlsReader.h"
#include "workbook/biff/XlsSave.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;
using namespace skyledger;

namespace {

const QString kLogbook = u"Skyledger.xls"_s;
const QStringList kColumns{u"txtDate"_s,    u"cboTyp"_s, u"txtTpolChas"_s, u"txtTpolMin"_s, u"txtHpol"_s,
                           u"txtBal"_s,     u"txtHn"_s,  u"txtHv"_s,       u"optDSMU"_s,    u"optForward"_s,
                           u"optPrivate"_s, u"txtPol"_s, u"txtUpr"_s,      u"txtVidKm"_s,   u"txtVidSm"_s};

constexpr int kExercises = 234; // the sample tables' exercises 1-234
// Computed on first use: the date conversion's own constants are not there yet during static set-up.
double firstTagSerial() {
    static const double serial = dateToSerial(QDate(2014, 1, 1));
    return serial;
}

QStringList flightFields(int tag) {
    const QDate date(2014, 1, tag / kExercises + 1);
    const QStringList values{dateToText(date),
                             u"Л-39"_s,
                             u"1"_s,
                             u"00"_s,
                             u"5000"_s,
                             u"8"_s,
                             u"400"_s,
                             u"3000"_s,
                             u"1"_s,
                             u"1"_s,
                             u"1"_s,
                             u"1"_s,
                             QString::number(tag % kExercises + 1),
                             u"4"_s,
                             u"5"_s};
    QStringList out;
    for (qsizetype i = 0; i < kColumns.size(); ++i)
        out << kColumns[i] + u'=' + values[i];
    return out;
}

QString cliPath() {
    return test::programPath(u"skyledger-cli"_s);
}

// The tags of the recorded flights (the date in A, the exercise in E "Упр.NNN …") in the logbook;
// nullopt when it does not read.
std::optional<QSet<int>> tagsIn(const QString& path) {
    auto book = xls::loadWorkbook(path);
    if (!book) return std::nullopt;
    const xls::Worksheet* sheet = book->sheet(u"Лист1"_s);
    if (!sheet) return std::nullopt;
    QSet<int> tags;
    for (int r = 6; r < sheet->rowCount(); r += 2) {
        const xls::CellValue day = sheet->value(r, 0);
        const xls::CellValue exercise = sheet->value(r, 4);
        if (!day.isNumber() || day.number < firstTagSerial() || !exercise.isText()) continue;
        const int number = exercise.text.mid(4, 3).trimmed().toInt();
        tags.insert(static_cast<int>(day.number - firstTagSerial()) * kExercises + number - 1);
    }
    return tags;
}

// Owns its process. Destroying a QProcess that is still running kills it, so a Writer has to stay
// alive until its command has finished.
struct Writer {
    QString name;
    QStringList tags; // what it records when it succeeds
    std::unique_ptr<QProcess> process;
};

} // namespace

class StressLogbookWriters : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Never reset, and advanced even for a writer that is later refused or killed. A tag thus
    // names one attempt, and a flight found in the file can be traced to it.
    int nextTag = 0;

    QString logbook() const { return dir.filePath(kLogbook); }

    std::unique_ptr<QProcess> start(const QStringList& args) {
        auto p = std::make_unique<QProcess>();
        p->setProgram(cliPath());
        p->setArguments(QStringList{u"--dir"_s, dir.path(), u"--today"_s, u"31.12.2014"_s} + args);
        p->start();
        p->waitForStarted();
        return p;
    }

    // A writer of the given kind with fresh tags.
    Writer writer(const QString& kind) {
        Writer w{kind, {}, {}};
        if (kind == u"record") {
            const int tag = nextTag++;
            w.tags << QString::number(tag);
            w.process = start(QStringList{u"record"_s} + flightFields(tag));
        } else if (kind == u"import") {
            const QString csv = dir.filePath(u"import-%1.csv"_s.arg(nextTag));
            QFile f(csv);
            f.open(QIODevice::WriteOnly);
            f.write(kColumns.join(u',').toUtf8() + '\n');
            for (int i = 0; i < 2; ++i) {
                const int tag = nextTag++;
                w.tags << QString::number(tag);
                QStringList values;
                for (const QString& field : flightFields(tag))
                    values << field.section(u'=', 1);
                f.write(values.join(u',').toUtf8() + '\n');
            }
            f.close();
            w.process = start({u"import"_s, csv});
        } else if (kind == u"totals") {
            w.process = start({u"totals"_s, u"--period"_s, u"range"_s, u"--from"_s, u"01.10.04"_s, u"--to"_s,
                               u"31.10.04"_s});
        } else {
            const auto backups = listBackups(logbook());
            w.process =
                start({u"backups"_s, u"restore"_s, backups.isEmpty() ? u"none"_s : backups.last().id});
        }
        return w;
    }

    void setUpLogbook(int flights) {
        // Copies left from an earlier test would otherwise be listed and could be restored into
        // this one.
        QDir(dir.filePath(u"Backups"_s)).removeRecursively();
        QVERIFY(xls::saveWorkbook(test::generatedLogbook(flights), logbook()).ok());
    }

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        QVERIFY2(QFile::exists(cliPath()), qPrintable(cliPath()));
        QCOMPARE(test::buildSampleReferenceDatabase(dir.path()), QString());
    }

    void twoWritersAtOnce_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("record/record") << u"record"_s << u"record"_s;
        QTest::newRow("record/import") << u"record"_s << u"import"_s;
        QTest::newRow("record/totals") << u"record"_s << u"totals"_s;
    }
    void twoWritersAtOnce() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        setUpLogbook(10000);
        int succeeded = 0, refused = 0;
        QSet<int> expected;
        for (int round = 0; round < 50; ++round) {
            Writer a = writer(first);
            QThread::msleep(QRandomGenerator::global()->bounded(60));
            Writer b = writer(second);
            for (Writer* w : {&a, &b}) {
                QVERIFY(w->process->waitForFinished(120000));
                const bool ok =
                    w->process->exitStatus() == QProcess::NormalExit && w->process->exitCode() == 0;
                if (!ok) {
                    QCOMPARE(w->process->exitCode(), 1);
                    ++refused;
                    continue;
                }
                ++succeeded;
                for (const QString& t : std::as_const(w->tags))
                    expected.insert(t.toInt());
            }
            const auto tags = tagsIn(logbook());
            QVERIFY2(tags.has_value(), "the logbook does not read");
            // Every acknowledged flight is there, no refused one is.
            QCOMPARE(*tags, expected);
        }
        qInfo("%s/%s: 50 rounds, %d commands succeeded, %d refused, %lld flights in the file as acknowledged",
              qPrintable(first), qPrintable(second), succeeded, refused,
              static_cast<long long>(expected.size()));
    }

    // How long an uninterrupted writer of `kind` takes, from its start to its exit (the slowest of
    // three, so that a spread over it reaches past the end).
    qint64 uninterruptedMs(const QString& kind) {
        qint64 slowest = 0;
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer clock;
            clock.start();
            Writer w = writer(kind);
            if (!w.process->waitForFinished(60000)) return -1;
            slowest = std::max(slowest, clock.elapsed());
        }
        return slowest;
    }

    void killedWriters() {
        setUpLogbook(300);
        const QStringList kinds{u"record"_s, u"import"_s, u"totals"_s, u"restore"_s};
        // The kill times are spread over 0..1.2 times a writer's own run: on a fast machine or a
        // slow one, some runs finish and the rest are killed at every stage of the write.
        QHash<QString, qint64> runMs;
        for (const QString& kind : kinds) {
            runMs[kind] = uninterruptedMs(kind);
            QVERIFY2(runMs[kind] >= 0, qPrintable(kind));
        }
        // A copy to restore.
        Writer seed = writer(u"record"_s);
        QVERIFY(seed.process->waitForFinished(60000));
        QCOMPARE(seed.process->exitCode(), 0);
        QSet<int> acknowledged = *tagsIn(logbook());
        int killed = 0, finished = 0;
        for (int run = 0; run < 240; ++run) {
            const QString& kind = kinds[run % kinds.size()];
            Writer w = writer(kind);
            const int killAfter = int(QRandomGenerator::global()->bounded(runMs[kind] * 6 / 5 + 1));
            if (w.process->waitForFinished(killAfter)) {
                ++finished;
            } else {
                w.process->kill();
                ++killed;
                QVERIFY(w.process->waitForFinished(60000));
            }
            const bool ok = w.process->exitStatus() == QProcess::NormalExit && w.process->exitCode() == 0;
            const auto tags = tagsIn(logbook());
            QVERIFY2(tags.has_value(),
                     qPrintable(u"run %1 (%2): the logbook does not open"_s.arg(run).arg(kind)));
            if (kind == u"restore") {
                // A restore puts an older file back: what it holds is the new reference.
                acknowledged = *tags;
                continue;
            }
            if (ok)
                for (const QString& t : std::as_const(w.tags))
                    acknowledged.insert(t.toInt());
            QVERIFY2(tags->contains(acknowledged),
                     qPrintable(u"run %1 (%2): an acknowledged flight is missing"_s.arg(run).arg(kind)));
            // The next write removes what the killed one left.
            Writer next = writer(u"record"_s);
            QVERIFY(next.process->waitForFinished(60000));
            QCOMPARE(next.process->exitCode(), 0);
            acknowledged.insert(next.tags.first().toInt());
            for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
                QVERIFY2(!isOwnTemporaryName(name, kLogbook),
                         qPrintable(u"run %1: %2 left"_s.arg(run).arg(name)));
        }
        qInfo("killed writers: %d runs, %d killed while running, %d finished first (uninterrupted: record "
              "%lld ms, import %lld ms, totals %lld ms, restore %lld ms)",
              killed + finished, killed, finished, static_cast<long long>(runMs[u"record"_s]),
              static_cast<long long>(runMs[u"import"_s]), static_cast<long long>(runMs[u"totals"_s]),
              static_cast<long long>(runMs[u"restore"_s]));
        // Both kinds of run were exercised.
        QVERIFY(finished > 0);
        QVERIFY(killed > 0);
    }
};

// Needs no display: only a QCoreApplication is created, which is enough for QProcess.
QTEST_GUILESS_MAIN(StressLogbookWriters)
#include "stress_LogbookWriters.moc"
