#include "shell/SingleInstance.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace skyledger {

SingleInstance::SingleInstance(const QString& lockPath) : lock_(lockPath) {
    // A running copy may hold the lock for days: only a lock whose process is gone counts as stale.
    lock_.setStaleLockTime(0);
}

bool SingleInstance::tryAcquire() {
    return lock_.isLocked() || lock_.tryLock(0);
}

QString SingleInstance::defaultLockPath() {
    // /tmp is shared between the users of a Linux machine; each user runs a copy of his own.
    QString user = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
    user.removeIf([](QChar c) { return !c.isLetterOrNumber() && c != u'_' && c != u'-'; });
    const QString name = user.isEmpty() ? u"Skyledger.lock"_s : u"Skyledger-"_s + user + u".lock"_s;
    return QDir(QDir::tempPath()).filePath(name);
}

} // namespace skyledger
