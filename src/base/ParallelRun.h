#pragma once

#include <functional>

namespace skyledger {

// Runs task(0) … task(count - 1) on all cores, one thread per core taking the next index as it
// finishes one, and returns when every task is done. Tasks must keep to their own data.
void runInParallel(int count, const std::function<void(int)>& task);

} // namespace skyledger
