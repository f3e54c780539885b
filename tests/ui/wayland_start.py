#!/usr/bin/python3
"""Starts Morlaine on a Wayland session: a headless Weston compositor with XWayland, the
program given both WAYLAND_DISPLAY and DISPLAY as a desktop session gives them. The
program must pick XWayland (its window is an X window on XWayland's display), draw the
surface in its view, and show "OK." in its status line (read through the accessibility
bus, as a screen reader reads it). Un-maximised by the compositor's window manager, the
window takes its stored size, a client area of 799 x 561 below its menu bar, not the whole
screen.

Usage: dbus-run-session -- python3 wayland_start.py PATH/TO/morlaine
"""
import os
import re
import shutil
import subprocess
import sys

# The shared modules beside this script, imported without writing into the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from accessible_session import check, failures  # noqa: E402
from weston_session import program_on_xwayland, session_place, stop, wait_for  # noqa: E402


def x_windows(display):
    tree = subprocess.run(["xwininfo", "-root", "-tree"], env=dict(os.environ, DISPLAY=display),
                          capture_output=True, text=True).stdout
    return re.findall(r'^\s+(0x[0-9a-f]+) "Morlaine": \("morlaine" "Morlaine"\)\s+(\d+)x(\d+)',
                      tree, re.M)


def main():
    program = sys.argv[1]
    runtime, socket, log, base = session_place("wayland")
    weston = subprocess.Popen(["weston", "--backend=headless-backend.so", "--xwayland",
                               "--socket=" + socket, "--idle-time=0", "--log=" + log],
                              env=base, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    started = []
    try:
        display, pyatspi, app, nodes = program_on_xwayland(program, socket, log, base, started)
        if app is None:
            return 1
        frames = [n for n in nodes if n.getRole() == pyatspi.ROLE_FRAME and n.name == "Morlaine"]
        check(len(frames) == 1, "one main window titled Morlaine")
        status_ok = wait_for(lambda: any(n.name == "OK." for n in nodes), 10)
        check(status_ok, "the status line reads OK.")

        windows = wait_for(lambda: x_windows(display), 20)
        check(bool(windows), "the window is an X window on XWayland's display %s" % display)
        if windows:
            # The window shows the surface: its height bands are the only strongly coloured
            # (red well above blue) pixels; the controls are grey and the view's ground black.
            shot = os.path.join(runtime, "window.png")
            subprocess.run(["import", "-window", windows[0][0], shot],
                           env=dict(base, DISPLAY=display), check=False)
            share = subprocess.run(["convert", shot, "-fx", "r-b>0.3?1:0", "-format",
                                    "%[fx:mean]", "info:"],
                                   capture_output=True, text=True).stdout.strip()
            check(share != "" and float(share) > 0.05,
                  "the view shows the surface (share of coloured pixels %r)" % share)

            # Un-maximised as a title bar's button does it: the window manager is asked,
            # once it has the window maximised (a request to leave a state not yet entered
            # would be undone by the maximise still on its way).
            xenv = dict(base, DISPLAY=display)

            def maximised():
                state = subprocess.run(["xprop", "-id", windows[0][0], "_NET_WM_STATE"],
                                       env=xenv, capture_output=True, text=True).stdout
                return ("_NET_WM_STATE_MAXIMIZED_VERT" in state and
                        "_NET_WM_STATE_MAXIMIZED_HORZ" in state)
            check(wait_for(maximised, 20),
                  "the window manager shows the window maximised, as it asked at its start")
            subprocess.run(["wmctrl", "-i", "-r", windows[0][0], "-b",
                            "remove,maximized_vert,maximized_horz"], env=xenv, check=False)

            # A client area of 799 x 561 below the menu bar, one line of text high.
            def normal_size():
                sizes = [(int(w), int(h)) for i, w, h in x_windows(display) if i == windows[0][0]]
                return sizes and sizes[0][0] == 799 and 561 + 10 <= sizes[0][1] <= 561 + 40
            check(wait_for(normal_size, 10),
                  "un-maximised, the window is 799 wide with a client area 561 high below "
                  "its menu bar (%s)" % x_windows(display)[:1])
    finally:
        stop(started[::-1] + [weston])
        shutil.rmtree(runtime, ignore_errors=True)

    print("%d failure(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
