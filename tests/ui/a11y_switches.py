#!/usr/bin/env python3
"""Every toolbar switch operated both ways a user has: a mouse click (real X input through
xdotool) and the accessible action a screen reader calls (AT-SPI on a real accessibility
bus). After each step the announced state of every switch must match the program's, and
a click and an action must give the same picture. The program's flags are read from what
it shows: the view's picture, and for "Dynamic change" whether a held field drag redraws.

Usage: a11y_switches.py PROGRAM (run inside dbus-run-session, on an X display)."""
import os
import subprocess
import sys
import time

# The shared modules beside this script, imported without writing into the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from accessible_session import (accessible_env, check, find_app, finish,  # noqa: E402
                                program_env, start_accessibility_bus, walk)

# The view's inside, clear of the toolbar, the panel and the status line of the maximised
# window on a 1280 x 1024 screen.
VIEW_CROP = "900x760+40+80"
SWITCHES = ("T", "L", "F", "W", "FW", "Axes", "Dynamic change")
FACES = ("F", "W", "FW")


def shot():
    time.sleep(0.6)
    return subprocess.run(["import", "-window", "root", "-crop", VIEW_CROP, "rgb:-"],
                          check=True, stdout=subprocess.PIPE).stdout


def xdotool(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True)


class Program:
    def __init__(self, pyatspi, app):
        self.pyatspi = pyatspi
        self.app = app

    def nodes(self):
        found = []
        walk(self.app, found)
        return found

    def switch(self, name):
        roles = (self.pyatspi.ROLE_CHECK_BOX, self.pyatspi.ROLE_RADIO_BUTTON,
                 self.pyatspi.ROLE_TOGGLE_BUTTON, self.pyatspi.ROLE_PUSH_BUTTON)
        found = [n for n in self.nodes() if n.name == name and n.getRole() in roles]
        check(len(found) == 1, "one switch named %r (found %d)" % (name, len(found)))
        return found[0]

    def field(self, name):
        return [n for n in self.nodes() if n.name == name and
                n.getRole() in (self.pyatspi.ROLE_TEXT, self.pyatspi.ROLE_ENTRY)][0]

    def announced(self):
        return {name: self.switch(name).getState().contains(self.pyatspi.STATE_CHECKED)
                for name in SWITCHES}

    def act(self, name):
        node = self.switch(name)
        action = node.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        wanted = "toggle" if "toggle" in [n.lower() for n in names] else "press"
        action.doAction([n.lower() for n in names].index(wanted))

    def click(self, name):
        ext = self.switch(name).queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        xdotool("mousemove", ext.x + ext.width // 2, ext.y + ext.height // 2, "click", "1")
        xdotool("mousemove", 600, 1000)

    def operate(self, how, name):
        (self.act if how == "action" else self.click)(name)


def expect_states(program, model, step):
    announced = program.announced()
    check(announced == model, "%s: announced %s, program %s" % (step, announced, model))
    check(sum(announced[f] for f in FACES) == 1, "%s: exactly one face button down" % step)


def held_drag_redraws(program):
    """Drags U 100 pixels up and holds: whether the view changed before the release."""
    ext = program.field("U").queryComponent().getExtents(program.pyatspi.DESKTOP_COORDS)
    x, y = ext.x + ext.width // 2, ext.y + ext.height // 2
    before = shot()
    xdotool("mousemove", x, y)
    time.sleep(0.2)
    xdotool("mousedown", "1")
    for i in range(1, 11):
        xdotool("mousemove", x, y - 10 * i)
        time.sleep(0.02)
    during = shot()
    xdotool("mouseup", "1")
    xdotool("mousemove", 600, 1000)
    time.sleep(0.5)
    return during != before


def run(program):
    model = {"T": True, "L": False, "F": True, "W": False, "FW": False, "Axes": False,
             "Dynamic change": True}
    expect_states(program, model, "start")
    start = shot()

    # The switches that may be up and change the picture: each way flips flag and button
    # together.
    for name in ("T", "L", "Axes"):
        pictures = {}
        for how in ("action", "click"):
            program.operate(how, name)
            model[name] = not model[name]
            expect_states(program, model, "%s of %s" % (how, name))
            pictures[how] = shot()
            check(pictures[how] != start, "%s of %s changes the picture" % (how, name))
            program.operate("click", name)
            model[name] = not model[name]
            expect_states(program, model, "click back of %s" % name)
            check(shot() == start, "%s back to the start picture" % name)
        check(pictures["action"] == pictures["click"],
              "action and click of %s give the same picture" % name)

    # The face group: one choice of three; a down button stays down.
    program.operate("action", "F")
    expect_states(program, model, "action on the down F")
    check(shot() == start, "action on the down F changes nothing")
    for name in ("W", "FW"):
        pictures = {}
        for how in ("action", "click"):
            program.operate(how, name)
            for face in FACES:
                model[face] = face == name
            expect_states(program, model, "%s of %s" % (how, name))
            pictures[how] = shot()
            program.operate(how, name)  # down already: stays down
            expect_states(program, model, "%s of %s again" % (how, name))
            program.operate("click", "F")
            for face in FACES:
                model[face] = face == "F"
            expect_states(program, model, "click back on F")
        check(pictures["action"] != start, "%s shows another picture" % name)
        check(pictures["action"] == pictures["click"],
              "action and click of %s give the same picture" % name)

    # "Dynamic change": up, a held field drag draws nothing until the release.
    for how in ("action", "click"):
        program.operate(how, "Dynamic change")
        model["Dynamic change"] = False
        expect_states(program, model, "%s of Dynamic change" % how)
        check(not held_drag_redraws(program),
              "after %s of Dynamic change a held drag does not redraw" % how)
        program.operate(how, "Dynamic change")
        model["Dynamic change"] = True
        expect_states(program, model, "%s of Dynamic change back" % how)
        check(held_drag_redraws(program),
              "after %s of Dynamic change back a held drag redraws" % how)


def main():
    env = accessible_env(os.environ)
    bus, pyatspi = start_accessibility_bus(env)
    process = subprocess.Popen([sys.argv[1]], env=program_env(env))
    try:
        app, _ = find_app(pyatspi, time.time() + 30, holding="Xmin")
        check(app is not None, "the program appears on the accessibility bus")
        if app is not None:
            time.sleep(1.0)
            try:
                run(Program(pyatspi, app))
            except Exception as error:  # the program gone from the bus, for one
                check(False, "%s (program %s)" % (error, "running" if process.poll() is None
                                                  else "ended with %s" % process.returncode))
        check(process.poll() is None, "the program is still running")
    finally:
        code = finish(process, bus)
    return code


if __name__ == "__main__":
    sys.exit(main())
