/*
 * Spreads numbered tasks over threads that draw indices from one shared atomic counter, the
 * calling thread working beside the pool.
 */
#include "base/ParallelRun.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace skyledger {

void runInParallel(int count, const std::function<void(int)>& task) {
    if (count <= 0) return;
    // hardware_concurrency() may return 0, which the clamp raises to 1; three tasks on eight cores
    // use three threads.
    const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, count);
    std::atomic<int> next{0};
    const auto work = [&] {
        for (int i = next++; i < count; i = next++)
            task(i);
    };
    std::vector<std::thread> pool;
    pool.reserve(static_cast<std::size_t>(threads - 1));
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    for (std::thread& thread : pool)
        thread.join();
}

} // namespace skyledger
