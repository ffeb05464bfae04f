#pragma once

#include <QLockFile>
#include <QString>

namespace skyledger {

// Makes sure only one copy of the program runs: a lock file in the temp folder, held for the
// life of the program. A lock left behind by a copy that crashed is recognised as stale and taken over.
class SingleInstance {
public:
    explicit SingleInstance(const QString& lockPath = defaultLockPath());
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this is the only running copy (the lock is now ours); false when another copy runs.
    bool tryAcquire();
    // The per-user lock file of the program in the system's temp folder.
    static QString defaultLockPath();

private:
    QLockFile lock_;
};

} // namespace skyledger
