#include "cli/CliCommands.h"

using namespace Qt::StringLiterals;

namespace skyledger::cli {

int cmdResave(CliContext& ctx, const QStringList&) {
    return commandNotAvailable(ctx, u"resave"_s);
}

} // namespace skyledger::cli
