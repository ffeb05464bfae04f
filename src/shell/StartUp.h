#pragma once

#include <chrono>

namespace skyledger {

// How long the splash stays on screen after the main window has loaded.
inline constexpr std::chrono::milliseconds kSplashPause{1500};

// Main: ends at once (no window, no message) when another copy runs; otherwise shows the splash,
// loads the main window, holds the splash for a moment, unloads it, shows the main window and runs
// the program until the quit sequence ends it. Returns the exit status.
int Main(int argc, char** argv);

} // namespace skyledger
