#include "cli/CliCommands.h"

using namespace Qt::StringLiterals;

namespace skyledger::cli {

int cmdImport(CliContext& ctx, const QStringList&) {
    return commandNotAvailable(ctx, u"import"_s);
}

} // namespace skyledger::cli
