"""What the tests on a Wayland session share: waiting for a condition, XWayland's display as
weston's log names it, and ending the session's processes."""
import re
import subprocess
import time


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
