#include "cli/CliCommands.h"

using namespace Qt::StringLiterals;

namespace skyledger::cli {

int cmdTotals(CliContext& ctx, const QStringList&) {
    return commandNotAvailable(ctx, u"totals"_s);
}

} // namespace skyledger::cli
