#pragma once

#include "base/UserDialogs.h"

#include <QString>

#include <functional>

namespace skyledger {

// Reads one string value of the system registry: `keyRoot` such as "HKEY_LOCAL_MACHINE", the key
// path below it and the value name. On success the text goes to `keyVal` and the result is true;
// otherwise `keyVal` is emptied and the result is false (always so where there is no registry).
bool readSystemKeyValue(const QString& keyRoot, const QString& keyName, const QString& subKeyRef,
                        QString& keyVal);

// What startSystemInfo needs from the system, replaceable so its decisions can be tested anywhere.
struct SysInfoSystem {
    std::function<bool(const QString& root, const QString& key, const QString& value, QString& out)>
        getKeyValue;
    std::function<bool(const QString& path)> fileExists;
    // Starts the program without waiting for it; false when it could not be started.
    std::function<bool(const QString& path)> startProgram;

    static SysInfoSystem native();
};

// "System Info..." of the about box: starts the system information program named in the registry,
// or tells that it is unavailable (no icon, titled with the application title).
void startSystemInfo(UserDialogs& dialogs, const SysInfoSystem& system = SysInfoSystem::native());

} // namespace skyledger
