#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTextStream>

namespace skyledger::cli {

// Exit statuses of skyledger-cli.
inline constexpr int ExitOk = 0;
inline constexpr int ExitRefused = 1;
inline constexpr int ExitBadArguments = 2;

// What every command gets: the program folder, "today", the output form and the streams.
struct CliContext {
    QString programDir;
    QDate today;
    bool json = false;
    QTextStream& out;
    QTextStream& err;
};

// Runs skyledger-cli with its arguments (without the program name). defaultDir is the folder
// used when --dir is not given; today is the date used when --today is not given.
int runCli(const QStringList& args, const QString& defaultDir, const QDate& today, QTextStream& out,
           QTextStream& err);

// runCli for this process: its arguments, its own folder, today's date, standard output and error.
// A QCoreApplication (or a GUI one) must exist.
int runCliProcess();

QString usageText();

} // namespace skyledger::cli
