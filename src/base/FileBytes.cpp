#include "base/FileBytes.h"

#include <atomic>
#include <cstdint>
#include <mutex>

#if defined(__unix__)
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#define SKYLEDGER_MAPPED_FILES 1
#endif

namespace skyledger {

namespace {

std::uintptr_t address(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p);
}

#if defined(SKYLEDGER_MAPPED_FILES)

// The mapped files, for the SIGBUS handler: a mapping's pages whose file was shortened under them
// raise SIGBUS when touched. The handler reads this table without a lock, so a slot is taken by
// setting its end before its start and let go by clearing its start first.
struct GuardedRange {
    std::atomic<std::uintptr_t> begin{0}; // 0: a free slot
    std::atomic<std::uintptr_t> end{0};
    std::atomic<bool> lost{false};
};
constexpr int kGuardedRanges = 16;
GuardedRange guardedRanges[kGuardedRanges];
std::mutex guardedRangesTaken; // between threads that map and unmap; the handler takes no lock
struct sigaction sigbusBefore;

std::uintptr_t pageSize() {
    static const auto size = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    return size;
}

// A fault in a guarded mapping: the rest of the mapping becomes zeros in place (an anonymous mapping
// over it, which calls are safe in a signal handler on Linux), the range is marked lost, and the
// read that faulted goes on. Any other SIGBUS is handled as it was before ours was installed.
void onSigbus(int signal, siginfo_t* info, void* context) {
    const std::uintptr_t at = address(info->si_addr);
    for (GuardedRange& range : guardedRanges) {
        const std::uintptr_t begin = range.begin.load(std::memory_order_acquire);
        const std::uintptr_t end = range.end.load(std::memory_order_acquire);
        if (begin == 0 || at < begin || at >= end) continue;
        range.lost.store(true, std::memory_order_release);
        const std::uintptr_t page = at & ~(pageSize() - 1);
        if (mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED)
            return;
        break;
    }
    // The handler before ours runs as the system would have run it: one installed to run once is
    // replaced by the default action first (a crash handler that lets the access run again then ends
    // the process).
    if (sigbusBefore.sa_flags & SA_RESETHAND) {
        struct sigaction defaultAction = {};
        defaultAction.sa_handler = SIG_DFL;
        sigemptyset(&defaultAction.sa_mask);
        sigaction(SIGBUS, &defaultAction, nullptr);
    }
    if ((sigbusBefore.sa_flags & SA_SIGINFO) && sigbusBefore.sa_sigaction) {
        sigbusBefore.sa_sigaction(signal, info, context);
        return;
    }
    if (sigbusBefore.sa_handler != SIG_DFL && sigbusBefore.sa_handler != SIG_IGN) {
        sigbusBefore.sa_handler(signal);
        return;
    }
    // The access runs again on return and now ends the process, as it would have without us.
    sigaction(SIGBUS, &sigbusBefore, nullptr);
}

bool installSigbusHandler() {
    static const bool installed = [] {
        struct sigaction handler = {};
        handler.sa_sigaction = onSigbus;
        handler.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&handler.sa_mask);
        return sigaction(SIGBUS, &handler, &sigbusBefore) == 0;
    }();
    return installed;
}

// A slot of the table for the mapping at `begin`, `length` bytes; -1 when all are taken.
int guard(std::uintptr_t begin, std::uintptr_t length) {
    const std::lock_guard lock(guardedRangesTaken);
    for (int i = 0; i < kGuardedRanges; ++i) {
        GuardedRange& range = guardedRanges[i];
        if (range.begin.load(std::memory_order_relaxed) != 0) continue;
        range.lost.store(false, std::memory_order_relaxed);
        range.end.store(begin + length, std::memory_order_release);
        range.begin.store(begin, std::memory_order_release);
        return i;
    }
    return -1;
}

void unguard(int slot) {
    const std::lock_guard lock(guardedRangesTaken);
    guardedRanges[slot].begin.store(0, std::memory_order_release);
    guardedRanges[slot].end.store(0, std::memory_order_release);
}

#endif

// Gives the whole pages inside [begin, end) back to the system (the bytes around them stay).
void releasePages(const char* begin, const char* end) {
#if defined(SKYLEDGER_MAPPED_FILES)
    const std::uintptr_t page = pageSize();
    const std::uintptr_t first = (address(begin) + page - 1) / page * page;
    const std::uintptr_t last = address(end) / page * page;
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
#else
    (void)begin;
    (void)end;
#endif
}

} // namespace

struct FileBytes::Mapping {
#if defined(SKYLEDGER_MAPPED_FILES)
    void* start = nullptr;
    std::size_t length = 0;
    int slot = -1;
    int fd = -1;

    Mapping(void* mapped, std::size_t bytes, int guardSlot, int handle)
        : start(mapped), length(bytes), slot(guardSlot), fd(handle) {}
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    ~Mapping() {
        unguard(slot);
        munmap(start, length);
        if (fd >= 0) close(fd);
    }
    bool lost() const {
        return guardedRanges[slot].lost.load(std::memory_order_acquire);
    }
#else
    bool lost() const {
        return false;
    }
#endif
};

FileBytes::FileBytes(QByteArray bytes)
    : held_(std::move(bytes)), data_(held_.constData()), size_(held_.size()) {}

std::optional<FileBytes> FileBytes::map(int fd, Pages pages) {
#if defined(SKYLEDGER_MAPPED_FILES)
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0) return std::nullopt;
    if (!installSigbusHandler()) return std::nullopt;
    const auto length = static_cast<std::size_t>(status.st_size);
    const int populate = pages == Pages::AllAtOnce ? MAP_POPULATE : 0;
    void* start = mmap(nullptr, length, PROT_READ, MAP_PRIVATE | populate, fd, 0);
    if (start == MAP_FAILED) return std::nullopt;
    const std::uintptr_t page = pageSize();
    const int slot = guard(address(start), (length + page - 1) / page * page);
    if (slot < 0) {
        munmap(start, length);
        return std::nullopt;
    }
    FileBytes bytes;
    bytes.mapping_ = std::make_shared<Mapping>(start, length, slot, fcntl(fd, F_DUPFD_CLOEXEC, 0));
    bytes.data_ = static_cast<const char*>(start);
    bytes.size_ = static_cast<qsizetype>(length);
    return bytes;
#else
    (void)fd;
    (void)pages;
    return std::nullopt;
#endif
}

QByteArray FileBytes::toByteArray() const {
    if (!mapping_) return held_;
    return QByteArray(data_, size_);
}

void FileBytes::prefetch(QByteArrayView part) const {
#if defined(SKYLEDGER_MAPPED_FILES) && defined(MADV_POPULATE_READ)
    if (!mapping_ || !holds(part)) return;
    const std::uintptr_t page = pageSize();
    const std::uintptr_t first = address(part.data()) / page * page;
    // A kernel without it, or a file shortened meanwhile, refuses: the pages then come as touched.
    (void)madvise(reinterpret_cast<void*>(first), address(part.data()) + size_t(part.size()) - first,
                  MADV_POPULATE_READ);
#else
    (void)part;
#endif
}

int FileBytes::duplicateFileHandle() const {
#if defined(SKYLEDGER_MAPPED_FILES)
    return mapping_ && mapping_->fd >= 0 ? fcntl(mapping_->fd, F_DUPFD_CLOEXEC, 0) : -1;
#else
    return -1;
#endif
}

bool FileBytes::changedWhileRead() const {
    return mapping_ && mapping_->lost();
}

bool FileBytes::release(QByteArrayView part) {
    if (!holds(part)) return true;
    // A copy elsewhere (the caller's, a hash being taken on another thread) shares the same memory:
    // it stays. Seeing this holder alone, after the last other one let go, also orders that
    // holder's reads before the release.
    if (mapping_ ? mapping_.use_count() != 1 : !held_.isDetached()) return false;
    std::atomic_thread_fence(std::memory_order_acquire);
    releasePages(part.data(), part.data() + part.size());
    return true;
}

} // namespace skyledger
