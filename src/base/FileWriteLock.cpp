#include "base/FileWriteLock.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {

std::chrono::milliseconds waitForOthers{5000};

} // namespace

FileWriteLock::FileWriteLock(std::unique_ptr<QLockFile> lock) : lock_(std::move(lock)) {}
FileWriteLock::~FileWriteLock() = default;
FileWriteLock::FileWriteLock(FileWriteLock&&) noexcept = default;
FileWriteLock& FileWriteLock::operator=(FileWriteLock&&) noexcept = default;

QString FileWriteLock::lockFilePath(const QString& path) {
    const QFileInfo info(path);
    return info.absoluteDir().filePath(u'.' + info.fileName() + u".lock"_s);
}

std::chrono::milliseconds FileWriteLock::defaultWait() {
    return waitForOthers;
}

// The value is shared by the whole process without synchronisation, so set it before other threads
// read it.
void FileWriteLock::setDefaultWait(std::chrono::milliseconds wait) {
    waitForOthers = wait;
}

Result<FileWriteLock> FileWriteLock::acquire(const QString& path, std::chrono::milliseconds wait,
                                             Refusal* why) {
    // A lock of ours is a regular file: a link (dangling or not), a folder or a device under its name
    // was planted there, and would otherwise block every write for good.
    const QFileInfo planted(lockFilePath(path));
    if (planted.isSymLink() || (planted.exists() && !planted.isFile())) {
        if (!QFile::remove(planted.absoluteFilePath())) QDir().rmdir(planted.absoluteFilePath());
    }
    auto lock = std::make_unique<QLockFile>(lockFilePath(path));
    // Only a dead holder makes the lock stale, never its age: a long save is still a save.
    lock->setStaleLockTime(0);
    const QString name = QFileInfo(path).fileName();
    if (lock->tryLock(wait)) return FileWriteLock(std::move(lock));
    // A lock file without its holder's details was left by a writer killed while making it; QLockFile
    // would only take it over by age, which a live lock must never have.
    if (lock->error() == QLockFile::LockFailedError && !lock->getLockInfo(nullptr, nullptr, nullptr) &&
        QFileInfo(lockFilePath(path)).lastModified().msecsTo(QDateTime::currentDateTime()) > wait.count() &&
        lock->removeStaleLockFile() && lock->tryLock(0))
        return FileWriteLock(std::move(lock));

    if (why) *why = lock->error() == QLockFile::LockFailedError ? Refusal::Held : Refusal::Unwritable;
    if (lock->error() == QLockFile::LockFailedError) {
        qint64 pid = 0;
        QString host;
        QString application;
        QString holder = u"другая программа"_s;
        if (lock->getLockInfo(&pid, &host, &application)) {
            holder = application.isEmpty() ? u"программа"_s : u"«%1»"_s.arg(application);
            holder += u" (процесс %1"_s.arg(pid);
            if (!host.isEmpty()) holder += u" на компьютере %1"_s.arg(host);
            holder += u')';
        }
        return Error{u"Файл «%1» сейчас записывает %2. Дождитесь, пока она закончит, и повторите. "
                     u"Ничего не записано."_s.arg(name, holder),
                     u"файл блокировки %1"_s.arg(QDir::toNativeSeparators(lockFilePath(path)))};
    }
    return Error{u"Файл «%1» не записан: не удаётся создать файл блокировки рядом с ним (папка недоступна "
                 u"для записи или на диске нет места). Ничего не записано."_s.arg(name),
                 QDir::toNativeSeparators(lockFilePath(path))};
}

} // namespace skyledger
