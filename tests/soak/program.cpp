/*
 * Gathers evidence about the program from its error file and its state report. For the switches,
 * ReportFields turns the line that ProgramFlags receives into numbers, and SwitchesOutOfStep holds
 * these against both the program's own buttons and the states the Agent heard. An empty result
 * there means that no difference was found, while a side that does not answer is itself returned
 * as a message.
 */
#include "soak/program.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <system_error>

namespace morlaine::soak {

std::vector<std::string> SanitizerLines(const std::string &file) {
    std::vector<std::string> found;
    std::ifstream in(file);
    std::string line;
    // Matches anywhere in a line, so one finding can give several entries, such as its ERROR and
    // its SUMMARY line. A file that cannot be opened gives none.
    while (std::getline(in, line))
        if (line.find("ERROR: AddressSanitizer") != std::string::npos ||
            line.find("ERROR: LeakSanitizer") != std::string::npos ||
            line.find("runtime error:") != std::string::npos ||
            line.find("WARNING: AddressSanitizer") != std::string::npos ||
            line.find("SUMMARY: ") != std::string::npos)
            found.push_back(line);
    return found;
}

void PrintTail(const std::string &file, size_t lines) {
    std::ifstream in(file);
    std::vector<std::string> all;
    std::string line;
    while (std::getline(in, line))
        all.push_back(line);
    // Tested first because the sizes are unsigned: 3 lines with 20 wanted start at 0, 50 lines
    // start at 30.
    const size_t from = all.size() > lines ? all.size() - lines : 0;
    for (size_t i = from; i < all.size(); ++i)
        std::fprintf(stderr, "  | %s\n", all[i].c_str());
}

std::map<std::string, int> ReportFields(const std::string &line) {
    std::map<std::string, int> fields;
    std::istringstream in(line);
    for (std::string word; in >> word;) {
        const size_t eq = word.find('=');
        int value = 0;
        const char *end = word.data() + word.size();
        if (eq == std::string::npos || eq == 0)
            continue;
        // The number must fill the rest of the word and fit an int: "a=1" is kept, "a=1z", "a="
        // and "a=99999999999" are dropped. A repeated name keeps its last value.
        if (const auto [at, error] = std::from_chars(word.data() + eq + 1, end, value);
            error == std::errc() && at == end)
            fields[word.substr(0, eq)] = value;
    }
    return fields;
}

std::map<std::string, int> ProgramFlags(int fd, const std::function<void()> &whileWaiting) {
    // Outlives the call so that bytes read past one line are there for the next; this ties the
    // function to a single descriptor.
    static std::string buffer;
    // One "?" line asks for one report line. A failed write and a missing answer both come back as
    // an empty map.
    if (write(fd, "?\n", 2) != 2)
        return {};
    const auto line = ReadLine(fd, buffer, kBusyLimit, whileWaiting);
    return line ? ReportFields(*line) : std::map<std::string, int>{};
}

std::string SwitchesOutOfStep(Agent &agent, const Layout &l, int stateFd) {
    std::vector<int> indices;
    indices.reserve(kSwitches.size());
    for (const Switch &s : kSwitches)
        indices.push_back(l.Button(s.Name).Index);
    // Both sides are read before either is judged, to keep the two readings close together.
    const auto announced = agent.Checked(indices);
    const auto flags = ProgramFlags(stateFd, agent.WhileWaiting);
    if (!announced)
        return "the accessibility bus did not answer";
    if (flags.empty())
        return "the program's state report did not answer";
    std::string out;
    const auto add = [&out](const std::string &what) { out += (out.empty() ? "" : "; ") + what; };
    for (const Switch &s : kSwitches) {
        // The program's own button against its flag, then what assistive technology hears.
        const int button = Flag(flags, (std::string("down_") + s.Key).c_str());
        // A value of -1 skips this comparison, but the announced state below is still checked.
        // Both can fail for one switch, which then adds two messages.
        if (button != -1 && (button == 1) != s.Down(flags))
            add(std::string("switch \"") + s.Name + "\" is " + (button == 1 ? "down" : "up") +
                ", the program's state has it " + (s.Down(flags) ? "down" : "up"));
        const auto it = announced->find(l.Button(s.Name).Index);
        if (it == announced->end())
            continue; // gone, hidden or no answer: read again after the next action
        if (it->second != s.Down(flags))
            add(std::string("switch \"") + s.Name + "\" announced " + (it->second ? "down" : "up") +
                ", the program's state has it " + (s.Down(flags) ? "down" : "up"));
    }
    // The flags are added once, in name order, so that the message shows the state the switches
    // were judged by.
    if (!out.empty()) {
        out += " (program:";
        for (const auto &[name, value] : flags)
            out += " " + name + "=" + std::to_string(value);
        out += ")";
    }
    return out;
}

} // namespace morlaine::soak
