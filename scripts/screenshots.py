#!/usr/bin/python3
"""Runs Morlaine on the current display, saves the screen at start, clicks "L" and "W"
(found through the accessibility bus, clicked with real X input) and saves it again; then
clicks "F" and "Axes", moves the eye away by a right drag on the view so that the whole box
shows, and saves the axes with their numbers. Called by scripts/screenshots.sh.

Usage: screenshots.py PATH/TO/morlaine OUTPUT_DIR
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "ui"))
from accessible_session import accessible_env, find_app, start_accessibility_bus  # noqa: E402


def shoot(path):
    time.sleep(1.5)  # the picture after the last redraw
    subprocess.run(["import", "-window", "root", "-strip", path], check=True)
    print("wrote", path)


def main():
    program, out = sys.argv[1], sys.argv[2]
    env = accessible_env(os.environ)
    bus, pyatspi = start_accessibility_bus(env)

    app_process = subprocess.Popen([program], env=env)
    try:
        # Its tree read once the window is whole: the wire switch is among the last made.
        app, nodes = find_app(pyatspi, time.time() + 30, holding="W")
        if app is None:
            print("the program did not appear", file=sys.stderr)
            return 1
        shoot(os.path.join(out, "start.png"))

        def click(name):
            button = [n for n in nodes if n.name == name and n.getRole() in (
                pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX,
                pyatspi.ROLE_RADIO_BUTTON)]
            box = button[0].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            subprocess.run(["xdotool", "mousemove", str(box.x + box.width // 2),
                            str(box.y + box.height // 2), "click", "1"], check=True)
            time.sleep(0.3)

        for name in ("L", "W"):
            click(name)
        subprocess.run(["xdotool", "mousemove", "0", "0"], check=True)  # no hover
        shoot(os.path.join(out, "light-wires.png"))

        for name in ("F", "Axes"):
            click(name)
        # A right drag down on the view moves the eye away: 10 pixels a unit.
        subprocess.run(["xdotool", "mousemove", "300", "400", "mousedown", "3"], check=True)
        for step in range(1, 21):
            subprocess.run(["xdotool", "mousemove", "300", str(400 + 8 * step)], check=True)
            time.sleep(0.05)
        subprocess.run(["xdotool", "mouseup", "3", "mousemove", "0", "0"], check=True)
        shoot(os.path.join(out, "axes.png"))
    finally:
        app_process.terminate()
        app_process.wait()
        bus.terminate()
        bus.wait()
    return 0


if __name__ == "__main__":
    sys.exit(main())
