#include "cli/CliCommands.h"

using namespace Qt::StringLiterals;

namespace skyledger::cli {

int cmdEnsure(CliContext& ctx, const QStringList&) {
    return commandNotAvailable(ctx, u"ensure"_s);
}

} // namespace skyledger::cli
