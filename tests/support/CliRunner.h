#pragma once

#include "cli/Cli.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace skyledger::test {

// The outcome of one in-process skyledger-cli run.
struct CliRun {
    int status = -1;
    QString out;
    QString err;
};

// The entry form's words (NAME=VALUE) of a complete Л-39 day flight into the clouds: 1 h, altitude
// 5000 m, 8 points, base 400 m, top 3000 m, visibility 4.5 km. On the sample tables "Считать" gives
// case 10: СМУ 0.57, of which 0.10 in clouds, and enables "Записать".
const QStringList& completeL39Words();

// Runs skyledger-cli in-process with the program folder dir and the given "today".
CliRun runCli(const QStringList& args, const QString& dir, const QDate& today = QDate(2004, 9, 24));

} // namespace skyledger::test
