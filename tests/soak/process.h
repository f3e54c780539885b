// A child process of the soak (the program, the accessibility bus, the reader of the bus),
// and reading its answers line by line.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace morlaine::soak {

// Starts argv with the given environment changes ("NAME=value" set, "NAME" removed) and
// standard output and error to the given descriptors (-1: inherited); keepFd stays open in
// the child, which leads a process group of its own when asked (so that what it starts
// can be ended with it). The argument list and the environment are made before the fork:
// the child only calls what is safe between fork and exec.
pid_t Spawn(const std::vector<std::string> &argv, const std::vector<std::string> &envChanges,
            int in, int out, int err, int keepFd, bool ownGroup = false);

// Reads one line from a descriptor within the time limit, calling whileWaiting meanwhile;
// nullopt at the end of input or after the time limit.
std::optional<std::string> ReadLine(int fd, std::string &buffer, double seconds,
                                    const std::function<void()> &whileWaiting);

} // namespace morlaine::soak
