// The soak's command line: its options, with their defaults from the environment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace morlaine::soak {

struct Options {
    double Seconds = 60;
    uint64_t Seed = 0;
    bool SeedGiven = false;
    long MaxActions = -1;
    std::string ReplayFile;
    std::string LogFile;
    std::string StderrFile;
    double RssGrowthMb = 40;
    double StartSeconds = 60;
    std::vector<std::string> Program;
};

// Prints why, then the usage, and ends the soak with status 2 (a usage error).
[[noreturn]] void Usage(const char *why);
Options ParseOptions(int argc, char **argv);

} // namespace morlaine::soak
