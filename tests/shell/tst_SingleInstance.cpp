#include "shell/SingleInstance.h"
#include "support/LockFileHost.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using skyledger::SingleInstance;

class tst_SingleInstance : public QObject {
    Q_OBJECT

private:
    // The variable that names the temp folder: Windows takes TMP first.
#ifdef Q_OS_WIN
    static constexpr const char* kTempVariable = "TMP";
#else
    static constexpr const char* kTempVariable = "TMPDIR";
#endif
    // The program, started with its temp folder (and so its lock file) in `tempDir`.
    static void startProgram(QProcess& program, const QString& tempDir) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kTempVariable), tempDir);
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        env.insert(u"XDG_RUNTIME_DIR"_s, tempDir); // private (0700), so Qt has nothing to warn about
        program.setProcessEnvironment(env);
        program.start(skyledger::test::programPath(u"skyledger"_s), {});
    }
    static QString lockIn(const QString& tempDir) {
        const QByteArray before = qgetenv(kTempVariable);
        qputenv(kTempVariable, tempDir.toUtf8());
        const QString path = SingleInstance::defaultLockPath();
        if (before.isNull())
            qunsetenv(kTempVariable);
        else
            qputenv(kTempVariable, before);
        return path;
    }
    static bool haveProgram() {
        return QFileInfo(skyledger::test::programPath(u"skyledger"_s)).isExecutable();
    }

private slots:
    void lockIsPerUserInTempFolder() {
        QTemporaryDir dir;
        const QString path = lockIn(dir.path());
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
        QVERIFY(QFileInfo(path).fileName().startsWith(u"Skyledger"_s));
    }

    void secondCopyIsRefusedUntilTheFirstEnds() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"Skyledger.lock"_s);
        {
            SingleInstance first(path);
            QVERIFY(first.tryAcquire());
            QVERIFY(first.tryAcquire()); // asking again keeps the lock
            SingleInstance second(path);
            QVERIFY(!second.tryAcquire());
        }
        SingleInstance afterwards(path);
        QVERIFY(afterwards.tryAcquire());
    }

    void staleLockOfACrashedCopyDoesNotBlock() {
        // A lock file naming a process that has ended, as a copy that crashed leaves it.
        QProcess gone;
        gone.start(QCoreApplication::applicationFilePath(), {u"-help"_s});
        QVERIFY(gone.waitForFinished());
        const qint64 deadPid = gone.processId() ? gone.processId() : 999999;
        QTemporaryDir dir;
        const QString path = dir.filePath(u"Skyledger.lock"_s);
        QFile stale(path);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write(QByteArray::number(deadPid) + "\nskyledger\n" + skyledger::test::lockFileHostName() +
                    "\n");
        stale.close();

        SingleInstance next(path);
        QVERIFY(next.tryAcquire());
    }

    // The real program: a second copy ends at once, silently, while the first keeps running; the
    // lock of a first copy that is killed does not stop the next start.
    void programEndsSilentlyWhenAnotherCopyRuns() {
        if (!haveProgram()) QSKIP("the skyledger program is not built");
        QTemporaryDir dir;
        const QString lockPath = lockIn(dir.path());

        {
            SingleInstance running(lockPath);
            QVERIFY(running.tryAcquire());
            QProcess second;
            startProgram(second, dir.path());
            QVERIFY2(second.waitForFinished(15000), "a second copy must end by itself");
            QCOMPARE(second.exitStatus(), QProcess::NormalExit);
            QCOMPARE(second.exitCode(), 0);
            QCOMPARE(second.readAllStandardOutput(), QByteArray());
            QCOMPARE(second.readAllStandardError(), QByteArray());
        }

        QProcess first;
        startProgram(first, dir.path());
        QVERIFY(first.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(lockPath), 10000);
        QVERIFY2(!first.waitForFinished(2000), "the first copy keeps running");
        {
            SingleInstance another(lockPath);
            QVERIFY(!another.tryAcquire());
        }
        first.kill(); // a crash: the lock file stays behind
        QVERIFY(first.waitForFinished());
        QVERIFY(QFileInfo::exists(lockPath));
        SingleInstance afterCrash(lockPath);
        QVERIFY(afterCrash.tryAcquire());
    }
};

QTEST_GUILESS_MAIN(tst_SingleInstance)
#include "tst_SingleInstance.moc"
