// The program under the soak: its process, what its standard error tells, and its state
// report (src/ui/state_report.h) against what the accessibility bus announces.
#pragma once

#include "soak/agent.h"
#include "soak/layout.h"
#include "soak/process.h"
#include "soak/soak.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace morlaine::soak {

struct Program {
    pid_t Pid = -1;
    bool Exited = false;
    int WaitStatus = 0;

    // Starts the program with its standard output and error to stderrFile and the given
    // environment changes; keepFd stays open in it.
    bool Start(const std::vector<std::string> &argv, const std::string &stderrFile,
               const std::vector<std::string> &env, int keepFd) {
        const int err = open(stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (err < 0)
            return false;
        Pid = Spawn(argv, env, -1, err, err, keepFd);
        close(err);
        return Pid > 0;
    }
    // True once the program has ended (reaped).
    bool Poll() {
        if (Exited)
            return true;
        if (waitpid(Pid, &WaitStatus, WNOHANG) == Pid)
            Exited = true;
        return Exited;
    }
    bool WaitFor(double seconds) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < end) {
            if (Poll())
                return true;
            Pause(20);
        }
        return Poll();
    }
    void Kill() {
        if (!Poll()) {
            kill(Pid, SIGKILL);
            waitpid(Pid, &WaitStatus, 0);
            Exited = true;
        }
    }
    std::string Describe() const {
        if (WIFEXITED(WaitStatus))
            return "exit code " + std::to_string(WEXITSTATUS(WaitStatus));
        if (WIFSIGNALED(WaitStatus))
            return std::string("signal ") + strsignal(WTERMSIG(WaitStatus));
        return "status " + std::to_string(WaitStatus);
    }
    // Processor time used so far (user and system), in seconds.
    double CpuSeconds() const {
        std::ifstream in("/proc/" + std::to_string(Pid) + "/stat");
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Fields after the command name, which is in parentheses and may hold blanks.
        const size_t close = all.rfind(')');
        if (close == std::string::npos)
            return 0;
        std::istringstream fields(all.substr(close + 2));
        std::string f;
        long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && fields >> f; ++i) {
            if (i == 14)
                utime = std::stol(f);
            if (i == 15)
                stime = std::stol(f);
        }
        return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    // Resident set in MiB, or a negative value when it cannot be read.
    double RssMb() const {
        std::ifstream in("/proc/" + std::to_string(Pid) + "/statm");
        long size = 0, resident = -1;
        in >> size >> resident;
        return resident < 0 ? -1
                            : static_cast<double>(resident) *
                                  static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
    }
};

// Lines of the program's standard error that a sanitizer writes when it finds something.
std::vector<std::string> SanitizerLines(const std::string &file);

// Prints the last lines of a file to the standard error, each after "  | ".
void PrintTail(const std::string &file, size_t lines);

// The fields of a state report's line (src/ui/state_report.h), by name: its words
// name=number, in any order; a word of another form is no field.
std::map<std::string, int> ReportFields(const std::string &line);

// The program's flags from its state report; empty when it does not answer.
std::map<std::string, int> ProgramFlags(int fd, const std::function<void()> &whileWaiting);

// Every switch's announced state against the program's flags: what is out of step, or
// empty.
std::string SwitchesOutOfStep(Agent &agent, const Layout &l, int stateFd);

} // namespace morlaine::soak
