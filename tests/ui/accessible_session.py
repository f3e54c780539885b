"""What the scripts that read the program through the accessibility bus share: the bus
started in the session, the environment under which the program shows itself on it, the
program's application found on it and its tree walked, and the failures counted."""
import os
import re
import subprocess
import time

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message, flush=True)


def accessible_env(base):
    """The environment under which a Qt program shows itself on the accessibility bus."""
    return dict(base, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
                NO_AT_BRIDGE="0")


def program_env(env):
    """The program's own environment: env with the libraries preloaded into the program
    only (a sanitizer build keeps its GL driver loaded this way; see tests/CMakeLists.txt),
    not into the bus, a compositor or this script."""
    if os.environ.get("MORLAINE_PROGRAM_PRELOAD"):
        return dict(env, LD_PRELOAD=os.environ["MORLAINE_PROGRAM_PRELOAD"])
    return dict(env)


def session_call(destination, path, method, *args):
    """The reply of a method call on the session bus (dbus-send's printed reply, "" when
    the call fails)."""
    return subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=" + destination,
                           path, method] + list(args), capture_output=True, text=True).stdout


def bus_address():
    """The address of this session's accessibility bus, once its launcher has taken its
    name on the session bus (asked before, the session bus would start a launcher of its
    own); None before."""
    owned = session_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                         "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus")
    if "boolean true" not in owned:
        return None
    m = re.search(r'string "(.+)"', session_call("org.a11y.Bus", "/org/a11y/bus",
                                                  "org.a11y.Bus.GetAddress"))
    return m.group(1) if m else None


def start_accessibility_bus(env):
    """Starts the accessibility bus in the current session; returns its process and the
    pyatspi module, loaded once the launcher answers with the bus's address (within 30 s).
    This process then reads that bus (AT_SPI_BUS_ADDRESS) and no other: the accessibility
    library would otherwise take the one named on the root window of this process's own
    DISPLAY, which may be another test's (a Wayland session's script runs on the shared
    display while its program runs on XWayland's), or one left behind there by a launcher
    that was killed on a server that does not reset."""
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                           env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    address = None
    deadline = time.time() + 30
    while address is None and time.time() < deadline and bus.poll() is None:
        address = bus_address()
        if address is None:
            time.sleep(0.1)
    if address:
        os.environ["AT_SPI_BUS_ADDRESS"] = address
    else:
        print("the accessibility bus's launcher gave no address within 30 s", flush=True)
    import pyatspi
    return bus, pyatspi


def walk(node, out, depth=0):
    """Appends node and every node below it to out, depth first; a node that goes away
    while it is read ends its branch."""
    if node is None or depth > 40:
        return
    out.append(node)
    try:
        count = node.childCount
    except Exception:  # gone meanwhile
        return
    for i in range(count):
        try:
            walk(node.getChildAtIndex(i), out, depth + 1)
        except Exception:
            pass


def find_app(pyatspi, deadline, pid=None, holding=None, pause=0.3):
    """The program's application on the bus: the one of process pid when pid is given,
    else the one named Morlaine; with holding, only once a node of that name is in its
    tree (its window is whole). Returns the application and its nodes (walked only with
    holding), or (None, []) once the deadline has passed. An application that goes away
    while it is read is passed over."""
    while time.time() < deadline:
        try:
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                if app is None:
                    continue
                if pid is not None and app.get_process_id() != pid:
                    continue
                if pid is None and app.name.lower() != "morlaine":
                    continue
                if holding is None:
                    return app, []
                nodes = []
                walk(app, nodes)
                if any(n.name == holding for n in nodes):
                    return app, nodes
        except Exception:  # the bus or an application not answering yet
            pass
        time.sleep(pause)
    return None, []


def text_of(node):
    """A node's text; None for a node that holds none."""
    try:
        return node.queryText().getText(0, -1)
    except NotImplementedError:
        return None


def finish(program, bus):
    """Ends the program if it still runs, then the bus; the exit code for the failures."""
    if program is not None and program.poll() is None:
        program.kill()
        program.wait()
    bus.terminate()
    bus.wait()
    print("%d failure(s)" % len(failures))
    return 1 if failures else 0
