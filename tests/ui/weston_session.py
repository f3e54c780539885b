"""What the tests on a Wayland session share: the session's own place (runtime directory,
socket, log, environment), waiting for a condition, XWayland's display as weston's log
names it, and ending the session's processes."""
import os
import re
import subprocess
import tempfile
import time


def session_place(name):
    """A place for a session of the test's own: a private runtime directory, the name of
    weston's socket, its log in the directory, and the environment of the session's
    processes: the caller's, with that directory as XDG_RUNTIME_DIR and none of the
    caller's displays or preloaded libraries (the program alone gets those)."""
    runtime = tempfile.mkdtemp(prefix="morlaine-%s-" % name)
    os.chmod(runtime, 0o700)
    base = {k: v for k, v in os.environ.items()
            if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LD_PRELOAD")}
    base["XDG_RUNTIME_DIR"] = runtime
    return (runtime, "morlaine-%s-%d" % (name, os.getpid()), os.path.join(runtime, "weston.log"),
            base)


def wait_for(predicate, seconds, pause=0.1):
    """The predicate's first true value, polled every pause seconds; its last value (false)
    after the given seconds."""
    deadline = time.time() + seconds
    while True:
        value = predicate()
        if value or time.time() >= deadline:
            return value
        time.sleep(pause)


def xwayland_display(log):
    """The display XWayland listens on (":N"), once weston's log names it; None before."""
    try:
        with open(log) as f:
            m = re.search(r"xserver listening on display (:\d+)", f.read())
        return m.group(1) if m else None
    except OSError:
        return None


def stop(processes):
    """Ends every process still running, the last resort a kill after 10 s."""
    for p in processes:
        if p is not None and p.poll() is None:
            p.terminate()
            try:
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
