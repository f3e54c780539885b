/*
 * Turns the command line into an Options, with two environment variables standing in for arguments
 * that are absent. The order of the steps decides who wins: the seconds variable is read before
 * the arguments so that an option overwrites it, while the seed variable is looked at after them
 * and only if they gave no seed. The file names come last, since the default log name contains the
 * final seed.
 */
#include "soak/options.h"

#include "soak/soak.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace morlaine::soak {

[[noreturn]] void Usage(const char *why) {
    std::fprintf(stderr,
                 "morlaine-soak: %s\nusage: morlaine-soak [--seconds N] [--seed S] "
                 "[--actions K] [--replay FILE] [--log FILE] [--stderr FILE] "
                 "[--start-seconds N] [--rss-growth-mb M] -- PROGRAM [ARGS...]\n",
                 why);
    std::exit(2);
}

Options ParseOptions(int argc, char **argv) {
    Options o;
    if (const char *seconds = std::getenv("MORLAINE_SOAK_SECONDS"); seconds && *seconds)
        o.Seconds = std::stod(seconds);
    int i = 1;
    // Moves i onto the value it returns, so the loop's own ++i then passes to the next option.
    // With "--seed 7" the loop never sees "7" as an option.
    const auto value = [&](const char *name) -> std::string {
        if (i + 1 >= argc)
            Usage((std::string(name) + " needs a value").c_str());
        return argv[++i];
    };
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--") {
            // Every word after "--" goes to the program, even one spelled like an option of the
            // soak.
            for (++i; i < argc; ++i)
                o.Program.emplace_back(argv[i]);
            break;
        }
        if (a == "--seconds")
            o.Seconds = std::stod(value("--seconds"));
        else if (a == "--seed")
            o.Seed = std::stoull(value("--seed")), o.SeedGiven = true;
        else if (a == "--actions")
            o.MaxActions = std::stol(value("--actions"));
        else if (a == "--replay")
            o.ReplayFile = value("--replay");
        else if (a == "--log")
            o.LogFile = value("--log");
        else if (a == "--stderr")
            o.StderrFile = value("--stderr");
        else if (a == "--start-seconds")
            o.StartSeconds = std::stod(value("--start-seconds"));
        else if (a == "--rss-growth-mb")
            o.RssGrowthMb = std::stod(value("--rss-growth-mb"));
        else
            Usage(("unknown option " + a).c_str());
    }
    if (o.Program.empty())
        Usage("no program given");
    // SeedGiven, not a nonzero Seed, tells whether a seed was chosen, so "--seed 0" is kept.
    if (!o.SeedGiven && std::getenv("MORLAINE_SOAK_SEED"))
        o.Seed = std::stoull(std::getenv("MORLAINE_SOAK_SEED")), o.SeedGiven = true;
    if (!o.SeedGiven)
        o.Seed = static_cast<uint64_t>(Clock::now().time_since_epoch().count()) % 1000000007u;
    if (o.LogFile.empty())
        o.LogFile = "morlaine-soak-" + std::to_string(o.Seed) + ".log";
    // Follows the log's name, given or default: seed 42 alone yields morlaine-soak-42.log and
    // morlaine-soak-42.log.stderr.
    if (o.StderrFile.empty())
        o.StderrFile = o.LogFile + ".stderr";
    return o;
}

} // namespace morlaine::soak
