// What the CLI says when the outcome is right but the cause is not the obvious one: the logbook's
// name held by something else, a read-only logbook, line endings of old programs; and where it
// says it: refusals on standard error, results on standard output.
#include "support/CliRunner.h"
#include "support/LogbookFixture.h"
#include "support/ReferenceFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;
using namespace skyledger;

namespace {

const QStringList flight = {u"txtDate=24.09.04"_s, u"cboTyp=Л-39"_s, u"txtTpolChas=1"_s, u"txtTpolMin=00"_s,
                            u"txtHpol=1500"_s,     u"optDSMU=1"_s,   u"optForward=1"_s,  u"optPrivate=1"_s,
                            u"txtPol=1"_s,         u"txtUpr=5"_s};

} // namespace

class TestCliMessages : public QObject {
    Q_OBJECT

private slots:
    // A folder, a named pipe or a link to nowhere under the logbook's name: every command says what
    // is there instead of offering to create the logbook, and nothing is written. (Windows has
    // folders alone of these; a hidden or system file there is a file the pilot may write to.)
    void logbookNameHeldBySomethingElse_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("said");
        QTest::newRow("folder") << u"folder"_s << u"папка"_s;
#ifndef Q_OS_WIN
        QTest::newRow("fifo") << u"fifo"_s << u"именованный канал (FIFO)"_s;
        QTest::newRow("dangling link") << u"link"_s << u"ссылка на несуществующий файл "_s;
#endif
    }
    void logbookNameHeldBySomethingElse() {
        QFETCH(QString, kind);
        QFETCH(QString, said);
        QTemporaryDir program;
        QCOMPARE(test::buildSampleReferenceDatabase(program.path()), QString());
        const QString path = program.filePath(u"Skyledger.xls"_s);
        if (kind == u"folder") QVERIFY(QDir(program.path()).mkdir(u"Skyledger.xls"_s));
#ifndef Q_OS_WIN
        else if (kind == u"fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
        else
            QVERIFY(QFile::link(program.filePath(u"gone.xls"_s), path));
#endif

        const QList<QStringList> commands = {QStringList{u"record"_s} + flight,
                                             {u"ensure"_s},
                                             {u"totals"_s, u"--period"_s, u"current-month"_s}};
        for (const QStringList& command : commands) {
            const auto run = test::runCli(command, program.path());
            QVERIFY2(run.status == 1, qPrintable(command.first()));
            QVERIFY2(run.err.contains(said), qPrintable(run.err));
            QVERIFY2(!run.err.contains(u"ensure"_s), qPrintable(run.err));
        }
        QVERIFY(QFileInfo(path).isSymLink() == (kind == u"link"));
        QVERIFY(QFileInfo(path).isDir() == (kind == u"folder"));
        QCOMPARE(QDir(program.path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
                 QStringList{u"FlightTables1.db"_s});
    }

    // A logbook marked read-only in a writable folder is the file's doing, not the folder's.
    void readOnlyLogbook() {
#ifndef Q_OS_WIN
        // Windows' read-only attribute binds every user; Unix permissions do not bind root.
        if (::geteuid() == 0) QSKIP("root writes read-only files");
#endif
        QTemporaryDir program;
        QCOMPARE(test::buildSampleReferenceDatabase(program.path()), QString());
        QCOMPARE(test::writeNewLogbook(program.path()), QString());
        const QString path = program.filePath(u"Skyledger.xls"_s);
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        const auto run = test::runCli(QStringList{u"record"_s} + flight, program.path());
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(u"файл только для чтения"_s), qPrintable(run.err));
        QVERIFY(!run.err.contains(u"папка"_s));

        // Totals run again for the same period would not change a byte: no write, so no refusal.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(test::runCli(QStringList{u"record"_s} + flight, program.path()).status, 0);
        const QStringList totals{u"--today"_s, u"24.09.2004"_s, u"totals"_s, u"--period"_s,
                                 u"current-year"_s};
        QCOMPARE(test::runCli(totals, program.path()).status, 0);
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        const auto again = test::runCli(totals, program.path());
        QVERIFY2(again.status == 0, qPrintable(again.err));
    }

    // A refused run of totals says why on standard error; stdout carries results only.
    void totalsRefusalOnStandardError() {
        QTemporaryDir program;
        QCOMPARE(test::buildSampleReferenceDatabase(program.path()), QString());
        QCOMPARE(test::writeNewLogbook(program.path()), QString());
        auto run = test::runCli({u"totals"_s, u"--period"_s, u"current-month"_s}, program.path());
        QCOMPARE(run.status, 1);
        QVERIFY(!run.err.isEmpty());
        QVERIFY2(run.out.isEmpty(), qPrintable(run.out));
        run = test::runCli({u"--json"_s, u"totals"_s, u"--period"_s, u"current-month"_s}, program.path());
        QCOMPARE(run.status, 1);
        QVERIFY(!run.err.isEmpty());
        QVERIFY(run.out.contains(u"\"outcome\""_s));
    }

    // Flights saved by a program that ends lines with a lone CR are read line by line.
    void importReadsCrLineEndings() {
        QTemporaryDir program;
        QCOMPARE(test::buildSampleReferenceDatabase(program.path()), QString());
        QCOMPARE(test::writeNewLogbook(program.path()), QString());
        QFile csv(program.filePath(u"flights.csv"_s));
        QVERIFY(csv.open(QIODevice::WriteOnly));
        csv.write(u"txtDate,cboTyp,txtTpolChas,txtTpolMin,txtHpol,txtHmin,optDSMU,optForward,optPrivate,"
                  u"txtPol,txtUpr\r"
                  u"24.09.04,Л-39,1,00,1500,300,1,1,1,1,5\r"
                  u"23.09.04,Л-39,0,45,1500,,1,1,1,1,6\r"_s.toUtf8());
        csv.close();
        const auto run = test::runCli({u"import"_s, csv.fileName()}, program.path());
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QVERIFY2(run.out.contains(u"Записано полётов: 2"_s), qPrintable(run.out));
    }
};

QTEST_APPLESS_MAIN(TestCliMessages)
#include "tst_CliMessages.moc"
