/*
 * Turns an argument list into one exit status. The common options are parsed first, the first
 * remaining word then picks a command from a fixed table, and the words after it go to that
 * command's own CommandLine. What is gathered on the way (folder, date, JSON flag, streams)
 * travels to the command in a CliContext. A command that paints is diverted to a hook when this
 * process has no painting functions. The streams, default folder and date come in as parameters,
 * which runCliProcess fills from the running process.
 */
#include "cli/Cli.h"

#include "cli/CliCommands.h"
#include "cli/CliPainting.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace skyledger::cli {

namespace {

const QCommandLineOption kDirOption(u"dir"_s, u"папка программы (без него — папка skyledger-cli)"_s,
                                    u"ПАПКА"_s);
const QCommandLineOption kTodayOption(u"today"_s, u"сегодняшняя дата (без него — дата системы)"_s,
                                      u"ДД.ММ.ГГГГ"_s);
const QCommandLineOption kJsonOption(u"json"_s, u"вывод в JSON"_s);
const QCommandLineOption kHelpOption({u"h"_s, u"help"_s}, u"эта справка"_s);

const QList<QCommandLineOption>& commonOptions() {
    static const QList<QCommandLineOption> options{kDirOption, kTodayOption, kJsonOption, kHelpOption};
    return options;
}

const Command* findCommand(const QString& name) {
    // The returned pointer stays valid because commands() hands out one static list, not a
    // temporary.
    for (const Command& command : commands())
        if (command.name == name) return &command;
    return nullptr;
}

// A command's line in the list of commands: its words, and its summary beside them or below.
QString commandListLine(const Command& command) {
    constexpr qsizetype kColumn = 32;
    QString words = command.name;
    if (!command.synopsis.isEmpty()) words += u' ' + command.synopsis;
    // `backups [restore ID]` is 20 characters, so it is padded to 32 and the summary starts after
    // 34 with the indent. Words of exactly 32 go to the two-line form, which keeps a gap before
    // the summary; the 41 characters of `chart` and its synopsis do so too.
    if (words.size() < kColumn) return u"  "_s + words.leftJustified(kColumn) + command.summary + u'\n';
    return u"  "_s + words + u'\n' + QString(kColumn + 2, u' ') + command.summary + u'\n';
}

} // namespace

const QList<Command>& commands() {
    static const QList<Command> all{
        ensureCommand(),   calcCommand(),    recordCommand(), importCommand(), totalsCommand(),
        printCommand(),    dumpCommand(),    resaveCommand(), tablesCommand(), checkCommand(),
        currencyCommand(), backupsCommand(), undoCommand(),   chartCommand(),  squadronCommand(),
    };
    return all;
}

QString usageText() {
    QString text = u"Использование: skyledger-cli [--dir ПАПКА] [--today ДД.ММ.ГГГГ] [--json] КОМАНДА ...\n"_s
                   u"Общие параметры:\n"_s +
                   optionTable(commonOptions()) + u"Команды:\n"_s;
    for (const Command& command : commands())
        text += commandListLine(command);
    text += u"Справка по команде: skyledger-cli КОМАНДА --help.\n"_s
            u"Коды завершения: 0 успех, 1 отказ (с сообщением), 2 неверные аргументы.\n"_s;
    return text;
}

int runCli(const QStringList& args, const QString& defaultDir, const QDate& today, QTextStream& out,
           QTextStream& err) {
    CliContext ctx{defaultDir, today, false, out, err};
    // The common options come before the command; every word from the command on is the command's.
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // In `--json dump --file a.xls Лист1` only --json is taken here. Without this mode --file
    // would be looked up among the common options and refused as unknown.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    parser.addOptions(commonOptions());
    // The parser skips the first element as the program name, so one is put in front; otherwise
    // the first real argument would be lost.
    if (!parser.parse(QStringList{u"skyledger-cli"_s} + args)) {
        err << parseError(parser, commonOptions(), args, u"Неизвестный параметр "_s) << Qt::endl
            << usageText();
        return ExitBadArguments;
    }
    // Help wins over everything checked below, so it is shown even beside an unreadable --today or
    // with no command.
    if (parser.isSet(kHelpOption)) {
        out << usageText();
        return ExitOk;
    }
    ctx.json = parser.isSet(kJsonOption);
    if (parser.isSet(kDirOption)) ctx.programDir = parser.value(kDirOption);
    if (parser.isSet(kTodayOption)) {
        const QString value = parser.value(kTodayOption);
        // A text that does not fit the pattern or names no real day, such as 31.02.2024, gives an
        // invalid date.
        ctx.today = QDate::fromString(value, u"dd.MM.yyyy"_s);
        if (!ctx.today.isValid()) {
            err << u"Дата «"_s << value << u"» не читается; нужен вид ДД.ММ.ГГГГ."_s << Qt::endl;
            return ExitBadArguments;
        }
    }

    const QStringList words = parser.positionalArguments();
    if (words.isEmpty()) {
        err << usageText();
        return ExitBadArguments;
    }
    const Command* command = findCommand(words.first());
    if (!command) {
        err << u"Неизвестная команда «"_s << words.first() << u"»."_s << Qt::endl << usageText();
        return ExitBadArguments;
    }
    CommandLine line(*command);
    if (const QString why = line.parse(words.mid(1)); !why.isEmpty()) return line.refuseArguments(ctx, why);
    if (line.helpAsked()) {
        out << commandHelp(*command);
        return ExitOk;
    }
    // The flag is only ever raised here, so --json works before or after the command and the
    // second parse cannot cancel the first.
    if (line.jsonAsked()) ctx.json = true;
    // Comes after parsing and help, so wrong arguments are refused without starting another
    // program. The hook gets the untouched `args`, not `words`, because the other side needs
    // --dir, --today and --json as well.
    if (line.paints() && !cliPainting().available()) {
        if (cliPainting().handOver) return cliPainting().handOver(args);
        err << u"Рисунок и печать в PDF недоступны: нет графической подсистемы."_s << Qt::endl;
        return ExitRefused;
    }
    return command->run(ctx, line);
}

int runCliProcess() {
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    const int status = runCli(args, QCoreApplication::applicationDirPath(), QDate::currentDate(), out, err);
    out.flush();
    err.flush();
    return status;
}

} // namespace skyledger::cli
