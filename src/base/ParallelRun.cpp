#include "base/ParallelRun.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

namespace skyledger {

void runInParallel(int count, const std::function<void(int)>& task) {
    if (count <= 0) return;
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

void runPipelined(int count, const std::function<bool(int)>& produce,
                  const std::function<bool(int)>& consume) {
    if (count <= 0) return;
    // How far the producer is: twice the number of indices produced, plus one once it has stopped.
    // The consumer is woken a batch at a time, not after every index: a wake-up costs more than a
    // short index takes to produce.
    constexpr int kWakeEvery = 64;
    std::atomic<int> progress{0};
    std::atomic<bool> cancelled{false};
    std::exception_ptr failure;
    std::thread producer([&] {
        int produced = 0;
        try {
            while (produced < count && !cancelled.load(std::memory_order_relaxed)) {
                const bool goOn = produce(produced);
                ++produced;
                if (!goOn) break;
                progress.store(2 * produced, std::memory_order_release);
                if (produced % kWakeEvery == 0) progress.notify_one();
            }
        } catch (...) {
            failure = std::current_exception();
        }
        progress.store(2 * produced + 1, std::memory_order_release);
        progress.notify_one();
    });

    {
        // Also when consume throws: the producer is stopped and joined before the frame goes.
        struct StopAndJoin {
            std::thread& thread;
            std::atomic<bool>& stop;
            ~StopAndJoin() {
                stop.store(true, std::memory_order_relaxed);
                thread.join();
            }
        } stopAndJoin{producer, cancelled};
        for (int i = 0; i < count; ++i) {
            int seen = progress.load(std::memory_order_acquire);
            while (seen / 2 <= i && seen % 2 == 0) {
                progress.wait(seen, std::memory_order_acquire);
                seen = progress.load(std::memory_order_acquire);
            }
            if (seen / 2 <= i || !consume(i)) break; // the producer stopped before i, or the consumer did
        }
    }
    if (failure) std::rethrow_exception(failure);
}

} // namespace skyledger
