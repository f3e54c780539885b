/*
 * Starts child processes and reads text lines from descriptors. Spawn prepares all strings and
 * arrays in the parent, then the child only rearranges descriptors and calls exec. ReadLine keeps
 * input beyond the returned line in the caller's buffer, so successive reads of one descriptor
 * must pass the same buffer.
 */
#include "soak/process.h"

#include "soak/soak.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

extern char **environ;

namespace morlaine::soak {

pid_t Spawn(const std::vector<std::string> &argv, const std::vector<std::string> &envChanges,
            int in, int out, int err, int keepFd, bool ownGroup) {
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        const std::string entry = *e;
        // Whole names are compared, so changing PATH leaves PATH_X alone. A change without "=" is
        // its own name, as substr then keeps the full string.
        const std::string name = entry.substr(0, entry.find('='));
        const bool changed = std::any_of(envChanges.begin(), envChanges.end(),
                                         [&](auto &c) { return c.substr(0, c.find('=')) == name; });
        if (!changed)
            env.push_back(entry);
    }
    for (const std::string &c : envChanges)
        if (c.find('=') != std::string::npos)
            env.push_back(c);
    // These pointers borrow from argv and env, which must stay unchanged until the exec; the
    // closing nulls are required by it.
    std::vector<char *> args, envp;
    for (const std::string &s : argv)
        args.push_back(const_cast<char *>(s.c_str()));
    args.push_back(nullptr);
    for (const std::string &s : env)
        envp.push_back(const_cast<char *>(s.c_str()));
    envp.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // The child goes with the soak, however the soak ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (ownGroup)
            setpgid(0, 0);
        if (in >= 0)
            dup2(in, 0);
        if (out >= 0)
            dup2(out, 1);
        if (err >= 0)
            dup2(err, 2);
        // Clears close-on-exec, which would otherwise shut the descriptor at the exec.
        if (keepFd >= 0)
            fcntl(keepFd, F_SETFD, 0);
        execvpe(args[0], args.data(), envp.data());
        // Reached only when the exec fails. _exit skips the exit handlers and output buffers
        // copied from the parent, and the parent sees code 127.
        _exit(127);
    }
    return pid;
}

std::optional<std::string> ReadLine(int fd, std::string &buffer, double seconds,
                                    const std::function<void()> &whileWaiting) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        // Buffered lines are served before the clock is checked, even with no time left: "a\nb"
        // returns "a" and keeps "b".
        if (const size_t nl = buffer.find('\n'); nl != std::string::npos) {
            std::string line = buffer.substr(0, nl);
            buffer.erase(0, nl + 1);
            return line;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0)
            return std::nullopt;
        if (whileWaiting)
            whileWaiting();
        pollfd p{fd, POLLIN, 0};
        // Waits at most 10 ms at a time so that whileWaiting runs often; a timeout or an
        // interrupted poll just goes round again.
        if (poll(&p, 1, static_cast<int>(std::min<long long>(left, 10))) <= 0)
            continue;
        char chunk[4096];
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got <= 0)
            return std::nullopt;
        buffer.append(chunk, static_cast<size_t>(got));
    }
}

} // namespace morlaine::soak
