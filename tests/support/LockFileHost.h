#pragma once

#include <QLockFile>
#include <QString>
#include <QTemporaryDir>

namespace skyledger::test {

// The computer's name as QLockFile writes it into a lock file (on Windows it is COMPUTERNAME, which
// need not be QSysInfo::machineHostName()): a lock file made by hand for this computer names it so.
inline QByteArray lockFileHostName() {
    QTemporaryDir dir;
    QLockFile probe(dir.filePath(QStringLiteral("probe.lock")));
    QString host;
    if (probe.tryLock(0)) probe.getLockInfo(nullptr, &host, nullptr);
    return host.toUtf8();
}

} // namespace skyledger::test
