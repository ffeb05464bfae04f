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

// Runs skyledger-cli in-process with the program folder dir and the given "today".
CliRun runCli(const QStringList& args, const QString& dir, const QDate& today = QDate(2004, 9, 24));

} // namespace skyledger::test
