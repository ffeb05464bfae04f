/*
 * Checks how command lines are accepted, refused and explained: the exit status, the error text,
 * the help and whether a command paints. The tests that run a command pass a word list and a fresh
 * temporary folder to test::runCli, then look at the returned status, out and err. The painting
 * test stops earlier and questions cli::CommandLine after parsing. Expected help is built from
 * cli::commands(), so a newly declared command joins the help tests without a new row.
 */
#include "support/CliRunner.h"

#include "cli/CliCommands.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace skyledger;

namespace {

// Searches the command table in order and returns a reference to the entry itself, not a copy. An
// unknown name ends the whole test program through qFatal, which is why nothing is returned after
// the loop.
const cli::Command& commandNamed(const QString& name) {
    for (const cli::Command& command : cli::commands())
        if (command.name == name) return command;
    qFatal("no command %s", qPrintable(name));
}

} // namespace

class TestCliArguments : public QObject {
    Q_OBJECT
private slots:
    // Rows use only 0 and 2, and exitCodes() branches on 2: a row with another status would have
    // to print the program name on standard output.
    void exitCodes_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::newRow("help") << QStringList{u"--help"_s} << 0;
        QTest::newRow("no command") << QStringList{} << 2;
        QTest::newRow("unknown command") << QStringList{u"fly"_s} << 2;
        QTest::newRow("unknown option") << QStringList{u"--colour"_s, u"ensure"_s} << 2;
        QTest::newRow("dir without value") << QStringList{u"--dir"_s} << 2;
        // There is no day 32 and no month 13, so the date is refused with 2 although the command
        // after it exists.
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

    // The program's help lists every command with its words.
    void programHelpListsEveryCommand() {
        QTemporaryDir dir;
        const auto run = test::runCli({u"--help"_s}, dir.path());
        QCOMPARE(run.status, 0);
        // A command's line is two spaces, its name, one space and its synopsis. With an empty
        // synopsis the space after the name is still expected.
        for (const cli::Command& command : cli::commands())
            QVERIFY2(run.out.contains(u"  "_s + command.name + u' ' + command.synopsis),
                     qPrintable(command.name));
    }

    // Every command explains itself: `COMMAND --help` (or -h) exits 0, changes nothing and shows
    // its usage, its options and its arguments, whatever else is on the line.
    void commandHelp_data() {
        QTest::addColumn<QString>("name");
        for (const cli::Command& command : cli::commands())
            QTest::newRow(qPrintable(command.name)) << command.name;
    }
    void commandHelp() {
        QFETCH(QString, name);
        const cli::Command& command = commandNamed(name);
        // The second form puts another word after -h, so help has to win over the rest of the
        // line.
        for (const QStringList& after : {QStringList{u"--help"_s}, QStringList{u"-h"_s, u"--json"_s}}) {
            QTemporaryDir dir;
            const auto run = test::runCli(QStringList{name} + after, dir.path());
            QCOMPARE(run.status, 0);
            QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
            // An empty folder afterwards shows that asking for help created no workbook or other
            // visible file.
            QVERIFY(QDir(dir.path()).isEmpty());
            QVERIFY2(run.out.startsWith(u"Использование: skyledger-cli "_s + name), qPrintable(run.out));
            QVERIFY(run.out.contains(command.summary));
            // The last of an option's names is taken as the one shown with two dashes. A switch
            // has an empty valueName(), so the piece looked for ends in a space, and --json cannot
            // be satisfied by a longer name that begins the same way.
            for (const QCommandLineOption& option : command.options)
                QVERIFY2(run.out.contains(u"--"_s + option.names().constLast() + u' ' + option.valueName()),
                         qPrintable(option.names().constLast()));
            for (const cli::CommandArgument& argument : command.arguments)
                QVERIFY2(run.out.contains(argument.name), qPrintable(argument.name));
            QVERIFY(run.out.contains(u"--help"_s));
        }
    }

    // A command line that does not fit its command's declaration is refused with the reason and
    // the command's usage, before anything is done.
    void wordsRefused_data() {
        // The reason is compared with the start of the error text only, so a row may give just the
        // beginning of a longer message.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unknown option") << QStringList{u"totals"_s, u"--colour"_s, u"red"_s}
                                        << u"Непонятный аргумент команды totals: --colour"_s;
        QTest::newRow("unknown option with a value")
            << QStringList{u"check"_s, u"--colour=red"_s} << u"Непонятный аргумент команды check: --colour"_s;
        QTest::newRow("value missing")
            << QStringList{u"dump"_s, u"Лист1"_s, u"--file"_s} << u"После --file нужно значение."_s;
        QTest::newRow("value to a switch")
            << QStringList{u"ensure"_s, u"--json=yes"_s} << u"Параметр --json не принимает значения."_s;
        QTest::newRow("word too many") << QStringList{u"undo"_s, u"now"_s} << u"Лишний аргумент «now»."_s;
        // One word is given and the second argument is the one named, so the message must point at
        // the first argument left unfilled.
        QTest::newRow("word missing")
            << QStringList{u"resave"_s, u"a.xls"_s} << u"Не хватает аргумента ВЫХОД.xls."_s;
        QTest::newRow("no words") << QStringList{u"import"_s} << u"Не хватает аргумента ФАЙЛ.csv."_s;
        QTest::newRow("period unknown")
            << QStringList{u"totals"_s, u"--period"_s, u"week"_s} << u"Неизвестный период «week»"_s;
        // --dir is taken only before the command name; behind it, the word is judged by the
        // options of ensure, which has no such option.
        QTest::newRow("common option after the command")
            << QStringList{u"ensure"_s, u"--dir"_s, u"x"_s} << u"Непонятный аргумент команды ensure: --dir"_s;
    }
    void wordsRefused() {
        QFETCH(QStringList, args);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const auto run = test::runCli(args, dir.path());
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.startsWith(reason), qPrintable(run.err));
        // Each row must begin with a real command name: it is looked up here for the usage line,
        // and commandNamed() ends the program on any other word.
        QVERIFY2(run.err.contains(u"Использование: "_s + cli::usageLine(commandNamed(args.first()))),
                 qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    // Painting is asked for by the parsed command, never by a word that happens to be spelled like one.
    void paintingByTheParsedCommand_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("paints");
        QTest::newRow("chart") << QStringList{u"chart"_s, u"--year"_s, u"2025"_s, u"--out"_s, u"y.png"_s}
                               << true;
        QTest::newRow("totals --print")
            << QStringList{u"totals"_s, u"--period"_s, u"last-year"_s, u"--print"_s, u"t.pdf"_s} << true;
        // The value joined by an equals sign must count just as the separate word in the row above
        // does.
        QTest::newRow("totals --print=") << QStringList{u"totals"_s, u"--print=t.pdf"_s} << true;
        QTest::newRow("totals") << QStringList{u"totals"_s, u"--period"_s, u"last-year"_s} << false;
        QTest::newRow("a file named chart")
            << QStringList{u"dump"_s, u"--file"_s, u"chart"_s, u"Лист1"_s} << false;
        // After a bare -- the words are plain arguments, so --print is the file to import here.
        QTest::newRow("a file named --print") << QStringList{u"import"_s, u"--"_s, u"--print"_s} << false;
        QTest::newRow("a date spelled chart")
            << QStringList{u"squadron"_s, u"--period"_s, u"range"_s, u"--from"_s, u"chart"_s, u"a.xls"_s}
            << false;
    }
    void paintingByTheParsedCommand() {
        QFETCH(QStringList, args);
        QFETCH(bool, paints);
        // Only the words after the command name go to parse(), and it must run before paints() is
        // asked, since the answer depends on the options found.
        cli::CommandLine line(commandNamed(args.first()));
        // An empty string means the words were accepted. The row with chart as its --from date
        // needs this too, so parsing must not judge dates.
        QCOMPARE(line.parse(args.mid(1)), QString());
        QCOMPARE(line.paints(), paints);
    }
};

QTEST_APPLESS_MAIN(TestCliArguments)
#include "tst_CliArguments.moc"
