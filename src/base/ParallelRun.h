#pragma once

#include <functional>

namespace skyledger {

// Runs task(0) … task(count - 1) on all cores, one thread per core taking the next index as it
// finishes one, and returns when every task is done. Tasks must keep to their own data.
void runInParallel(int count, const std::function<void(int)>& task);

// The two halves of a loop on two cores: produce(0) … produce(count - 1) in order on a thread of
// their own, and consume(i) in order on the calling thread once produce(i) has returned, while the
// later ones are still being produced. Either returning false ends the loop after that index:
// produce(i) false still has consume(i) called (it may hold the reason), nothing later runs. The
// two share only what produce(i) leaves for consume(i); an exception from produce is rethrown here.
void runPipelined(int count, const std::function<bool(int)>& produce,
                  const std::function<bool(int)>& consume);

} // namespace skyledger
