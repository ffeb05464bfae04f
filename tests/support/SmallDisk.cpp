/*
 * Gives a test a disk small enough to run full: first a private mount namespace, then a tmpfs
 * mounted in it, then a filler file that uses up the space.
 */
#include "support/SmallDisk.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace skyledger::test {

namespace {

#ifdef Q_OS_LINUX
// Reads errno, so it must be called straight after the failed call.
QString why(const char* step) {
    return QString::fromUtf8(step) + u": "_s + QString::fromLocal8Bit(std::strerror(errno));
}

bool writeText(const char* path, const QByteArray& text) {
    QFile f(QString::fromUtf8(path));
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}
#endif

} // namespace

QString enterPrivateMountNamespace() {
#ifdef Q_OS_LINUX
    if (::geteuid() == 0) {
        if (::unshare(CLONE_NEWNS) != 0) return why("unshare(CLONE_NEWNS)");
    } else {
        // Read before unshare, because in the new user namespace the ids show as the overflow id
        // until the maps are written.
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return why("unshare(CLONE_NEWUSER|CLONE_NEWNS)");
        // The kernel accepts gid_map from an unprivileged process only once setgroups is denied.
        // "0 1000 1" makes outside user 1000 root inside.
        if (!writeText("/proc/self/setgroups", "deny") ||
            !writeText("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1") ||
            !writeText("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1"))
            return u"the user namespace's id maps cannot be written"_s;
    }
    // Keeps mounts made here from spreading to the parent namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return why("mount --make-rprivate /");
    return {};
#else
    return u"mount namespaces exist on Linux only"_s;
#endif
}

QString mountSmallDisk(const QString& dir, qint64 bytes) {
#ifdef Q_OS_LINUX
    const QByteArray options = "size=" + QByteArray::number(bytes);
    if (::mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", 0, options.constData()) != 0)
        return why("mount -t tmpfs");
    return {};
#else
    Q_UNUSED(dir);
    Q_UNUSED(bytes);
    return u"no tmpfs here"_s;
#endif
}

// MNT_DETACH removes the mount from the tree at once, even with files still open on it.
void unmountSmallDisk(const QString& dir) {
#ifdef Q_OS_LINUX
    ::umount2(QFile::encodeName(dir).constData(), MNT_DETACH);
#else
    Q_UNUSED(dir);
#endif
}

qint64 freeBytes(const QString& dir) {
#ifdef Q_OS_LINUX
    struct statvfs s {};
    if (::statvfs(QFile::encodeName(dir).constData(), &s) != 0) return -1;
    return static_cast<qint64>(s.f_bavail) * static_cast<qint64>(s.f_frsize);
#else
    Q_UNUSED(dir);
    return -1;
#endif
}

QString fillDiskLeaving(const QString& path, qint64 leave) {
#ifdef Q_OS_LINUX
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return why("open filler");
    const QByteArray page(4096, '\0');
    QString error;
    // Writes a page only if at least leave bytes remain afterwards: with 12288 free and leave =
    // 5000, one page goes in and 8192 stay free.
    while (freeBytes(path) - page.size() >= leave) {
        if (::write(fd, page.constData(), page.size()) != page.size()) {
            error = why("write filler");
            break;
        }
    }
    ::close(fd);
    return error;
#else
    Q_UNUSED(path);
    Q_UNUSED(leave);
    return u"no tmpfs here"_s;
#endif
}

} // namespace skyledger::test
