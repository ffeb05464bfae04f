#include "logbook/LogbookFile.h"

#include "base/SharedState.h"

#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace skyledger {

namespace {

// A system file (Windows attribute) is not the logbook, as the file search skips it.
bool isSystemFile([[maybe_unused]] const QFileInfo& info) {
#ifdef Q_OS_WIN
    const DWORD attributes = GetFileAttributesW(
        reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(info.absoluteFilePath()).utf16()));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_SYSTEM) != 0;
#else
    return false;
#endif
}

} // namespace

QString logbookFilePath(const QString& programDir, const QString& fileName) {
    return QDir(programDir).absoluteFilePath(fileName);
}

void FindLogbookFile(const QString& programDir, SharedState& state) {
    const QFileInfo info(logbookFilePath(programDir, state.LogbookFileName));
    const bool found = info.isFile() && !info.isHidden() && !isSystemFile(info);
    state.LogbookFoundName = found ? state.LogbookFileName : QString();
}

} // namespace skyledger
