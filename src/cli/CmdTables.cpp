#include "cli/CliCommands.h"

using namespace Qt::StringLiterals;

namespace skyledger::cli {

int cmdTables(CliContext& ctx, const QStringList&) {
    return commandNotAvailable(ctx, u"tables"_s);
}

} // namespace skyledger::cli
