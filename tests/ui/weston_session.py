"""What the tests on a Wayland session share: the session's own place (runtime directory,
socket, log, environment), waiting for a condition, XWayland's display as weston's log
names it, the program started there and read through the accessibility bus, and ending
the session's processes."""
import os
import re
import subprocess
import tempfile
import time

from accessible_session import (accessible_env, check, find_app, program_env,
                                start_accessibility_bus)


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


def program_on_xwayland(program, socket, log, base, started):
    """Once weston's log names XWayland's display (within 30 s): the accessibility bus and
    the program started on that display and weston's socket, each appended to started as
    it starts (for stop), and the program's whole window found on the bus (within 150 s:
    a loaded machine can take long). Returns XWayland's display, pyatspi, and the
    program's application and nodes; the display is None when XWayland never came (then
    nothing was started), the application None when the program did not appear."""
    display = wait_for(lambda: xwayland_display(log), 30, pause=0.2)
    check(display is not None, "weston starts with XWayland")
    if display is None:
        return None, None, None, []
    env = accessible_env(dict(base, WAYLAND_DISPLAY=socket, DISPLAY=display))
    bus, pyatspi = start_accessibility_bus(env)
    started.append(bus)
    process = subprocess.Popen([program], env=program_env(env))
    started.append(process)
    app, nodes = find_app(pyatspi, time.time() + 150, holding="Xmin")
    check(app is not None, "the program starts and appears on the accessibility bus (program %s)"
          % ("running" if process.poll() is None else "ended with %s" % process.returncode))
    return display, pyatspi, app, nodes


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
