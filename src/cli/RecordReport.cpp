/*
 * Gives the place of a recorded flight as JSON and checks, before a flight is recorded from the
 * command line, that the logbook exists. The check creates nothing; a refusal is both shown
 * through the dialogs and returned to the caller.
 */
#include "cli/RecordReport.h"

#include "base/SharedState.h"
#include "base/UserDialogs.h"
#include "logbook/LogbookFile.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace skyledger::cli {

QJsonObject recordedFlightJson(const RecordedFlight& recorded) {
    // A default QJsonValue is null, so the caption_row key is present even without a caption.
    return QJsonObject{
        {u"sheet"_s, recorded.sheet},
        {u"first_row"_s, recorded.firstRow},
        {u"caption_row"_s, recorded.captionRow ? QJsonValue(*recorded.captionRow) : QJsonValue()},
    };
}

Status ensureLogbookForCli(const CliContext& ctx, const SharedState& state, UserDialogs& dialogs) {
    const QString path = logbookFilePath(ctx.programDir, state.LogbookFileName);
    // A folder under the logbook's name does not count as the file.
    if (QFileInfo(path).isFile()) return {};
    // Picks between two remedies: move away what occupies the name, or create the logbook.
    const auto other = nonLogbookAt(path);
    const Error missing{
        other ? u"Под именем аэротетради "_s + QDir::toNativeSeparators(path) + u" — "_s + *other +
                    u", а не файл аэротетради. Уберите или переименуйте это. Полёт не записан."_s
              : u"Аэротетради "_s + QDir::toNativeSeparators(path) +
                    u" нет. Создайте её командой «skyledger-cli ensure». Полёт не записан."_s,
        {}};
    dialogs.tell(recordFlightTitle(), missing.text(), MessageIcon::Exclamation);
    return missing;
}

} // namespace skyledger::cli
