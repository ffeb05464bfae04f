#include "logbook/EnsureLogbook.h"
#include "logbook/LogbookPageSetup.h"

#include "base/AppInfo.h"
#include "base/MainWindowControl.h"
#include "base/Progress.h"
#include "base/SharedState.h"
#include "base/UserDialogs.h"
#include "logbook/LogbookFile.h"
#include "logbook/LogbookWrite.h"
#include "logbook/NewLogbook.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {

const QString kSaveTitle = u"Сохранение аэротетради"_s;

// Why the logbook cannot be made at `path`, checked before anything is shown: a missing or
// read-only program folder, or something that is not the logbook holding its name (a folder, or a
// hidden or system file that a new logbook would otherwise replace).
std::optional<Error> obstacleToCreation(const QString& programDir, const QString& path) {
    const QString nativePath = QDir::toNativeSeparators(path);
    const QFileInfo folder(programDir);
    if (!folder.isDir())
        return Error{u"Аэротетрадь не создана: папка программы %1 не найдена."_s.arg(
                         QDir::toNativeSeparators(folder.absoluteFilePath())),
                     {}};
    if (!folder.isWritable())
        return Error{u"Аэротетрадь не создана: в папку программы %1 нельзя записывать."_s.arg(
                         QDir::toNativeSeparators(folder.absoluteFilePath())),
                     {}};
    if (const auto other = nonLogbookAt(path))
        return Error{
            u"Аэротетрадь не создана: под её именем %1 уже есть %2. Уберите или переименуйте это."_s.arg(
                nativePath, *other),
            {}};
    return std::nullopt;
}

} // namespace

Result<EnsuredLogbook> ensureLogbook(const QString& programDir, SharedState& state, UserDialogs& dialogs,
                                     Progress& progress, MainWindowControl& mainWindow) {
    mainWindow.showMainWindow();
    state.LogbookFileName = logbookFileName();
    findLogbookFile(programDir, state);
    const QString path = logbookFilePath(programDir, state.LogbookFileName);
    EnsuredLogbook outcome{false, QDir::toNativeSeparators(path)};
    if (!state.LogbookFoundName.isEmpty()) return outcome;

    if (const auto obstacle = obstacleToCreation(programDir, path)) {
        dialogs.tell(kSaveTitle, obstacle->text(), MessageIcon::Critical);
        return *obstacle;
    }

    progress.setRange(0, 100);
    progress.setVisible(true);
    xls::Workbook book = buildNewLogbook(state, progress);
    giveLogbookPageSetup(book);

    const QString location = u"Аэротетрадь размещается  в "_s + outcome.path;
    progress.setStatus(location);
    state.ProgressStep = Int16(100);
    progress.setValue(state.ProgressStep);
    dialogs.tell(kSaveTitle, location, MessageIcon::Information);

    // Another writer may have made the logbook meanwhile: it is then kept, not replaced.
    Status saved;
    auto write = LogbookWrite::begin(path);
    if (!write)
        saved = write.error();
    else if (saved = write->read(); saved && write->fingerprint().exists)
        return outcome;
    else if (saved)
        if (auto done = write->save(book, WriteReason(), LogbookWrite::UndoRecord::Forget); !done)
            saved = done.error();
    progress.setStatus(QString());
    progress.setVisible(false);
    if (!saved) {
        // The main window stays up: the command that needed the logbook ends there.
        const Error error{u"Аэротетрадь не сохранена: "_s + saved.error().message, saved.error().detail};
        dialogs.tell(kSaveTitle, error.text(), MessageIcon::Critical);
        return error;
    }
    mainWindow.hideMainWindow();
    outcome.created = true;
    return outcome;
}

} // namespace skyledger
