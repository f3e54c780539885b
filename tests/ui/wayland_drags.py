#!/usr/bin/python3
"""Drags past the window's edges on a Wayland session, with real input: weston with its X11
back end and XWayland, inside an X server of the test's own (the outer display), driven
there with xdotool as a hand drives it; the program runs on XWayland's display.

XWayland carries out the program's pointer warps only while the cursor is hidden and the
warp lands inside the window under the pointer: a drag wraps at the edges of the window's
client area (the top-level window with its menu bar), and each wrap puts the pointer one
pixel inside the opposite edge, which adds 2 pixels of travel. While a button is held,
weston confines the outer pointer to its own window, so every drag is planned inside it:
the inner pointer meets the window's edge before the outer one meets weston's.

Rows: a field drag (U) past the bottom and past the top edge, with the window maximised and
un-maximised; a view drag past the right and the left edge likewise. Rules checked:
- field: U starts at 5.000 and rests at 5 - 0.005 x travel (1000 pixels change a value by
  its start value), the travel counted being the outer pointer's travel plus 2 for the wrap;
- view: turned back by the expected travel in plain drags that stay inside the view, the
  picture is the one before the drag (a pixel of travel turns it 0.2 deg and changes about
  10^5 pixels);
- after every drag the cursor is shown again (XWayland's cursor image has visible pixels),
  and the inner pointer follows the outer one again: entering weston's window at a place
  puts it there, and a plain move of the outer pointer moves it alike.
The window manager does not always tell the toolkit where the window went: the program
wraps at the place the X server gives, which a row's press and edges are planned from too.

Usage: dbus-run-session -- python3 wayland_drags.py PATH/TO/morlaine
"""
import ctypes
import os
import re
import shutil
import subprocess
import sys
import time

# The shared modules beside this script, imported without writing into the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from accessible_session import check, failures, text_of  # noqa: E402
from weston_session import program_on_xwayland, session_place, stop, wait_for  # noqa: E402

# weston's output, which is also XWayland's screen.
OUTPUT_WIDTH, OUTPUT_HEIGHT = 1024, 768
# A place on the outer display outside weston's window.
OUTSIDE = (1200, 900)

# (name, window maximised, what is dragged, direction)
ROWS = [
    ("field down, maximised", True, "field", (0, 1)),
    ("field up, maximised", True, "field", (0, -1)),
    ("field down, un-maximised", False, "field", (0, 1)),
    ("field up, un-maximised", False, "field", (0, -1)),
]
VIEW_ROWS = [
    ("view right, maximised", True, "view", (1, 0)),
    ("view left, maximised", True, "view", (-1, 0)),
    ("view right, un-maximised", False, "view", (1, 0)),
    ("view left, un-maximised", False, "view", (-1, 0)),
]


def start_outer_server():
    """An X server on a display number it picks itself; returns its process and display."""
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0",
                               "1280x1024x24", "+extension", "GLX", "-noreset"],
                              pass_fds=(write,), stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    with os.fdopen(read, "rb") as f:
        while not number.endswith(b"\n"):
            chunk = f.read(1)
            if not chunk:
                break
            number += chunk
    return server, ":" + number.decode().strip() if number.strip() else None


class CursorImage:
    """XWayland's current cursor image through XFixes: whether any pixel shows."""

    class Image(ctypes.Structure):
        _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short),
                    ("width", ctypes.c_ushort), ("height", ctypes.c_ushort),
                    ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                    ("cursor_serial", ctypes.c_ulong),
                    ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                    ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]

    def __init__(self, display):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xfixes = ctypes.CDLL("libXfixes.so.3")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XFree.argtypes = [ctypes.c_void_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(self.Image)
        self.xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
        self.xfixes.XFixesQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                                     ctypes.POINTER(ctypes.c_int)]
        self.display = self.x11.XOpenDisplay(display.encode())
        if self.display:
            event, error = ctypes.c_int(), ctypes.c_int()
            self.xfixes.XFixesQueryExtension(self.display, ctypes.byref(event),
                                             ctypes.byref(error))

    def shown(self):
        """The number of pixels of the cursor image that are not fully transparent."""
        image = self.xfixes.XFixesGetCursorImage(self.display)
        if not image:
            return None
        c = image.contents
        seen = sum(1 for i in range(c.width * c.height) if (c.pixels[i] >> 24) & 0xff)
        self.x11.XFree(image)
        return seen

    def close(self):
        if self.display:
            self.x11.XCloseDisplay(self.display)
            self.display = None


class Session:
    def __init__(self, runtime, outer, inner, window):
        self.runtime = runtime
        self.outer_env = dict(os.environ, DISPLAY=outer)
        self.inner_env = dict(os.environ, DISPLAY=inner)
        self.window = window
        self.origin = (0, 0)  # weston's window on the outer display
        self.shots = 0

    def outer(self, *args):
        subprocess.run(["xdotool"] + [str(a) for a in args], env=self.outer_env, check=False)

    def pointer(self, env):
        out = subprocess.run(["xdotool", "getmouselocation"], env=env, capture_output=True,
                             text=True).stdout
        m = re.search(r"x:(-?\d+) y:(-?\d+)", out)
        return (int(m.group(1)), int(m.group(2))) if m else None

    def inner_pointer(self):
        return self.pointer(self.inner_env)

    def outer_pointer(self):
        p = self.pointer(self.outer_env)
        return (p[0] - self.origin[0], p[1] - self.origin[1]) if p else None

    def move_out(self):
        """The outer pointer out of weston's window, moved there again until the outer
        display has it there: until weston has taken in a button's release it holds the
        grab it took at the press, which keeps the pointer inside its window (a move out is
        stopped at the edge and weston sees no leave). Whether it got out within 10 s."""
        def out():
            self.outer("mousemove", *OUTSIDE)
            return self.pointer(self.outer_env) == OUTSIDE
        return wait_for(out, 10)

    def move_to(self, x, y):
        """The outer pointer out of weston's window and back onto (x, y) of its output, as
        weston's back end takes the entry's place as it is; returns the inner pointer once
        it is there (or where it is after a wait)."""
        check(self.move_out(), "the outer pointer leaves weston's window for %s" % (OUTSIDE,))
        self.outer("mousemove", self.origin[0] + x, self.origin[1] + y)
        return wait_for(lambda: self.inner_pointer() == (x, y) and (x, y), 5) or \
            self.inner_pointer()

    def geometry(self):
        """The window's client area on XWayland's screen: left, top, width, height."""
        out = subprocess.run(["xwininfo", "-id", self.window], env=self.inner_env,
                             capture_output=True, text=True).stdout
        values = [re.search(p + r":\s+(-?\d+)", out) for p in
                  ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")]
        return tuple(int(v.group(1)) for v in values) if all(values) else None

    def maximised(self):
        state = subprocess.run(["xprop", "-id", self.window, "_NET_WM_STATE"],
                               env=self.inner_env, capture_output=True, text=True).stdout
        return "_NET_WM_STATE_MAXIMIZED_VERT" in state and "_NET_WM_STATE_MAXIMIZED_HORZ" in state

    def set_maximised(self, on):
        subprocess.run(["wmctrl", "-i", "-r", self.window, "-b",
                        ("add" if on else "remove") + ",maximized_vert,maximized_horz"],
                       env=self.inner_env, check=False)

    def shot(self, height=None):
        """The window's picture; with a height, only its rows above that one."""
        self.shots += 1
        path = os.path.join(self.runtime, "shot%d.png" % self.shots)
        subprocess.run(["import", "-window", self.window] +
                       (["-crop", "x%d+0+0" % height, "+repage"] if height else []) + [path],
                       env=self.inner_env, check=False)
        return path


def differing_pixels(a, b):
    r = subprocess.run(["compare", "-metric", "AE", a, b, "null:"], capture_output=True,
                       text=True)
    try:
        return int(float(r.stderr.split()[0]))
    except (ValueError, IndexError):
        return None


def stable(read, seconds):
    """A value read until two reads 0.3 s apart agree."""
    last = [read()]

    def settled():
        time.sleep(0.3)
        now = read()
        same = now == last[0]
        last[0] = now
        return same
    wait_for(settled, seconds, pause=0)
    return last[0]


def main():
    program = sys.argv[1]
    runtime, socket, log, base = session_place("wayland-drags")
    server, outer = start_outer_server()
    weston = cursor = None
    started = []
    try:
        check(outer is not None, "the outer X server starts")
        if outer is None:
            return 1
        weston = subprocess.Popen(["weston", "--backend=x11-backend.so", "--xwayland",
                                   "--width=%d" % OUTPUT_WIDTH, "--height=%d" % OUTPUT_HEIGHT,
                                   "--idle-time=0", "--socket=" + socket, "--log=" + log],
                                  env=dict(base, DISPLAY=outer), stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)

        inner, pyatspi, app, nodes = program_on_xwayland(program, socket, log, base, started)
        if app is None:
            return 1
        roles = (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY)
        u_fields = [n for n in nodes if n.name == "U" and n.getRole() in roles]
        formulas = [n for n in nodes if n.name == "F(x,y)=" and n.getRole() in roles]
        check(len(u_fields) == 1 and len(formulas) == 1, "the field U and the formula box")
        if len(u_fields) != 1 or len(formulas) != 1:
            return 1
        u_field, formula = u_fields[0], formulas[0]
        frame = [n for n in nodes if n.getRole() == pyatspi.ROLE_FRAME and n.name == "Morlaine"][0]
        # The status bar's second panel names the point under the pointer, which differs
        # between two pictures taken with the pointer at two places: the view's picture is
        # what lies above the status bar.
        readouts = [n for n in nodes if n.name == "Value under the pointer"]
        check(len(readouts) == 1, "the status bar's value under the pointer")
        if len(readouts) != 1:
            return 1
        readout = readouts[0]
        wait_for(lambda: any(n.name == "OK." for n in nodes), 20)

        def main_window():
            tree = subprocess.run(["xwininfo", "-root", "-tree"],
                                  env=dict(base, DISPLAY=inner), capture_output=True,
                                  text=True).stdout
            m = re.search(r'^\s+(0x[0-9a-f]+) "Morlaine": \("morlaine" "Morlaine"\)', tree, re.M)
            return m.group(1) if m else None
        window = wait_for(main_window, 20)
        check(window is not None, "the window is an X window on XWayland's display")
        if window is None:
            return 1
        s = Session(runtime, outer, inner, window)
        tree = subprocess.run(["xwininfo", "-root", "-tree"], env=s.outer_env,
                              capture_output=True, text=True).stdout
        m = re.search(r'"Weston Compositor[^\n]*\s(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)',
                      tree)
        check(m is not None, "weston's window on the outer display")
        if m is None:
            return 1
        s.origin = (int(m.group(3)), int(m.group(4)))
        cursor = CursorImage(inner)

        check(wait_for(s.maximised, 20),
              "the window manager shows the window maximised, as it asked at its start")

        rows = ROWS + VIEW_ROWS
        for name, maximised, kind, (sx, sy) in rows:
            if s.maximised() != maximised:
                s.set_maximised(maximised)
                check(wait_for(lambda: s.maximised() == maximised, 20),
                      "%s: the window manager %s the window" %
                      (name, "maximises" if maximised else "un-maximises"))
            left, top, width, height = stable(s.geometry, 10)
            right, bottom = left + width - 1, top + height - 1
            # The wrap area is the client area on the screen.
            wl, wt = max(left, 0), max(top, 0)
            wr, wb = min(right, OUTPUT_WIDTH - 1), min(bottom, OUTPUT_HEIGHT - 1)
            # The fields' places inside the window, from the toolkit; the window's place on
            # the screen, from the X server.

            def toolkit_place():
                return frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)

            def agree(e):
                return (e.x, e.width) == (left, width) if sx else (e.y, e.height) == (top, height)
            # The toolkit hears of a move after the X server: given a few seconds.
            wait_for(lambda: agree(toolkit_place()), 5)
            qt = toolkit_place()
            ue = u_field.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            fe = formula.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            ux = left + ue.x - qt.x + ue.width // 2
            uy = top + ue.y - qt.y + ue.height // 2
            view_left, view_right = left + 40, left + fe.x - qt.x - 40
            if kind == "field":
                start = (ux, uy)
            else:
                # In the view, beside the fields, at the field's height.
                start = (view_left if sx > 0 else view_right, uy)
            print("%s: window %dx%d+%d+%d, press at %s" % (name, width, height, left, top,
                                                         start), flush=True)
            if kind == "view":
                above_status = readout.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).y - qt.y
                before = s.shot(above_status)
            at = s.move_to(*start)
            check(at == start, "%s: the inner pointer is on the press's place %s (at %s)" %
                  (name, start, at))
            hand_from = s.outer_pointer()
            # The way to the edge the drag wraps at, and the outer pointer's room.
            if sy > 0:
                way, room = wb - at[1], OUTPUT_HEIGHT - 1 - hand_from[1]
            elif sy < 0:
                way, room = at[1] - wt, hand_from[1]
            elif sx > 0:
                way, room = wr - at[0], OUTPUT_WIDTH - 1 - hand_from[0]
            else:
                way, room = at[0] - wl, hand_from[0]
            check(room > way, "%s: the outer pointer has room past the edge (way %d, room %d)"
                  % (name, way, room))
            s.outer("mousedown", 1)
            check(wait_for(lambda: cursor.shown() == 0, 5),
                  "%s: the cursor is hidden during the drag" % name)
            # Steps of 10 pixels, then of 2 near weston's edge, a few more than the room.
            steps = [10] * max(0, (room - 20) // 10)
            steps += [2] * ((room - sum(steps)) // 2 + 3)
            args = []
            for step in steps:
                args += ["mousemove_relative", "--", step * sx, step * sy, "sleep", "0.03"]
            s.outer(*args)
            hand_to = s.outer_pointer()
            inner_to = s.inner_pointer()
            s.outer("mouseup", 1)
            hand = abs(hand_to[0] - hand_from[0]) + abs(hand_to[1] - hand_from[1])
            # One wrap, 2 pixels, once the hand has gone the way to the edge.
            travel = hand + 2 if hand >= way else hand
            print("  way to the edge %d, hand's travel %d (outer pointer %s to %s), inner "
                  "pointer at the release %s" % (way, hand, hand_from, hand_to, inner_to),
                  flush=True)
            check(hand > way, "%s: the hand went past the window's edge (way %d, hand %d)" %
                  (name, way, hand))
            shown = wait_for(lambda: cursor.shown(), 5)
            check(shown, "%s: the cursor is shown again after the release" % name)
            if kind == "field":
                expected = "%10.3f" % (5 - sy * travel / 200)
                value = stable(lambda: text_of(u_field), 5)
                check(value == expected, "%s: U reads %r for a travel of %d, expected %r" %
                      (name, value, travel, expected))
            # The pointer is free again: taken out of weston's window and back, it lands on
            # the place the outer pointer enters at, and a move across the drag's way moves
            # it alike.
            place = ((wl + wr) // 2, (wt + wb) // 2)
            entered = s.move_to(*place)
            check(entered == place, "%s: after the drag, the inner pointer enters at %s (at %s)"
                  % (name, place, entered))
            move = (0, -30) if sx else (-30, 0)
            s.outer("mousemove_relative", "--", *move)
            want = (place[0] + move[0], place[1] + move[1])
            now = wait_for(lambda: s.inner_pointer() == want and want, 5) or s.inner_pointer()
            check(now == want, "%s: after the drag, a move of the outer pointer by %s from %s "
                  "moves the inner one alike (to %s, at %s)" % (name, move, place, want, now))
            if kind == "field":
                # Back to 5.000 from the keyboard, for the next row.
                s.move_to(ux, uy)
                s.outer("click", 1)
                s.outer("key", "ctrl+a", "type", "5")
                s.outer("key", "Return")
                check(wait_for(lambda: text_of(u_field) == "     5.000", 10),
                      "%s: U takes 5 from the keyboard (%r)" % (name, text_of(u_field)))
            else:
                # Turned back in plain drags inside the view, none wrapping.
                back = travel
                span = view_right - view_left
                while back > 0:
                    part = min(back, span - 20)
                    press = (view_right if sx > 0 else view_left, uy)
                    s.move_to(*press)
                    s.outer("mousedown", 1)
                    wait_for(lambda: cursor.shown() == 0, 5)
                    moves = []
                    rest = part
                    while rest > 0:
                        step = min(10, rest)
                        moves += ["mousemove_relative", "--", -step * sx, 0, "sleep", "0.03"]
                        rest -= step
                    s.outer(*moves)
                    s.outer("mouseup", 1)
                    wait_for(lambda: cursor.shown(), 5)
                    back -= part
                after = s.shot(above_status)
                differ = differing_pixels(before, after)
                # A pixel of travel turns the picture far enough to change about 10^5
                # pixels; the turn back in several drags may leave a few pixels of rounding.
                check(differ is not None and differ <= 200,
                      "%s: turned back by the travel of %d, the view shows the picture "
                      "before the drag (%s pixels differ)" % (name, travel, differ))
    finally:
        if cursor is not None:
            cursor.close()
        stop(started[::-1] + [weston, server])
        shutil.rmtree(runtime, ignore_errors=True)

    print("%d failure(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
