#include "support/CliRunner.h"

namespace skyledger::test {

CliRun runCli(const QStringList& args, const QString& dir, const QDate& today) {
    CliRun run;
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    run.status = cli::runCli(args, dir, today, out, err);
    out.flush();
    err.flush();
    return run;
}

} // namespace skyledger::test
