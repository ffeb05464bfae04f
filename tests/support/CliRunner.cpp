/*
 * Runs the skyledger-cli code inside the test process and gathers its exit status and both output
 * streams in a CliRun.
 */
#include "support/CliRunner.h"

#include "cli/CliPainting.h"
#include "cli/paint/QtPainting.h"

#include <QGuiApplication>

using namespace Qt::StringLiterals;

namespace skyledger::test {

// Built on the first call and kept, so the returned reference stays valid for later callers.
const QStringList& completeL39Words() {
    static const QStringList words = {
        u"cboTyp=Л-39"_s, u"txtTpolChas=1"_s, u"txtTpolMin=00"_s, u"txtHpol=5000"_s, u"txtBal=8"_s,
        u"txtHn=400"_s,   u"txtHv=3000"_s,    u"optDSMU=1"_s,     u"optForward=1"_s, u"optPrivate=1"_s,
        u"txtPol=1"_s,    u"txtUpr=5"_s,      u"txtVidKm=4"_s,    u"txtVidSm=5"_s};
    return words;
}

CliRun runCli(const QStringList& args, const QString& dir, const QDate& today) {
    CliRun run;
    // A test with a GUI application paints in-process, as skyledger-cli-paint does.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && !cli::cliPainting().available())
        cli::installQtPainting();
    // The streams write into run's own strings, so both are flushed before run is returned.
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    run.status = cli::runCli(args, dir, today, out, err);
    out.flush();
    err.flush();
    return run;
}

} // namespace skyledger::test
