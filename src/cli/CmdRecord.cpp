#include "cli/CliCommands.h"

using namespace Qt::StringLiterals;

namespace skyledger::cli {

int cmdRecord(CliContext& ctx, const QStringList&) {
    return commandNotAvailable(ctx, u"record"_s);
}

} // namespace skyledger::cli
