/*
 * Checks the exit status and the output of the command line for the help option and for calls it
 * must refuse. Each row runs in a fresh temporary folder; status 2 has to come with some error
 * text, and the help row with the program's name on standard output.
 */
#include "support/CliRunner.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace skyledger;

class TestCliArguments : public QObject {
    Q_OBJECT
private slots:
    void exitCodes_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::newRow("help") << QStringList{u"--help"_s} << 0;
        QTest::newRow("no command") << QStringList{} << 2;
        QTest::newRow("unknown command") << QStringList{u"fly"_s} << 2;
        QTest::newRow("unknown option") << QStringList{u"--colour"_s, u"ensure"_s} << 2;
        QTest::newRow("dir without value") << QStringList{u"--dir"_s} << 2;
        // Neither day 32 nor month 13 exists, so the option's value is refused before the command
        // counts.
        QTest::newRow("bad today") << QStringList{u"--today"_s, u"32.13.2004"_s, u"ensure"_s} << 2;
    }
    void exitCodes() {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QTemporaryDir dir;
        const auto run = test::runCli(args, dir.path());
        QCOMPARE(run.status, status);
        if (status == 2)
            QVERIFY(!run.err.isEmpty());
        else
            QVERIFY(run.out.contains(u"skyledger-cli"_s));
    }
};

QTEST_APPLESS_MAIN(TestCliArguments)
#include "tst_CliArguments.moc"
