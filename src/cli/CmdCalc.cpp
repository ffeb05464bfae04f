#include "cli/CliCommands.h"

using namespace Qt::StringLiterals;

namespace skyledger::cli {

int cmdCalc(CliContext& ctx, const QStringList&) {
    return commandNotAvailable(ctx, u"calc"_s);
}

} // namespace skyledger::cli
