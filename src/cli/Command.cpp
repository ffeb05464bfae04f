/*
 * Parses a command's words with QCommandLineParser and builds the usage, help and error texts from
 * the same Command description. CommandLine adds the JSON and help options to the command's own,
 * checks the number of positional arguments and returns a reason, or an empty string if the line
 * is acceptable. When the parser itself fails, parseError looks at the raw words again to give a
 * message in the user's own spelling.
 */
#include "cli/Command.h"

using namespace Qt::StringLiterals;

namespace skyledger::cli {

namespace {

// The name of the option a word stands for: "--file=x" and "-file" name "file".
QString optionName(const QString& word) {
    const QString name = word.startsWith(u"--") ? word.mid(2) : word.mid(1);
    return name.section(u'=', 0, 0);
}

// The pointer refers to an element of the caller's list and is valid only while that list lives
// unchanged. Null means that no option has this name.
const QCommandLineOption* findOption(const QList<QCommandLineOption>& options, const QString& name) {
    for (const QCommandLineOption& option : options)
        if (option.names().contains(name)) return &option;
    return nullptr;
}

// The words that are options, up to the "--" that ends them.
QStringList optionWords(const QStringList& words) {
    QStringList found;
    for (const QString& word : words) {
        if (word == u"--") break;
        // A lone "-" is not counted as an option. A word that begins with a dash is collected even
        // when it was meant as a value, so callers must expect findOption to return null.
        if (word.size() > 1 && word.startsWith(u'-')) found << word;
    }
    return found;
}

// The names h and help give "-h, --help"; an option that takes a value has its value name added,
// as in "--out ФАЙЛ.pdf".
QString optionNames(const QCommandLineOption& option) {
    QStringList names;
    for (const QString& name : option.names())
        names << (name.size() == 1 ? u"-"_s : u"--"_s) + name;
    QString text = names.join(u", "_s);
    if (!option.valueName().isEmpty()) text += u' ' + option.valueName();
    return text;
}

// Two columns: a left part padded to one width and its description beside it.
QString columns(const QList<std::pair<QString, QString>>& rows) {
    // The first pass finds the longest left part and the second pads to it plus two. With left
    // parts of 5 and 10 characters both are padded to 12, so after the two-space indent each
    // description starts 14 characters in.
    qsizetype width = 0;
    for (const auto& [left, right] : rows)
        width = std::max(width, left.size());
    QString text;
    for (const auto& [left, right] : rows)
        text += u"  "_s + left.leftJustified(width + 2) + right + u'\n';
    return text;
}

} // namespace

CommandLine::CommandLine(const Command& command)
    : command_(command), helpOption_({u"h"_s, u"help"_s}, u"эта справка"_s),
      jsonOption_(u"json"_s, u"вывод в JSON"_s) {
    options_ = command.options;
    options_ << jsonOption_ << helpOption_;
    // Makes "-file" one long option instead of the letters f, i, l, e, which matches how
    // optionName strips a single dash.
    parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser_.addOptions(options_);
}

QString CommandLine::parse(const QStringList& words) {
    // The parser takes the first word for the program's name.
    if (!parser_.parse(QStringList{command_.name} + words))
        return parseError(parser_, options_, words,
                          u"Непонятный аргумент команды "_s + command_.name + u": "_s);
    // Help is answered before the arguments are counted, so "--help" works without the required
    // ones.
    if (helpAsked()) return {};
    const QStringList given = arguments();
    // The index maxArguments is the first surplus word: with a maximum of 1 and the words a and b,
    // the message names b.
    if (given.size() > command_.maxArguments)
        return u"Лишний аргумент «"_s + given.at(command_.maxArguments) + u"»."_s;
    if (given.size() < command_.minArguments) {
        // Names the first argument not given. For resave with one word this is min(1, 1) = 1, the
        // output file. The cap keeps to the last described argument when more are required than
        // described, and value() gives a default entry if none is described.
        const qsizetype missing = std::min(given.size(), command_.arguments.size() - 1);
        return u"Не хватает аргумента "_s + command_.arguments.value(missing).name + u"."_s;
    }
    return {};
}

// Returns the exit code so that a run function can refuse and leave in one statement.
int CommandLine::refuseArguments(CliContext& ctx, const QString& why) const {
    ctx.err << why << Qt::endl
            << u"Использование: "_s << usageLine(command_) << u" (справка: skyledger-cli "_s << command_.name
            << u" --help)"_s << Qt::endl;
    return ExitBadArguments;
}

QString usageLine(const Command& command) {
    QString line = u"skyledger-cli "_s + command.name;
    if (!command.synopsis.isEmpty()) line += u' ' + command.synopsis;
    return line;
}

QString optionTable(const QList<QCommandLineOption>& options) {
    QList<std::pair<QString, QString>> rows;
    for (const QCommandLineOption& option : options)
        rows.append({optionNames(option), option.description()});
    return columns(rows);
}

QString commandHelp(const Command& command) {
    QString text = u"Использование: "_s + usageLine(command) + u'\n' + command.summary + u'\n';
    if (!command.arguments.isEmpty()) {
        QList<std::pair<QString, QString>> rows;
        for (const CommandArgument& argument : command.arguments)
            rows.append({argument.name, argument.description});
        text += u"Аргументы:\n"_s + columns(rows);
    }
    // Builds a temporary CommandLine so that the table includes --json and --help, which are not
    // in command.options.
    text += u"Параметры:\n"_s + optionTable(CommandLine(command).options());
    text += u"Общие параметры (--dir, --today) ставятся перед командой: skyledger-cli --help.\n"_s;
    return text;
}

// Call this only after a failed parse. It tries an unknown option, then a value given to a flag,
// then a missing value, and falls back to the parser's own text when none of them fits.
QString parseError(const QCommandLineParser& parser, const QList<QCommandLineOption>& options,
                   const QStringList& words, const QString& unknownLead) {
    const QStringList optionList = optionWords(words);
    if (!parser.unknownOptionNames().isEmpty()) {
        const QString unknown = parser.unknownOptionNames().first();
        // Finds the word as it was typed, so "-foo=1" is reported as "-foo" and not "--foo"; the
        // double dash is used only when no word matches.
        for (const QString& word : optionList)
            if (optionName(word) == unknown) return unknownLead + word.section(u'=', 0, 0);
        return unknownLead + u"--"_s + unknown;
    }
    for (const QString& word : optionList) {
        const QCommandLineOption* option = findOption(options, optionName(word));
        // An empty value name marks a flag, so "--json=1" is reported here as "--json" not taking
        // a value.
        if (option && option->valueName().isEmpty() && word.contains(u'='))
            return u"Параметр "_s + word.section(u'=', 0, 0) + u" не принимает значения."_s;
    }
    // A value is missing only after the last word: an option that takes one takes the next word.
    if (!optionList.isEmpty() && optionList.last() == words.last()) {
        // For a line ending in "--out" the name found is "out", which has a value name, so the
        // message says that a value must follow "--out".
        const QCommandLineOption* option = findOption(options, optionName(words.last()));
        if (option && !option->valueName().isEmpty())
            return u"После "_s + words.last() + u" нужно значение."_s;
    }
    return parser.errorText();
}

} // namespace skyledger::cli
