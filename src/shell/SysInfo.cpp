/*
 * Looks up the system information program in the registry and starts it, or shows one message when
 * that fails. The registry read, the file check and the start go through the functions in
 * SysInfoSystem. Outside Windows the native registry read returns false, so the native set leads
 * straight to the message.
 */
#include "shell/SysInfo.h"

#include "base/AppInfo.h"

#include <QFileInfo>
#include <QProcess>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace skyledger {

bool readSystemKeyValue(const QString& keyRoot, const QString& keyName, const QString& subKeyRef,
                        QString& keyVal) {
    keyVal.clear();
#ifdef Q_OS_WIN
    QSettings key(keyRoot + u'\\' + keyName, QSettings::NativeFormat);
    if (key.status() != QSettings::NoError || !key.contains(subKeyRef)) return false;
    const QVariant value = key.value(subKeyRef);
    if (!value.canConvert<QString>()) return false;
    keyVal = value.toString();
    // A string stored with its terminating zero reads back with it.
    if (keyVal.endsWith(QChar(u'\0'))) keyVal.chop(1);
    return true;
#else
    Q_UNUSED(keyRoot);
    Q_UNUSED(keyName);
    Q_UNUSED(subKeyRef);
    return false;
#endif
}

SysInfoSystem SysInfoSystem::native() {
    SysInfoSystem s;
    s.getKeyValue = readSystemKeyValue;
    s.fileExists = [](const QString& path) { return QFileInfo(path).isFile(); };
    s.startProgram = [](const QString& path) { return QProcess::startDetached(path, {}); };
    return s;
}

void startSystemInfo(UserDialogs& dialogs, const SysInfoSystem& system) {
    const QString root = u"HKEY_LOCAL_MACHINE"_s;
    QString path;
    // PATH is taken as the program itself and goes straight to the start. The second key gives
    // only a folder, so the file name is added and the file is looked for first.
    if (!system.getKeyValue(root, u"SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"_s, u"PATH"_s, path)) {
        QString folder;
        // A replaced getKeyValue may leave text behind when it fails; an empty path is what marks
        // "not found" below.
        path.clear();
        if (system.getKeyValue(root, u"SOFTWARE\\Microsoft\\Shared Tools Location"_s, u"MSINFO"_s, folder)) {
            const QString candidate = folder + u"\\MSINFO32.EXE"_s;
            if (system.fileExists(candidate)) path = candidate;
        }
    }
    // An empty path never reaches startProgram, and a failed start ends in the same message.
    if (path.isEmpty() || !system.startProgram(path))
        dialogs.tell(applicationTitle(), u"System Information Is Unavailable At This Time"_s,
                     MessageIcon::None);
}

} // namespace skyledger
