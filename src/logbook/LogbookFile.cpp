/*
 * Decides from file attributes alone whether the logbook's name leads to a usable file.
 * findLogbookFile records the answer in the shared state, and nonLogbookAt puts into words what
 * stands in the way. Both apply the same three tests (regular file, not hidden, not system), so a
 * test added to one belongs in the other too, or a refused file would go unexplained.
 */
#include "logbook/LogbookFile.h"

#include "base/SharedState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace skyledger {

namespace {

// A system file (Windows attribute) is not the logbook, as the file search skips it.
bool isSystemFile([[maybe_unused]] const QFileInfo& info) {
#ifdef Q_OS_WIN
    const DWORD attributes = GetFileAttributesW(
        reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(info.absoluteFilePath()).utf16()));
    // A failed query returns a value with all bits set, so without the first comparison a missing
    // file would pass for a system file.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_SYSTEM) != 0;
#else
    return false;
#endif
}

// The kind of a file that is neither a regular file nor a folder.
QString specialFileKind([[maybe_unused]] const QString& path) {
#ifndef Q_OS_WIN
    struct stat st {};
    // stat follows links, so a link to a pipe is named as a pipe.
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        if (S_ISFIFO(st.st_mode)) return QStringLiteral("именованный канал (FIFO)");
        if (S_ISSOCK(st.st_mode)) return QStringLiteral("сокет");
        if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return QStringLiteral("файл устройства");
    }
#endif
    return QStringLiteral("особый файл, не документ");
}

} // namespace

QString logbookFilePath(const QString& programDir, const QString& fileName) {
    return QDir(programDir).absoluteFilePath(fileName);
}

void findLogbookFile(const QString& programDir, SharedState& state) {
    const QFileInfo info(logbookFilePath(programDir, state.LogbookFileName));
    const bool found = info.isFile() && !info.isHidden() && !isSystemFile(info);
    state.LogbookFoundName = found ? state.LogbookFileName : QString();
}

std::optional<QString> nonLogbookAt(const QString& path) {
    const QFileInfo info(path);
    // exists() follows the link, so a dangling one counts as missing; tested after the next check,
    // it would be reported as nothing there.
    if (info.isSymLink() && !info.exists())
        return QStringLiteral("ссылка на несуществующий файл ") +
               QDir::toNativeSeparators(info.symLinkTarget());
    if (!info.exists()) return std::nullopt;
    if (info.isDir()) return QStringLiteral("папка");
    if (!info.isFile()) return specialFileKind(path);
    if (info.isHidden()) return QStringLiteral("скрытый файл");
    if (isSystemFile(info)) return QStringLiteral("системный файл");
    return std::nullopt;
}

} // namespace skyledger
