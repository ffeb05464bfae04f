#include "base/FileReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <windows.h>
#endif

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {

// newTemporaryPath() and isOwnTemporaryName() both build on this mark and length; if they
// disagreed, leftovers would no longer be recognised.
const QString kTemporaryMark = u".tmp-"_s;
constexpr int kRandomLength = 6;

// The name stays in the target's folder because a rename works in one step only within one file
// system. For Skyledger.xls it may be .Skyledger.xls.tmp-a1B2c3.
QString newTemporaryPath(const QFileInfo& target) {
    static const QString letters = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"_s;
    QString suffix;
    for (int i = 0; i < kRandomLength; ++i)
        suffix += letters.at(QRandomGenerator::global()->bounded(static_cast<int>(letters.size())));
    return target.absoluteDir().filePath(u'.' + target.fileName() + kTemporaryMark + suffix);
}

} // namespace

// ---- The steps that differ between systems: everything else here is the same on all of them. ----
//
// A new file made exclusively (an existing name, a link included, is never opened), written with
// every write checked, flushed to the disk and closed; one file put in the place of another in one
// step; a folder's entries synced; the error number of a failed step. Error numbers are errno's on
// Unix and GetLastError()'s on Windows.

namespace {

#ifdef Q_OS_UNIX

QString errorText(int errorNumber) {
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

bool isFullDisk(int errorNumber) {
    return errorNumber == ENOSPC || errorNumber == EDQUOT;
}

bool isNoAccess(int errorNumber) {
    return errorNumber == EACCES || errorNumber == EPERM || errorNumber == EROFS || errorNumber == ENOENT ||
           errorNumber == ENOTDIR;
}

// Unix lets every program replace a file another one holds open.
bool isHeldOpen(int) {
    return false;
}

constexpr int kNameTaken = EEXIST;

// Puts the file at `from` in the place of `to` in one step; 0 or the error number.
int replaceOneFileByAnother(const QString& from, const QString& to) {
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0 ? 0 : errno;
}

// The rename is only durable once the folder's entry is on the disk. A failure here comes after the
// new file is in place, so it is not reported as a failed write.
void syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

#else

LPCWSTR nativeName(const QString& path) {
    return reinterpret_cast<LPCWSTR>(path.utf16());
}

// The path for Windows' own calls: absolute, with backslashes, and past MAX_PATH characters marked
// as one to take as it is (\\?\), which lifts the limit.
QString windowsPath(const QString& path) {
    const QString native = QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    if (native.size() < MAX_PATH - 12 || native.startsWith(u"\\\\?\\"_s)) return native;
    if (native.startsWith(u"\\\\"_s)) return u"\\\\?\\UNC\\"_s + native.mid(2);
    return u"\\\\?\\"_s + native;
}

QString errorText(int errorNumber) {
    return qt_error_string(errorNumber);
}

bool isFullDisk(int errorNumber) {
    return errorNumber == ERROR_DISK_FULL || errorNumber == ERROR_HANDLE_DISK_FULL;
}

bool isNoAccess(int errorNumber) {
    return errorNumber == ERROR_ACCESS_DENIED || errorNumber == ERROR_WRITE_PROTECT ||
           errorNumber == ERROR_PATH_NOT_FOUND || errorNumber == ERROR_FILE_NOT_FOUND;
}

// A spreadsheet program that has the logbook open holds it without letting anyone replace it.
bool isHeldOpen(int errorNumber) {
    return errorNumber == ERROR_SHARING_VIOLATION || errorNumber == ERROR_LOCK_VIOLATION;
}

constexpr int kNameTaken = ERROR_FILE_EXISTS;

// The new file is closed by now, so nothing of ours holds either name; the write-through makes the
// move return once it is on the disk. A file another program holds open without letting it be
// deleted refuses the move as "access denied", like a folder we may not write to: asking for the
// right to delete it tells the two apart.
int replaceOneFileByAnother(const QString& from, const QString& to) {
    const QString source = windowsPath(from);
    const QString target = windowsPath(to);
    if (MoveFileExW(nativeName(source), nativeName(target),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    const int error = int(GetLastError());
    if (error != ERROR_ACCESS_DENIED) return error;
    const HANDLE probe =
        CreateFileW(nativeName(target), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
        return error;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION ? ERROR_SHARING_VIOLATION : error;
}

// MOVEFILE_WRITE_THROUGH has put the folder's entry on the disk already.
void syncFolder(const QString&) {}

#endif

} // namespace

struct FileReplacement::NewFile {
#ifdef Q_OS_UNIX
    int fd = -1;

    ~NewFile() {
        if (fd >= 0) ::close(fd);
    }
    // 0, or the error number (EEXIST: the name is taken).
    int create(const QString& path) {
        fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0666);
        return fd >= 0 ? 0 : errno;
    }
    // Gives the new file the mode and owner of `old` where the system lets us: another owner's file
    // stays theirs when we may do that (root, or the same owner), and a file system without modes or
    // owners (FAT, some network shares) refuses, which leaves the new file as it was made.
    void copyModeAndOwner(const QString& old) {
        struct stat status {};
        if (::stat(QFile::encodeName(old).constData(), &status) != 0) return;
        if (::fchown(fd, status.st_uid, status.st_gid) != 0) { /* not allowed: the file stays ours */
        }
        if (::fchmod(fd, status.st_mode & 07777) != 0) { /* not supported: the mode stays as made */
        }
    }
    int write(QByteArrayView bytes, std::optional<qint64> offset) {
        const char* data = bytes.data();
        qsizetype left = bytes.size();
        while (left > 0) {
            const ssize_t n =
                offset ? ::pwrite(fd, data, size_t(left), off_t(*offset)) : ::write(fd, data, size_t(left));
            if (n < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            if (n == 0) return ENOSPC;
            data += n;
            left -= n;
            if (offset) *offset += n;
        }
        return 0;
    }
    // Some file systems report a full disk only when the data is flushed.
    int flushToDisk() {
        return ::fsync(fd) == 0 ? 0 : errno;
    }
    int close() {
        return ::close(std::exchange(fd, -1)) == 0 ? 0 : errno;
    }
#else
    HANDLE handle = INVALID_HANDLE_VALUE;
    qint64 end = 0;

    ~NewFile() {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
    // 0, or the error number (ERROR_FILE_EXISTS: the name is taken). Shared with nobody while it is
    // written.
    int create(const QString& path) {
        const QString native = windowsPath(path);
        handle = CreateFileW(nativeName(native), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                             nullptr);
        return handle != INVALID_HANDLE_VALUE ? 0 : int(GetLastError());
    }
    // Windows keeps no mode beyond the read-only attribute, which a file we write cannot have.
    void copyModeAndOwner(const QString&) {}
    int write(QByteArrayView bytes, std::optional<qint64> offset) {
        const char* data = bytes.data();
        qsizetype left = bytes.size();
        qint64 at = offset ? *offset : end;
        while (left > 0) {
            OVERLAPPED place{};
            place.Offset = DWORD(at & 0xffffffff);
            place.OffsetHigh = DWORD(at >> 32);
            DWORD written = 0;
            const DWORD piece = DWORD(std::min<qsizetype>(left, 1 << 30));
            if (!WriteFile(handle, data, piece, &written, &place)) return int(GetLastError());
            if (written == 0) return ERROR_DISK_FULL;
            data += written;
            left -= written;
            at += written;
        }
        if (!offset) end = at;
        return 0;
    }
    int flushToDisk() {
        return FlushFileBuffers(handle) ? 0 : int(GetLastError());
    }
    int close() {
        return CloseHandle(std::exchange(handle, INVALID_HANDLE_VALUE)) ? 0 : int(GetLastError());
    }
#endif
};

// ---- The rest is the same on every system. ----

namespace {

// The error of a failed replace; the old file (when there was one) is untouched by then.
Error replaceError(const QFileInfo& target, bool existed, int errorNumber, const QString& step) {
    const QString name = target.fileName();
    const QString outcome = existed ? u"Прежний файл не изменён."_s : u"Файл не создан."_s;
    const QString detail = step + u": "_s + errorText(errorNumber);
    if (isFullDisk(errorNumber))
        return Error{u"Не удаётся сохранить файл «%1»: на диске нет места. %2"_s.arg(name, outcome), detail};
    if (isHeldOpen(errorNumber))
        return Error{u"Не удаётся сохранить файл «%1»: он открыт в другой программе. Ничего не записано; "
                     u"закройте его там и повторите."_s.arg(name),
                     detail};
    if (isNoAccess(errorNumber))
        return Error{u"Не удаётся сохранить файл «%1»: папка %2 недоступна для записи. %3"_s.arg(
                         name, QDir::toNativeSeparators(target.absolutePath()), outcome),
                     detail};
    return Error{u"Не удаётся сохранить файл «%1»: ошибка записи на диск. %2"_s.arg(name, outcome), detail};
}

} // namespace

Result<FileReplacement> FileReplacement::begin(const QString& path, FileSync sync) {
    const QFileInfo target(QFileInfo(path).absoluteFilePath());
    // A file marked read-only is left as it is, and the user is told it is the file, not the folder:
    // the rename would replace it all the same.
    if (target.exists() && !target.isSymLink() && !target.isWritable())
        return Error{
            u"Не удаётся сохранить файл «%1»: файл только для чтения. Прежний файл не изменён."_s.arg(
                target.fileName()),
            {}};
    const bool existed = target.exists() || target.isSymLink();
    auto file = std::make_unique<NewFile>();
    QString tempPath;
    int created = kNameTaken;
    for (int attempt = 0; attempt < 100 && created == kNameTaken; ++attempt) {
        tempPath = newTemporaryPath(target);
        created = file->create(tempPath);
    }
    if (created != 0) return replaceError(target, existed, created, u"создание временного файла"_s);
    if (existed && !target.isSymLink()) file->copyModeAndOwner(target.absoluteFilePath());
    FileReplacement replacement(target, existed, std::move(file));
    replacement.tempPath_ = tempPath;
    replacement.sync_ = sync;
    return replacement;
}

FileReplacement::FileReplacement(const QFileInfo& target, bool existed, std::unique_ptr<NewFile> file)
    : target_(target), existed_(existed), file_(std::move(file)) {}

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : target_(other.target_), existed_(other.existed_), file_(std::move(other.file_)),
      tempPath_(std::move(other.tempPath_)), size_(other.size_), sync_(other.sync_), closed_(other.closed_),
      done_(other.done_), failed_(std::move(other.failed_)) {
    other.done_ = true;
}

FileReplacement::~FileReplacement() {
    if (!done_) discard();
}

void FileReplacement::discard() {
    done_ = true;
    file_.reset();
    QFile::remove(tempPath_);
}

Status FileReplacement::fail(const Error& error) {
    discard();
    failed_ = error;
    return *failed_;
}

Status FileReplacement::append(QByteArrayView bytes) {
    if (failed_) return *failed_;
    Q_ASSERT(!closed_);
    if (const int e = file_->write(bytes, std::nullopt))
        return fail(replaceError(target_, existed_, e, u"запись"_s));
    size_ += bytes.size();
    return Status::success();
}

Status FileReplacement::writeAt(qint64 offset, QByteArrayView bytes) {
    if (failed_) return *failed_;
    Q_ASSERT(!closed_ && offset >= 0 && offset + bytes.size() <= size_);
    if (const int e = file_->write(bytes, offset))
        return fail(replaceError(target_, existed_, e, u"запись"_s));
    return Status::success();
}

Status FileReplacement::finish() {
    if (failed_) return *failed_;
    if (closed_) return Status::success();
    if (const int e = sync_ == FileSync::ToDisk ? file_->flushToDisk() : 0)
        return fail(replaceError(target_, existed_, e, u"сброс на диск"_s));
    if (const int e = file_->close()) return fail(replaceError(target_, existed_, e, u"закрытие"_s));
    file_.reset();
    closed_ = true;
    return Status::success();
}

Status FileReplacement::commit() {
    if (Status finished = finish(); !finished) return finished;
    Q_ASSERT(!done_);
    if (const int e = replaceOneFileByAnother(tempPath_, target_.absoluteFilePath()))
        return fail(replaceError(target_, existed_, e, u"переименование"_s));
    done_ = true;
    if (sync_ == FileSync::ToDisk) syncFolder(target_.absolutePath());
    return Status::success();
}

Status replaceFile(const QString& path, const QByteArray& bytes, FileSync sync) {
    auto replacement = FileReplacement::begin(path, sync);
    if (!replacement) return replacement.error();
    if (Status written = replacement->append(bytes); !written) return written;
    return replacement->commit();
}

QString resolvedFilePath(const QString& path) {
    QFileInfo info(QFileInfo(path).absoluteFilePath());
    // A chain of links is followed one link at a time, so that one naming a file still to be made
    // (a dangling link) gives that file; a loop gives up where it started.
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth)
        info = QFileInfo(info.symLinkTarget());
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty()) return canonical;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath())
                            : QDir(folder).filePath(info.fileName());
}

bool isOwnTemporaryName(const QString& fileName, const QString& targetName) {
    const QRegularExpression pattern(u"\\A\\."_s + QRegularExpression::escape(targetName) +
                                     QRegularExpression::escape(kTemporaryMark) +
                                     u"[A-Za-z0-9]{%1}\\z"_s.arg(kRandomLength));
    return pattern.match(fileName).hasMatch();
}

void removeStaleTemporaries(const QString& folder, const std::function<bool(const QString&)>& isOurs) {
    static const QRegularExpression temporary(u"\\A\\.(.+)"_s + QRegularExpression::escape(kTemporaryMark) +
                                              u"[A-Za-z0-9]{%1}\\z"_s.arg(kRandomLength));
    const QDir dir(folder);
    const QStringList candidates =
        dir.entryList({u".*"_s + kTemporaryMark + u'*'}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : candidates) {
        const QRegularExpressionMatch match = temporary.match(name);
        if (match.hasMatch() && isOurs(match.captured(1))) QFile::remove(dir.filePath(name));
    }
}

void removeStaleTemporaries(const QString& path) {
    const QFileInfo target(path);
    removeStaleTemporaries(target.absolutePath(),
                           [&](const QString& name) { return name == target.fileName(); });
}

} // namespace skyledger
