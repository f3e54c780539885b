#!/usr/bin/python3
"""Reads the running Morlaine window through the accessibility bus, as a screen reader
does: the fields are found by their labels and read, the toolbar buttons by their
captions, the status panel by its text; then "Quit" is pressed through its accessible
action and the program must end with exit code 0.

Usage: dbus-run-session -- python3 a11y_window.py PATH/TO/morlaine   (needs a display)
"""
import os
import subprocess
import sys
import time

# The shared modules beside this script, imported without writing into the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from accessible_session import (accessible_env, check, find_app, finish,  # noqa: E402
                                program_env, start_accessibility_bus, text_of, walk)

FIELDS = {
    "Xmin": "   -10.000", "Xmax": "    10.000", "Ymin": "   -10.000", "Ymax": "    10.000",
    "Zmin": "   -10.000", "Zmax": "    10.000", "Zscale": "     1.000",
    "XnbrSegs": "       100", "YnbrSegs": "       100",
    "U": "     5.000", "V": "     2.000", "W": "     1.000", "T": "     0.000",
    "A": "     0.000", "B": "     0.000", "C": "     0.000", "D": "     0.000",
}
BUTTONS = {  # name -> description
    "About": "About", "T": "1D Texture", "L": "Lighting", "F": "Solid", "W": "Wireframe",
    "FW": "Solid and Wireframe", "0": "Draw Method", "X": "Resize", "Axes": "Axes",
    "Dynamic change": "Dynamic change",
}

DOWN_AT_START = {"T", "F", "Dynamic change"}

def main():
    program = sys.argv[1]
    env = accessible_env(os.environ)
    bus, pyatspi = start_accessibility_bus(env)

    app_process = subprocess.Popen([program], env=program_env(env))
    try:
        app, nodes = find_app(pyatspi, time.time() + 30, holding="Xmin")
        check(app is not None, "the program appears on the accessibility bus")
        if app is None:
            return 1
        roles = pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY
        by_name = {}
        for n in nodes:
            by_name.setdefault(n.name, []).append(n)

        for label, shown in FIELDS.items():
            fields = [n for n in by_name.get(label, []) if n.getRole() in roles]
            check(len(fields) == 1, "one field named %r (found %d)" % (label, len(fields)))
            if fields:
                check(text_of(fields[0]) == shown,
                      "field %r reads %r, expected %r" % (label, text_of(fields[0]), shown))

        formula = [n for n in by_name.get("F(x,y)=", []) if n.getRole() in roles]
        check(len(formula) == 1, "the formula box is named by its label")
        if formula:
            check(text_of(formula[0]) == "cos(u*theta+v*sqrt(r)+w)",
                  "formula box reads %r" % text_of(formula[0]))

        # Push buttons, the switches that may be up (check boxes to assistive technology)
        # and the face group, one choice of three (radio buttons).
        BUTTON_ROLES = (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON,
                        pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON)
        for name, description in BUTTONS.items():
            buttons = [n for n in by_name.get(name, [])
                       if n.getRole() in BUTTON_ROLES]
            check(len(buttons) == 1, "one button named %r (found %d)" % (name, len(buttons)))
            if not buttons:
                print("  roles seen for %r: %s" % (name, [n.getRoleName() for n in by_name.get(name, [])]))
            if buttons:
                check(buttons[0].description == description,
                      "button %r described %r" % (name, buttons[0].description))
                radio = buttons[0].getRole() == pyatspi.ROLE_RADIO_BUTTON
                check(radio == (name in ("F", "W", "FW")),
                      "button %r is %sa radio button" % (name, "" if name in ("F", "W", "FW") else "not "))
                down = buttons[0].getState().contains(pyatspi.STATE_CHECKED)
                check(down == (name in DOWN_AT_START),
                      "button %r is %s at start" % (name, "down" if down else "up"))

        check("OK." in by_name, "the status panel reads OK.")

        # The view announces its keys in its description.
        views = [n for n in nodes if "Ctrl+Shift+C" in (n.description or "")]
        check(len(views) == 1, "one control describes the key of Copy picture (found %d)"
              % len(views))
        if views:
            for key in ("Alt+Left", "Alt+Right", "Alt+Up", "Alt+Down", "Alt+Page Up",
                        "Alt+Page Down"):
                check(key in views[0].description,
                      "the view's description %r names %s" % (views[0].description, key))

        frames = [n for n in nodes if n.getRole() == pyatspi.ROLE_FRAME and n.name == "Morlaine"]
        check(len(frames) == 1, "one main window titled Morlaine")
        if frames:
            extents = frames[0].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            check(extents.width >= 1200 and extents.height >= 900,
                  "the window opens over the whole screen (%dx%d)" % (extents.width,
                                                                      extents.height))

        # The About dialog, opened by its button, does not keep the program from ending.
        about = [n for n in by_name.get("About", []) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON]
        if about:
            about[0].queryAction().doAction(0)
            deadline = time.time() + 10
            dialogs = []
            while time.time() < deadline and not dialogs:
                time.sleep(0.3)
                found = []
                walk(app, found)
                dialogs = [n for n in found if n.getRole() == pyatspi.ROLE_DIALOG and
                           n.name == "About"]
            check(len(dialogs) == 1, "the About button opens one dialog titled About")

        quits = [n for n in by_name.get("Quit", []) if n.getRole() == pyatspi.ROLE_MENU_ITEM]
        check(len(quits) == 1, "one menu item Quit")
        if quits:
            quits[0].queryAction().doAction(0)
            try:
                code = app_process.wait(timeout=20)
                check(code == 0, "Quit ends the program with exit code 0 (got %d)" % code)
            except subprocess.TimeoutExpired:
                check(False, "Quit ends the program")
    finally:
        code = finish(app_process, bus)
    return code


if __name__ == "__main__":
    sys.exit(main())
