// What every part of the soak shares: its clock, how long the program may work on one
// action without answering, and a pause.
#pragma once

#include <chrono>
#include <thread>

namespace morlaine::soak {

using Clock = std::chrono::steady_clock;

// How long the program may work on one action without answering a ping.
constexpr double kBusyLimit = 120;

inline void Pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace morlaine::soak
