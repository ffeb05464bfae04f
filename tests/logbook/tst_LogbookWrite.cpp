// One writer at a time, edits by others noticed, our leftovers cleaned, the copies kept before each
// write, restoring one and taking the last write back.
#include "support/CliRunner.h"
#include "support/LockFileHost.h"
#include "support/LogbookFixture.h"
#include "support/ReferenceFixture.h"

#include "base/FileReplace.h"
#include "base/FileWriteLock.h"
#include "logbook/LogbookBackups.h"
#include "logbook/LogbookWrite.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;
using namespace skyledger;
using namespace std::chrono_literals;

namespace {

QStringList flight(const QString& date) {
    return {u"record"_s,        u"txtDate="_s + date, u"cboTyp=Л-39"_s,  u"txtTpolChas=1"_s,
            u"txtTpolMin=00"_s, u"txtHpol=5000"_s,    u"txtBal=8"_s,     u"txtHn=400"_s,
            u"txtHv=3000"_s,    u"optDSMU=1"_s,       u"optForward=1"_s, u"optPrivate=1"_s,
            u"txtPol=1"_s,      u"txtUpr=5"_s,        u"txtVidKm=4"_s,   u"txtVidSm=5"_s};
}

// WriteOnly truncates and rewrites the file in place, so it stays the same file under all its
// names. The hard link test depends on this. A file that does not open or a short write gives
// false.
bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Output that is not a JSON object parses to an empty object, so a lookup in it yields an
// undefined value and the comparison fails instead of crashing.
QJsonObject json(const test::CliRun& run) {
    return QJsonDocument::fromJson(run.out.toUtf8()).object();
}

// A copy kept at `isoTime`, before a recording, or before a totals run when the time ends in "T".
LogbookBackup backupAt(QString isoTime) {
    const bool totals = isoTime.endsWith(u'T');
    if (totals) isoTime.chop(1);
    const QDateTime t = QDateTime::fromString(isoTime, Qt::ISODate);
    const WriteReason before =
        totals ? WriteReason::totals(t.date(), t.date()) : WriteReason::recording(t.date());
    return {t.toString(u"yyyy-MM-dd_HH-mm-ss-zzz"_s), t, {}, 0, before};
}

} // namespace

class TestLogbookWrite : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Set in initTestCase(), once the temporary folder is known to be valid.
    QString logbook;
    // Seconds added to 12:00:00 on 24.09.2004, one more for each time the clock is asked:
    // 12:00:00, 12:00:01 and so on. It is not reset between tests, so the time keeps moving
    // forward over the whole run.
    int clockTicks = 0;

    test::CliRun cli(const QStringList& args) { return test::runCli(args, dir.path(), QDate(2004, 9, 30)); }

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        QCOMPARE(test::buildSampleReferenceDatabase(dir.path()), QString());
        logbook = dir.filePath(u"Skyledger.xls"_s);
        FileWriteLock::setDefaultWait(300ms);
        // Each write a second apart, so the copies' names tell their order.
        LogbookWrite::setClock(
            [this] { return QDateTime(QDate(2004, 9, 24), QTime(12, 0)).addSecs(clockTicks++); });
    }

    void init() {
        QDir(dir.filePath(u"Backups"_s)).removeRecursively();
        // removeRecursively() does nothing when the name belongs to a plain file, which is what
        // aCopyThatCannotBeKeptRefusesTheWrite() leaves behind. Without this line the tests after
        // it could keep no copies.
        QFile::remove(dir.filePath(u"Backups"_s));
        // Deleting first makes the new logbook a new file, without the permissions or contents the
        // previous test gave it.
        QFile::remove(logbook);
        QCOMPARE(test::writeNewLogbook(dir.path()), QString());
    }

    void aSecondWriterWaitsThenRefusesNamingTheHolder() {
        const QByteArray before = test::fileBytes(logbook);
        auto held = FileWriteLock::acquire(logbook);
        QVERIFY(held.ok());
        const auto run = cli(flight(u"24.09.04"_s));
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(u"процесс %1"_s.arg(QCoreApplication::applicationPid())),
                 qPrintable(run.err));
        QCOMPARE(test::fileBytes(logbook), before);
        held = Error{};
        QCOMPARE(cli(flight(u"24.09.04"_s)).status, 0);
    }

    void aLockLeftByADeadProgramIsTakenOver() {
        // A process number beyond any the system hands out, on this computer.
        QVERIFY(writeBytes(FileWriteLock::lockFilePath(logbook),
                           "2147483646\nskyledger-cli\n" + test::lockFileHostName() + '\n'));
        const auto run = cli(flight(u"24.09.04"_s));
        QVERIFY2(run.status == 0, qPrintable(run.err));
    }

    void aFileChangedBetweenReadAndSaveIsNotOverwritten_data() {
        QTest::addColumn<bool>("sameSize");
        QTest::newRow("grown by a byte") << false;
        // Compared piece by piece: the change lies in the last piece.
        QTest::newRow("last byte changed") << true;
    }
    void aFileChangedBetweenReadAndSaveIsNotOverwritten() {
        QFETCH(bool, sameSize);
        auto write = LogbookWrite::begin(logbook);
        QVERIFY(write.ok());
        auto book = write->load();
        QVERIFY(book.ok());
        QByteArray outside = test::fileBytes(logbook);
        if (sameSize)
            outside.back() = char(outside.back() ^ 0x01);
        else
            outside += "x";
        QVERIFY(writeBytes(logbook, outside));
        const auto saved = write->save(book.value(), WriteReason::recording(QDate(2004, 9, 24)));
        QVERIFY(!saved.ok());
        QVERIFY(saved.error().message.contains(u"изменена другой программой"_s));
        QCOMPARE(test::fileBytes(logbook), outside);
    }

    void ourLeftoversGoTheUsersFilesAndTheModeStay() {
        const QStringList ours{u".Skyledger.xls.tmp-AbC123"_s, u".Skyledger.xls.tmp-000000"_s};
        const QStringList theirs{u".Skyledger.xls.tmp-AbC"_s, u"Skyledger.xls.backup"_s,
                                 u".Other.xls.tmp-AbC123"_s};
        for (const QString& name : ours + theirs)
            QVERIFY(writeBytes(dir.filePath(name), "left"));
        QVERIFY(QFile::setPermissions(logbook, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        QCOMPARE(cli(flight(u"24.09.04"_s)).status, 0);
        for (const QString& name : ours)
            QVERIFY2(!QFile::exists(dir.filePath(name)), qPrintable(name));
        for (const QString& name : theirs) {
            QVERIFY2(QFile::exists(dir.filePath(name)), qPrintable(name));
            QFile::remove(dir.filePath(name));
        }
#ifdef Q_OS_WIN
        // Windows keeps no group or other bits; the file stays one the pilot can write to.
        QVERIFY(QFile::permissions(logbook) & QFile::WriteOwner);
#else
        QCOMPARE(QFile::permissions(logbook) & 0x7077,
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
#endif
    }

    // What a killed write leaves in Backups/ (a copy or the record of the last write half made) is
    // ours and goes with the next write; anything else there stays.
    void ourLeftoversInBackupsGo() {
        QCOMPARE(cli(flight(u"24.09.04"_s)).status, 0);
        const QDir backups(dir.filePath(u"Backups"_s));
        const QStringList ours{u".last-write.json.tmp-AbC123"_s,
                               u".Skyledger_2004-09-24_12-00-00-000_record-20040924.xls.tmp-xY0123"_s,
                               u".Skyledger_2004-09-24_12-00-00-000.xls.tmp-xY0124"_s};
        const QStringList theirs{u".notes.txt.tmp-AbC123"_s, u".Skyledger_копия.xls.tmp-AbC123"_s,
                                 u"last-write.json.tmp-AbC123"_s};
        for (const QString& name : ours + theirs)
            QVERIFY(writeBytes(backups.filePath(name), "left"));
        QCOMPARE(cli(flight(u"25.09.04"_s)).status, 0);
        for (const QString& name : ours)
            QVERIFY2(!backups.exists(name), qPrintable(name));
        for (const QString& name : theirs)
            QVERIFY2(backups.exists(name), qPrintable(name));
    }

    // Links planted where we write or read: the record of the last write and a copy's name point
    // at a file outside, the lock is a link to nowhere. Nothing outside changes, nothing is
    // blocked, and a link among the copies is neither listed nor restored.
    // Links planted where the program writes (on Windows hard links: a symbolic link needs a
    // privilege there, and Wine makes none).
    void plantedLinksAreNotFollowed() {
        QTemporaryDir outside;
        const QString victim = outside.filePath(u"victim.txt"_s);
        QVERIFY(writeBytes(victim, "not yours"));
        const QDir backups(dir.filePath(u"Backups"_s));
        QVERIFY(QDir().mkpath(backups.path()));
        const auto plant = [](const QString& target, const QString& link) {
#ifdef Q_OS_WIN
            return CreateHardLinkW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(link).utf16()),
                                   reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(target).utf16()),
                                   nullptr) != 0;
#else
            return QFile::link(target, link);
#endif
        };
        QVERIFY(plant(victim, backups.filePath(u"last-write.json"_s)));
#ifndef Q_OS_WIN
        QVERIFY(QFile::link(outside.filePath(u"nowhere"_s), FileWriteLock::lockFilePath(logbook)));
#endif
        const QString planted = backups.filePath(u"Skyledger_2004-01-01_00-00-00-000.xls"_s);
        QVERIFY(plant(victim, planted));

        const auto run = cli(flight(u"24.09.04"_s));
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QCOMPARE(test::fileBytes(victim), QByteArray("not yours"));
        QVERIFY(!QFileInfo(backups.filePath(u"last-write.json"_s)).isSymLink());
        QVERIFY(readLastWrite(logbook).has_value());
        QVERIFY(!QFileInfo::exists(outside.filePath(u"nowhere"_s)));
#ifdef Q_OS_WIN
        // A hard link is a file of its own there, listed as a copy; restoring it is refused all the same.
        QCOMPARE(listBackups(logbook).size(), qsizetype(2));
#else
        QCOMPARE(listBackups(logbook).size(), qsizetype(1));
#endif
        QCOMPARE(cli({u"backups"_s, u"restore"_s, u"2004-01-01_00-00-00-000"_s}).status, 1);
        QCOMPARE(test::fileBytes(victim), QByteArray("not yours"));
#ifdef Q_OS_WIN
        QVERIFY(QFileInfo::exists(planted));
#else
        QVERIFY(QFileInfo(planted).isSymLink());
#endif
        QFile::remove(planted);
    }

    void rotationKeepsThirtyAndTheNewestOfEachMonth_data() {
        QTest::addColumn<QStringList>("times"); // newest first
        QTest::addColumn<QStringList>("dropped");
        QStringList thirtyOne;
        for (int i = 0; i < 31; ++i)
            thirtyOne << QDateTime(QDate(2004, 9, 24), QTime(12, 0)).addSecs(-i).toString(Qt::ISODate);
        QTest::newRow("31 in one day: the oldest goes")
            << thirtyOne << QStringList{backupAt(thirtyOne.last()).id};
        QStringList older = thirtyOne.mid(0, 30);
        older << u"2004-08-31T10:00:00"_s << u"2004-08-01T10:00:00"_s << u"2002-10-05T10:00:00"_s
              << u"2002-09-30T10:00:00"_s;
        QTest::newRow("beyond 30: one a month for 24 months")
            << older
            << QStringList{backupAt(u"2004-08-01T10:00:00"_s).id, backupAt(u"2002-09-30T10:00:00"_s).id};
        // Forty totals runs after a recording: the newest five of them stay, and so does the
        // recording's copy, which no totals run counts against.
        QStringList totals;
        QStringList totalsDropped;
        for (int i = 0; i < 40; ++i) {
            const QString t = QDateTime(QDate(2004, 9, 24), QTime(12, 0)).addSecs(-i).toString(Qt::ISODate);
            totals << t + u'T';
            if (i >= 5) totalsDropped << backupAt(t).id;
        }
        totals << u"2004-09-01T10:00:00"_s;
        QTest::newRow("totals runs push out only totals runs' copies") << totals << totalsDropped;
    }
    void rotationKeepsThirtyAndTheNewestOfEachMonth() {
        QFETCH(QStringList, times);
        QFETCH(QStringList, dropped);
        QList<LogbookBackup> list;
        for (const QString& t : times)
            list << backupAt(t);
        QCOMPARE(backupsToDrop(list, QDate(2004, 9, 24)), dropped);
    }

    void backupsListRestoreAndUndo() {
        const QByteArray empty = test::fileBytes(logbook);
        QCOMPARE(cli(flight(u"24.09.04"_s)).status, 0);
        const QByteArray one = test::fileBytes(logbook);
        QCOMPARE(cli(flight(u"25.09.04"_s)).status, 0);
        const QByteArray two = test::fileBytes(logbook);

        const auto listed = cli({u"--json"_s, u"backups"_s});
        QCOMPARE(listed.status, 0);
        const QJsonArray backups = json(listed)[u"backups"_s].toArray();
        QCOMPARE(backups.size(), 2);
        const QJsonObject newest = backups[0].toObject();
        QCOMPARE(newest.keys(),
                 (QStringList{u"before"_s, u"bytes"_s, u"flights"_s, u"id"_s, u"last_flight"_s, u"time"_s}));
        QCOMPARE(newest[u"before"_s].toString(), u"запись полёта за 25.09.04"_s);
        QCOMPARE(backups[1].toObject()[u"before"_s].toString(), u"запись полёта за 24.09.04"_s);
        QCOMPARE(newest[u"flights"_s].toInt(), 1);
        QCOMPARE(newest[u"last_flight"_s].toString(), u"24.09.04"_s);
        QCOMPARE(newest[u"bytes"_s].toInteger(), one.size());
        QCOMPARE(backups[1].toObject()[u"flights"_s].toInt(), 0);
        QVERIFY(backups[1].toObject()[u"last_flight"_s].isNull());
        QVERIFY(QDateTime::fromString(newest[u"time"_s].toString(), u"yyyy-MM-ddTHH:mm:ss"_s).isValid());

        // Undo takes back the second flight, once.
        const auto undone = cli({u"--json"_s, u"undo"_s});
        QCOMPARE(undone.status, 0);
        QCOMPARE(json(undone), (QJsonObject{{u"undone"_s, QJsonObject{{u"backup"_s, newest[u"id"_s]}}}}));
        QCOMPARE(test::fileBytes(logbook), one);
        QCOMPARE(cli({u"undo"_s}).status, 1);
        QCOMPARE(test::fileBytes(logbook), one);

        // Restoring the empty logbook keeps the current one as a copy first.
        const QString oldest = backups[1].toObject()[u"id"_s].toString();
        const auto restored = cli({u"--json"_s, u"backups"_s, u"restore"_s, oldest});
        QVERIFY2(restored.status == 0, qPrintable(restored.err));
        QCOMPARE(test::fileBytes(logbook), empty);
        const QString kept = json(restored)[u"restored"_s].toObject()[u"kept"_s].toString();
        QCOMPARE(test::fileBytes(findBackup(logbook, kept)->path), one);
        QCOMPARE(cli({u"backups"_s, u"restore"_s, u"1999-01-01_00-00-00-000"_s}).status, 1);
        Q_UNUSED(two);
    }

    // The copy kept before a write is a file of its own: neither a change made in place through
    // another name of the old file (a hard link the pilot made, a program that kept it open) nor
    // one to the new logbook reaches it.
    void theCopyIsAFileOfItsOwn() {
        const QString otherName = dir.filePath(u"другое имя.xls"_s);
#ifdef Q_OS_WIN
        QVERIFY(CreateHardLinkW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(otherName).utf16()),
                                reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(logbook).utf16()),
                                nullptr));
#else
        QVERIFY(::link(QFile::encodeName(logbook).constData(), QFile::encodeName(otherName).constData()) ==
                0);
#endif
        const QByteArray before = test::fileBytes(logbook);
        QCOMPARE(cli(flight(u"24.09.04"_s)).status, 0);
        const QList<LogbookBackup> copies = listBackups(logbook);
        QCOMPARE(copies.size(), qsizetype(1));
        QFile old(otherName);
        QVERIFY(old.open(QIODevice::ReadWrite) && old.write("changed in place") > 0);
        old.close();
        QFile now(logbook);
        QVERIFY(now.open(QIODevice::ReadWrite) && now.write("changed in place") > 0);
        now.close();
        QCOMPARE(test::fileBytes(copies[0].path), before);
        QFile::remove(otherName);
    }

    // Totals run again for the same period make the same file: nothing is written, no copy kept,
    // and undo still takes back the last real write.
    void aSaveOfTheSameBytesWritesNothing() {
        QCOMPARE(cli(flight(u"24.09.04"_s)).status, 0);
        const QStringList totals{u"totals"_s, u"--period"_s, u"current-month"_s};
        // The date given makes September 2004 the current month, so the period includes the flight
        // of 24.09.04.
        const auto first = test::runCli(totals, dir.path(), QDate(2004, 9, 30));
        QVERIFY2(first.status == 0, qPrintable(first.err));
        const QByteArray summed = test::fileBytes(logbook);
        const QList<LogbookBackup> copies = listBackups(logbook);
        // One copy from before the flight and one from before the totals. The repeated run must
        // leave the count at two.
        QCOMPARE(copies.size(), qsizetype(2));
        const auto again = test::runCli(totals, dir.path(), QDate(2004, 9, 30));
        QVERIFY2(again.status == 0, qPrintable(again.err));
        QCOMPARE(test::fileBytes(logbook), summed);
        QCOMPARE(listBackups(logbook).size(), qsizetype(2));
        QCOMPARE(cli({u"undo"_s}).status, 0); // back to before the first totals
        QVERIFY(test::fileBytes(logbook) != summed);
    }

    // A folder nobody may write in (a read-only medium; made so here with the immutable flag for
    // root, whom file modes do not stop): totals already in the logbook are shown as they are, and
    // totals of another period are shown and said not to be saved.
    void totalsOnAReadOnlyFolderShowTheirFigures() {
        QCOMPARE(cli(flight(u"24.09.04"_s)).status, 0);
        const QStringList month{u"totals"_s, u"--period"_s, u"current-month"_s};
        QCOMPARE(cli(month).status, 0);
        const QByteArray summed = test::fileBytes(logbook);
        const auto setReadOnly = [&]([[maybe_unused]] bool on) {
#ifdef Q_OS_WIN
            // Windows stops no writer with a folder's read-only attribute, and Wine keeps no
            // access lists: a read-only medium cannot be stood in for.
            return false;
#else
            if (::geteuid() != 0)
                return QFile::setPermissions(dir.path(),
                                             on ? QFile::ReadOwner | QFile::ExeOwner
                                                : QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            return QProcess::execute(u"chattr"_s, {on ? u"+i"_s : u"-i"_s, dir.path()}) == 0;
#endif
        };
        if (!setReadOnly(true)) QSKIP("the folder cannot be made read-only here");
        const auto again = cli(month);
        const auto year = cli({u"totals"_s, u"--period"_s, u"current-year"_s});
        QVERIFY(setReadOnly(false));
        QVERIFY2(again.status == 0, qPrintable(again.err));
        QVERIFY(again.out.contains(u"Всего за Сентябрь  2004 г. | 1 | 1:00"_s));
        QCOMPARE(year.status, 1);
        QVERIFY(year.out.contains(u"Всего за 2004 год | 1 | 1:00"_s));
        QVERIFY2(year.err.contains(u"Итоги не записаны в аэротетрадь."_s), qPrintable(year.err));
        QCOMPARE(test::fileBytes(logbook), summed);
    }

    void undoRefusesAfterAnOutsideChange() {
        QCOMPARE(cli(flight(u"24.09.04"_s)).status, 0);
        // The bytes no longer match what the last write left, and undoing now would throw the
        // outside edit away.
        QVERIFY(writeBytes(logbook, test::fileBytes(logbook) + "edited elsewhere"));
        const QByteArray changed = test::fileBytes(logbook);
        const auto run = cli({u"undo"_s});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(u"изменена после неё"_s), qPrintable(run.err));
        QCOMPARE(test::fileBytes(logbook), changed);
    }

    void aCopyThatCannotBeKeptRefusesTheWrite() {
        // Something that is not a folder holds the name Backups.
        QVERIFY(writeBytes(dir.filePath(u"Backups"_s), "not a folder"));
        // The copy has to be kept before the logbook is touched, so a failure there leaves the old
        // bytes whole.
        const QByteArray before = test::fileBytes(logbook);
        const auto run = cli(flight(u"24.09.04"_s));
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(u"Резервная копия"_s), qPrintable(run.err));
        QCOMPARE(test::fileBytes(logbook), before);
    }
};

QTEST_GUILESS_MAIN(TestLogbookWrite)
#include "tst_LogbookWrite.moc"
