/*
 * Keeps the process-wide painting hooks and tells from the raw arguments whether a command paints.
 */
#include "cli/CliPainting.h"

using namespace Qt::StringLiterals;

namespace skyledger::cli {

CliPainting& cliPainting() {
    static CliPainting hooks;
    return hooks;
}

bool commandPaints(const QStringList& args) {
    return args.contains(u"--print"_s) || args.contains(u"chart"_s);
}

} // namespace skyledger::cli
