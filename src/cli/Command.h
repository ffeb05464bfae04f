#pragma once

#include "cli/Cli.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <limits>

namespace skyledger::cli {

class CommandLine;

// A word of a command that is not an option (a file, a sheet, NAME=VALUE), as its help lists it.
struct CommandArgument {
    QString name;        // "ФАЙЛ.csv"
    QString description; // "файл полётов: заголовок из имён полей формы, полёт в строке"
};

// One command of skyledger-cli, declared once: the help of `--help` and `COMMAND --help`, the
// usage shown with a bad argument and the parser of its words all come from this declaration.
struct Command {
    // Declared with designated initializers: what a declaration does not name stays as below.
    QString name = {};     // "totals"
    QString synopsis = {}; // the words after the name in the usage line
    QString summary = {};  // one line for the list of commands
    QList<QCommandLineOption> options = {};
    QList<CommandArgument> arguments = {};
    int minArguments = 0;
    int maxArguments = 0;
    // Whether the parsed words need painting (the sheet painter or the chart); none paint when unset.
    std::function<bool(const CommandLine&)> paints = {};
    std::function<int(CliContext&, const CommandLine&)> run = {};
};

inline constexpr int kAnyNumber = std::numeric_limits<int>::max();

// A command's words read against its declaration.
class CommandLine {
public:
    explicit CommandLine(const Command& command);

    // Reads the words after the command's name; an empty text, or why they cannot be read.
    QString parse(const QStringList& words);

    const Command& command() const { return command_; }
    // The command's options with the two every command takes, --json and --help.
    const QList<QCommandLineOption>& options() const { return options_; }
    bool helpAsked() const { return parser_.isSet(helpOption_); }
    bool jsonAsked() const { return parser_.isSet(jsonOption_); }
    bool isSet(const QString& option) const { return parser_.isSet(option); }
    QString value(const QString& option) const { return parser_.value(option); }
    QStringList arguments() const { return parser_.positionalArguments(); }
    bool paints() const { return command_.paints && command_.paints(*this); }

    // Prints why the words do not fit, with the command's usage, and returns ExitBadArguments.
    int refuseArguments(CliContext& ctx, const QString& why) const;

private:
    const Command& command_;
    QList<QCommandLineOption> options_;
    QCommandLineParser parser_;
    QCommandLineOption helpOption_;
    QCommandLineOption jsonOption_;
};

// "totals --period ПЕРИОД …": the command's name and synopsis.
QString usageLine(const Command& command);

// What `COMMAND --help` prints: the usage, the summary, the options and the arguments.
QString commandHelp(const Command& command);

// The options as a help lists them: their names and value on the left, what they do beside.
QString optionTable(const QList<QCommandLineOption>& options);

// Why QCommandLineParser refused `words`, in the words of this program: an unknown option (after
// `unknownLead`, "Неизвестный параметр "), an option without its value, a value given to an option
// that takes none.
QString parseError(const QCommandLineParser& parser, const QList<QCommandLineOption>& options,
                   const QStringList& words, const QString& unknownLead);

} // namespace skyledger::cli
