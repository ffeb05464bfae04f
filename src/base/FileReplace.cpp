#include "base/FileReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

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

QString newTemporaryPath(const QFileInfo& target) {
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
int writeAll(int fd, QByteArrayView bytes, std::optional<qint64> offset = std::nullopt) {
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

// The rename is only durable once the folder's entry is on the disk. A failure here comes after the
// new file is in place, so it is not reported as a failed write.
void syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

#endif

} // namespace

Result<FileReplacement> FileReplacement::begin(const QString& path) {
    // A link keeps pointing at the logbook: its target is what gets replaced.
    QFileInfo target(path);
    if (target.isSymLink() && !target.canonicalFilePath().isEmpty())
        target = QFileInfo(target.canonicalFilePath());
    // A file marked read-only is left as it is, and the user is told it is the file, not the folder:
    // the rename would replace it all the same.
    if (target.exists() && !target.isWritable())
        return Error{
            u"Не удаётся сохранить файл «%1»: файл только для чтения. Прежний файл не изменён."_s.arg(
                target.fileName()),
            {}};
#ifdef Q_OS_UNIX
    const QByteArray targetName = QFile::encodeName(target.absoluteFilePath());
    struct stat old {};
    const bool existed = ::stat(targetName.constData(), &old) == 0;
    QString tempPath;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tempPath = newTemporaryPath(target);
        fd = ::open(QFile::encodeName(tempPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return replaceError(target, existed, errno, u"создание временного файла"_s);
    FileReplacement replacement(target, existed, tempPath);
    replacement.fd_ = fd;
    if (existed) {
        // Another owner's file stays theirs when we may do that (root, or the same owner).
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) { /* not allowed: the file becomes ours */
        }
        if (::fchmod(fd, old.st_mode & 07777) != 0)
            return replacement.fail(errno, u"права временного файла"_s).error();
    }
    return replacement;
#else
    const bool existed = target.exists();
    FileReplacement replacement(target, existed, newTemporaryPath(target));
    replacement.file_ = std::make_unique<QFile>(replacement.tempPath_);
    if (!replacement.file_->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        const Error error = replaceError(target, existed, EACCES, replacement.file_->errorString());
        replacement.file_.reset();
        return error;
    }
    return replacement;
#endif
}

FileReplacement::FileReplacement(QFileInfo target, bool existed, QString tempPath)
    : target_(std::move(target)), existed_(existed), tempPath_(std::move(tempPath)) {}

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : target_(std::move(other.target_)), existed_(other.existed_), tempPath_(std::move(other.tempPath_)),
      size_(other.size_), writeBackFrom_(other.writeBackFrom_), finished_(other.finished_),
      failed_(std::move(other.failed_)), syncing_(std::move(other.syncing_)) {
#ifdef Q_OS_UNIX
    fd_ = std::exchange(other.fd_, -1);
#else
    file_ = std::move(other.file_);
#endif
    other.finished_ = true;
}

FileReplacement::~FileReplacement() {
    if (!finished_) discard();
}

void FileReplacement::discard() {
    finished_ = true;
    if (syncing_.valid()) syncing_.wait();
#ifdef Q_OS_UNIX
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    ::unlink(QFile::encodeName(tempPath_).constData());
#else
    if (file_) file_->close();
    file_.reset();
    QFile::remove(tempPath_);
#endif
}

Status FileReplacement::fail(int errorNumber, const QString& step) {
    discard();
    failed_ = replaceError(target_, existed_, errorNumber, step);
    return *failed_;
}

Status FileReplacement::append(QByteArrayView bytes) {
    if (failed_) return *failed_;
    Q_ASSERT(!finished_);
#ifdef Q_OS_UNIX
    if (const int e = writeAll(fd_, bytes)) return fail(e, u"запись"_s);
#else
    if (file_->write(bytes.data(), bytes.size()) != bytes.size()) return fail(ENOSPC, file_->errorString());
#endif
    size_ += bytes.size();
    startWriteBack();
    return Status::success();
}

void FileReplacement::startWriteBack() {
#if defined(Q_OS_LINUX)
    // Each megabyte appended starts on its way to the disk at once, with what was copied before it,
    // so that the sync at the end waits for the last of it only. Bytes copied from another file
    // alone are not sent yet: a comparison copies them on the chance that the new file differs,
    // and drops them when it does not. Only a hint: whatever it says, commit() syncs everything.
    constexpr qint64 kStep = 1 << 20;
    if (size_ - writeBackFrom_ < kStep) return;
    (void)::sync_file_range(fd_, writeBackFrom_, size_ - writeBackFrom_, SYNC_FILE_RANGE_WRITE);
    writeBackFrom_ = size_;
#endif
}

Status FileReplacement::appendFileRange(int fd, qint64 offset, QByteArrayView bytes) {
    if (failed_) return *failed_;
#if defined(Q_OS_LINUX)
    qint64 copied = 0;
    while (fd >= 0 && copied < bytes.size()) {
        loff_t from = offset + copied;
        const ssize_t n = ::copy_file_range(fd, &from, fd_, nullptr, size_t(bytes.size() - copied), 0);
        if (n > 0) {
            copied += n;
            size_ += n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // Another file system, a file that ended early, or a system without the call: what is left
        // is written from the bytes.
        if (n < 0 && errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP &&
            errno != EBADF)
            return fail(errno, u"запись"_s);
        break;
    }
    return append(bytes.sliced(copied));
#else
    (void)fd;
    (void)offset;
    return append(bytes);
#endif
}

Status FileReplacement::writeAt(qint64 offset, QByteArrayView bytes) {
    if (failed_) return *failed_;
    Q_ASSERT(!finished_ && offset >= 0 && offset + bytes.size() <= size_);
#ifdef Q_OS_UNIX
    if (const int e = writeAll(fd_, bytes, offset)) return fail(e, u"запись"_s);
#else
    const qint64 end = file_->pos();
    if (!file_->seek(offset) || file_->write(bytes.data(), bytes.size()) != bytes.size() || !file_->seek(end))
        return fail(ENOSPC, file_->errorString());
#endif
    return Status::success();
}

void FileReplacement::startSync() {
#ifdef Q_OS_UNIX
    if (failed_ || finished_ || syncing_.valid()) return;
    syncing_ = std::async(std::launch::async, [fd = fd_] { return ::fsync(fd) == 0 ? 0 : errno; });
#endif
}

Status FileReplacement::commit() {
    if (failed_) return *failed_;
    Q_ASSERT(!finished_);
#ifdef Q_OS_UNIX
    // Some file systems report a full disk only when the data is flushed.
    const int synced = syncing_.valid() ? syncing_.get() : (::fsync(fd_) == 0 ? 0 : errno);
    if (synced != 0) return fail(synced, u"сброс на диск"_s);
    if (::close(std::exchange(fd_, -1)) != 0) return fail(errno, u"закрытие"_s);
    if (::rename(QFile::encodeName(tempPath_).constData(),
                 QFile::encodeName(target_.absoluteFilePath()).constData()) != 0)
        return fail(errno, u"переименование"_s);
    finished_ = true;
    syncFolder(target_.absolutePath());
#else
    if (!file_->flush() || ::_commit(file_->handle()) != 0) return fail(ENOSPC, file_->errorString());
    file_->close();
    file_.reset();
    if (existed_) QFile::setPermissions(tempPath_, QFile::permissions(target_.absoluteFilePath()));
    std::error_code ec;
    std::filesystem::rename(tempPath_.toStdWString(), target_.absoluteFilePath().toStdWString(), ec);
    if (ec) return fail(ec.value(), QString::fromLocal8Bit(ec.message()));
    finished_ = true;
#endif
    return Status::success();
}

Status linkFileDurably(const QString& existing, const QString& linkPath) {
    QFileInfo source(existing);
    if (source.isSymLink() && !source.canonicalFilePath().isEmpty())
        source = QFileInfo(source.canonicalFilePath());
#ifdef Q_OS_UNIX
    const QByteArray sourceName = QFile::encodeName(source.absoluteFilePath());
    const int fd = ::open(sourceName.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Error{u"Файл «%1» не открывается."_s.arg(existing),
                     QString::fromLocal8Bit(std::strerror(errno))};
    struct stat st {};
    const bool single = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1;
    // Another program may have written the file without syncing it: the copy must be on the disk.
    const bool synced = single && ::fsync(fd) == 0;
    ::close(fd);
    if (!single) return Error{u"У файла «%1» есть другие имена."_s.arg(existing), {}};
    if (!synced) return Error{u"Файл «%1» не сбрасывается на диск."_s.arg(existing), {}};
    if (::link(sourceName.constData(), QFile::encodeName(linkPath).constData()) != 0)
        return Error{u"Файлу «%1» не удаётся дать второе имя."_s.arg(existing),
                     QString::fromLocal8Bit(std::strerror(errno))};
    syncFolder(QFileInfo(linkPath).absolutePath());
    return Status::success();
#else
    Q_UNUSED(linkPath);
    return Error{u"Жёсткие ссылки здесь не используются."_s, {}};
#endif
}

Status replaceFile(const QString& path, const QByteArray& bytes) {
    auto replacement = FileReplacement::begin(path);
    if (!replacement) return replacement.error();
    if (Status written = replacement->append(bytes); !written) return written;
    return replacement->commit();
}

bool isOwnTemporaryName(const QString& fileName, const QString& targetName) {
    const QRegularExpression pattern(u"\\A\\."_s + QRegularExpression::escape(targetName) +
                                     QRegularExpression::escape(kTemporaryMark) +
                                     u"[A-Za-z0-9]{%1}\\z"_s.arg(kRandomLength));
    return pattern.match(fileName).hasMatch();
}

void removeStaleTemporaries(const QString& path) {
    const QFileInfo target(path);
    const QDir dir = target.absoluteDir();
    const QStringList candidates = dir.entryList({u'.' + target.fileName() + kTemporaryMark + u'*'},
                                                 QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : candidates)
        if (isOwnTemporaryName(name, target.fileName())) QFile::remove(dir.filePath(name));
}

} // namespace skyledger
