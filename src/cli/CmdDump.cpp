#include "cli/CliCommands.h"

using namespace Qt::StringLiterals;

namespace skyledger::cli {

int cmdDump(CliContext& ctx, const QStringList&) {
    return commandNotAvailable(ctx, u"dump"_s);
}

} // namespace skyledger::cli
