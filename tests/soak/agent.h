// The accessibility tree of the program, through the reader of the bus (a11y_agent.py).
#pragma once

#include "soak/actions.h"
#include "soak/process.h"
#include "soak/soak.h"
#include "soak/x_side.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace morlaine::soak {

struct Control {
    int Index = -1;
    std::string Role, Name;
    bool Checked = false;
    Rect R;
    std::vector<std::string> Actions;
    int CX() const { return R.X + R.W / 2; }
    int CY() const { return R.Y + R.H / 2; }
};

class Agent {
public:
    // What the soak keeps doing while the reader works: the program may ask the soak for a
    // selection in the middle of an answer, and must get it.
    std::function<void()> WhileWaiting;

    // Starts the reader for the program's process; false when it cannot be started.
    bool Start(pid_t programPid) {
        int toAgent[2], fromAgent[2];
        if (pipe2(toAgent, O_CLOEXEC) != 0 || pipe2(fromAgent, O_CLOEXEC) != 0)
            return false;
        // The reader is Python: nothing of a sanitizer build is preloaded into it.
        pid_ = Spawn({MORLAINE_SOAK_PYTHON, MORLAINE_SOAK_AGENT, std::to_string(programPid), "60"},
                     {"LD_PRELOAD"}, toAgent[0], fromAgent[1], -1, -1);
        close(toAgent[0]);
        close(fromAgent[1]);
        to_ = toAgent[1];
        from_ = fromAgent[0];
        return pid_ > 0;
    }
    ~Agent() {
        if (to_ >= 0)
            close(to_);
        if (from_ >= 0)
            close(from_);
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    // Waits for the reader to find the program on the bus.
    bool Ready(double seconds) {
        const auto line = ReadLine(from_, buffer_, seconds, WhileWaiting);
        return line && *line == "ready";
    }
    // Every control of the program that is showing; nullopt when the reader does not answer.
    std::optional<std::vector<Control>> List() {
        const auto lines = Ask("list");
        if (!lines)
            return std::nullopt;
        std::vector<Control> out;
        for (const std::string &line : *lines) {
            std::istringstream in(line);
            std::string tag, name, actions;
            Control c;
            int checked = 0;
            in >> tag >> c.Index >> c.Role >> checked >> c.R.X >> c.R.Y >> c.R.W >> c.R.H >> name >>
                actions;
            if (in.fail() || tag != "C")
                continue;
            c.Checked = checked != 0;
            c.Name = Unhex(name);
            std::istringstream names(Unhex(actions));
            for (std::string a; std::getline(names, a, ',');)
                c.Actions.push_back(a);
            out.push_back(c);
        }
        return out;
    }
    // The announced checked state of the controls of the list in use with these indices;
    // a control that has gone is missing from the answer.
    std::optional<std::map<int, bool>> Checked(const std::vector<int> &indices) {
        std::string request = "states";
        for (int i : indices)
            request += ' ' + std::to_string(i);
        const auto lines = Ask(request);
        if (!lines)
            return std::nullopt;
        std::map<int, bool> out;
        for (const std::string &line : *lines) {
            std::istringstream in(line);
            std::string tag, value;
            int index = -1;
            in >> tag >> index >> value;
            if (tag == "S" && value != "-")
                out[index] = value == "1";
        }
        return out;
    }
    // Makes the last list the one that indices refer to.
    bool Use() { return Ask("use").has_value(); }
    // Runs accessible action k of the control of the list in use with this index.
    bool Act(int index, int k) {
        if (!Send("act " + std::to_string(index) + ' ' + std::to_string(k)))
            return false;
        const auto line = ReadLine(from_, buffer_, kBusyLimit, WhileWaiting);
        return line && *line == "ok";
    }

private:
    // The lines of the reader's answer to a request, up to its closing "."; nullopt when
    // it does not answer in time.
    std::optional<std::vector<std::string>> Ask(const std::string &request) {
        if (!Send(request))
            return std::nullopt;
        std::vector<std::string> lines;
        for (;;) {
            auto line = ReadLine(from_, buffer_, kBusyLimit, WhileWaiting);
            if (!line)
                return std::nullopt;
            if (*line == ".")
                return lines;
            lines.push_back(std::move(*line));
        }
    }
    bool Send(const std::string &request) {
        const std::string line = request + '\n';
        return write(to_, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    }

    pid_t pid_ = -1;
    int to_ = -1, from_ = -1;
    std::string buffer_;
};

} // namespace morlaine::soak
