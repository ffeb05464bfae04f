#include "base/FileReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <filesystem>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <io.h>
#endif

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {

const QString kTemporaryMark = u".tmp-"_s;
constexpr int kRandomLength = 6;

QString temporaryPath(const QFileInfo& target) {
    static const QString letters = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"_s;
    QString suffix;
    for (int i = 0; i < kRandomLength; ++i)
        suffix += letters.at(QRandomGenerator::global()->bounded(static_cast<int>(letters.size())));
    return target.absoluteDir().filePath(u'.' + target.fileName() + kTemporaryMark + suffix);
}

// The error of a failed replace; the old file (when there was one) is untouched by then.
Error replaceError(const QFileInfo& target, bool existed, int errorNumber, const QString& step) {
    const QString name = target.fileName();
    const QString outcome = existed ? u"Прежний файл не изменён."_s : u"Файл не создан."_s;
    const QString detail = step + u": "_s + QString::fromLocal8Bit(std::strerror(errorNumber));
#ifdef Q_OS_UNIX
    if (errorNumber == ENOSPC || errorNumber == EDQUOT)
#else
    if (errorNumber == ENOSPC)
#endif
        return Error{u"Не удаётся сохранить файл «%1»: на диске нет места. %2"_s.arg(name, outcome), detail};
    if (errorNumber == EACCES || errorNumber == EPERM || errorNumber == EROFS || errorNumber == ENOENT ||
        errorNumber == ENOTDIR)
        return Error{u"Не удаётся сохранить файл «%1»: папка %2 недоступна для записи. %3"_s.arg(
                         name, QDir::toNativeSeparators(target.absolutePath()), outcome),
                     detail};
    return Error{u"Не удаётся сохранить файл «%1»: ошибка записи на диск. %2"_s.arg(name, outcome), detail};
}

#ifdef Q_OS_UNIX

// Writes everything or reports the errno of the write that failed.
int writeAll(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return ENOSPC;
        data += n;
        left -= n;
    }
    return 0;
}

// The rename is only durable once the folder's entry is on the disk. A failure here comes after the
// new file is in place, so it is not reported as a failed write.
void syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

Status replaceFilePosix(const QFileInfo& target, const QByteArray& bytes) {
    const QByteArray targetName = QFile::encodeName(target.absoluteFilePath());
    struct stat old {};
    const bool existed = ::stat(targetName.constData(), &old) == 0;

    QString tempPath;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tempPath = temporaryPath(target);
        fd = ::open(QFile::encodeName(tempPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return replaceError(target, existed, errno, u"создание временного файла"_s);
    const QByteArray tempName = QFile::encodeName(tempPath);
    const auto fail = [&](int errorNumber, const QString& step) -> Status {
        if (fd >= 0) ::close(fd);
        ::unlink(tempName.constData());
        return replaceError(target, existed, errorNumber, step);
    };

    if (existed) {
        // Another owner's file stays theirs when we may do that (root, or the same owner).
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) { /* not allowed: the file becomes ours */ }
        if (::fchmod(fd, old.st_mode & 07777) != 0) return fail(errno, u"права временного файла"_s);
    }
    if (const int e = writeAll(fd, bytes)) return fail(e, u"запись"_s);
    // Some file systems report a full disk only when the data is flushed.
    if (::fsync(fd) != 0) return fail(errno, u"сброс на диск"_s);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return fail(errno, u"закрытие"_s);
    if (::rename(tempName.constData(), targetName.constData()) != 0) return fail(errno, u"переименование"_s);
    syncFolder(target.absolutePath());
    return Status::success();
}

#else

Status replaceFilePortable(const QFileInfo& target, const QByteArray& bytes) {
    const bool existed = target.exists();
    const QString tempPath = temporaryPath(target);
    QFile file(tempPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        return replaceError(target, existed, EACCES, file.errorString());
    const auto fail = [&](int errorNumber) -> Status {
        const QString why = file.errorString();
        file.close();
        QFile::remove(tempPath);
        return replaceError(target, existed, errorNumber, why);
    };
    if (file.write(bytes) != bytes.size()) return fail(ENOSPC);
    if (!file.flush() || ::_commit(file.handle()) != 0) return fail(ENOSPC);
    file.close();
    if (existed) QFile::setPermissions(tempPath, QFile::permissions(target.absoluteFilePath()));
    std::error_code ec;
    std::filesystem::rename(tempPath.toStdWString(), target.absoluteFilePath().toStdWString(), ec);
    if (ec) {
        QFile::remove(tempPath);
        return replaceError(target, existed, ec.value(), QString::fromLocal8Bit(ec.message()));
    }
    return Status::success();
}

#endif

} // namespace

Status linkFileDurably(const QString& existing, const QString& linkPath) {
    QFileInfo source(existing);
    if (source.isSymLink() && !source.canonicalFilePath().isEmpty()) source = QFileInfo(source.canonicalFilePath());
#ifdef Q_OS_UNIX
    const QByteArray sourceName = QFile::encodeName(source.absoluteFilePath());
    const int fd = ::open(sourceName.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Error{u"Файл «%1» не открывается."_s.arg(existing), QString::fromLocal8Bit(std::strerror(errno))};
    struct stat st {};
    const bool single = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1;
    // Another program may have written the file without syncing it: the copy must be on the disk.
    const bool synced = single && ::fsync(fd) == 0;
    ::close(fd);
    if (!single) return Error{u"У файла «%1» есть другие имена."_s.arg(existing), {}};
    if (!synced) return Error{u"Файл «%1» не сбрасывается на диск."_s.arg(existing), {}};
    if (::link(sourceName.constData(), QFile::encodeName(linkPath).constData()) != 0)
        return Error{u"Файлу «%1» не удаётся дать второе имя."_s.arg(existing), QString::fromLocal8Bit(std::strerror(errno))};
    syncFolder(QFileInfo(linkPath).absolutePath());
    return Status::success();
#else
    Q_UNUSED(linkPath);
    return Error{u"Жёсткие ссылки здесь не используются."_s, {}};
#endif
}

Status replaceFile(const QString& path, const QByteArray& bytes) {
    // A link keeps pointing at the logbook: its target is what gets replaced.
    QFileInfo target(path);
    if (target.isSymLink() && !target.canonicalFilePath().isEmpty()) target = QFileInfo(target.canonicalFilePath());
    // A file marked read-only is left as it is, and the user is told it is the file, not the folder:
    // the rename below would replace it all the same.
    if (target.exists() && !target.isWritable())
        return Error{u"Не удаётся сохранить файл «%1»: файл только для чтения. Прежний файл не изменён."_s.arg(
                         target.fileName()),
                     {}};
#ifdef Q_OS_UNIX
    return replaceFilePosix(target, bytes);
#else
    return replaceFilePortable(target, bytes);
#endif
}

bool isOwnTemporaryName(const QString& fileName, const QString& targetName) {
    const QRegularExpression pattern(u"\\A\\."_s + QRegularExpression::escape(targetName) +
                                     QRegularExpression::escape(kTemporaryMark) + u"[A-Za-z0-9]{%1}\\z"_s.arg(kRandomLength));
    return pattern.match(fileName).hasMatch();
}

void removeStaleTemporaries(const QString& path) {
    const QFileInfo target(path);
    const QDir dir = target.absoluteDir();
    const QStringList candidates =
        dir.entryList({u'.' + target.fileName() + kTemporaryMark + u'*'}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : candidates)
        if (isOwnTemporaryName(name, target.fileName())) QFile::remove(dir.filePath(name));
}

} // namespace skyledger
