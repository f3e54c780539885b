#!/usr/bin/python3
"""The soak's eyes on the accessibility bus: reads the running program's controls as a
screen reader does and runs their accessible actions, on request, one line at a time.

Started by morlaine-soak with the program's process id; reads requests on standard input,
answers on standard output:
  list            one line per control of the program that is showing:
                    C <index> <role> <checked> <x> <y> <w> <h> <hex name> <hex actions>
                  (screen pixels; actions joined by "," before the hex), then "."
  use             makes the last list the one the indices below refer to: the soak aims
                  by a list only once it has found every control in it (until then the
                  list before stays in use), then "."
  states I J ...  for the controls of the list in use with these indices:
                    S <index> <checked>   ("S <index> -" for one that has gone, is not
                                          showing or did not answer), then "."
  act I K         runs action K of control I of the list in use: "ok" or "gone"
Nothing else is written on standard output. Needs python3-pyatspi and a running
accessibility bus (at-spi-bus-launcher), as the window tests in tests/ui do.
"""
import os
import sys
import time

import pyatspi

# The tree's reading, shared with the window tests' scripts, imported without writing into
# the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ui"))
from accessible_session import find_app, walk  # noqa: E402


def hexed(text):
    return text.encode("utf-8").hex() or "-"


def main():
    pid = int(sys.argv[1])
    app, _ = find_app(pyatspi, time.time() + (float(sys.argv[2]) if len(sys.argv) > 2 else 60),
                      pid=pid, pause=0.2)
    if app is None:
        print("no-app", flush=True)
        return 1
    print("ready", flush=True)
    listed = []  # the list in use
    fresh = []   # the last list
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        if words[0] == "list":
            nodes = []
            walk(app, nodes)
            fresh = []
            for node in nodes:
                try:
                    states = node.getState()
                    if not states.contains(pyatspi.STATE_SHOWING):
                        continue
                    ext = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                    try:
                        action = node.queryAction()
                        actions = [action.getName(k) for k in range(action.nActions)]
                    except NotImplementedError:
                        actions = []
                    role = node.getRoleName().replace(" ", "_")
                    checked = int(states.contains(pyatspi.STATE_CHECKED))
                    sys.stdout.write("C %d %s %d %d %d %d %d %s %s\n" % (
                        len(fresh), role, checked, ext.x, ext.y, ext.width, ext.height,
                        hexed(node.name or ""), hexed(",".join(actions))))
                    fresh.append(node)
                except Exception:
                    continue
            print(".", flush=True)
        elif words[0] == "use":
            listed = fresh
            print(".", flush=True)
        elif words[0] == "states":
            for w in words[1:]:
                i = int(w)
                try:
                    states = listed[i].getState()
                    # A program that does not answer in time gives a set of DEFUNCT alone:
                    # no announcement at all, read again after the next action.
                    if (states.contains(pyatspi.STATE_DEFUNCT)
                            or not states.contains(pyatspi.STATE_SHOWING)):
                        raise LookupError("no state read")
                    checked = int(states.contains(pyatspi.STATE_CHECKED))
                    sys.stdout.write("S %d %d\n" % (i, checked))
                except Exception:
                    sys.stdout.write("S %d -\n" % i)
            print(".", flush=True)
        elif words[0] == "act":
            try:
                listed[int(words[1])].queryAction().doAction(int(words[2]))
                print("ok", flush=True)
            except Exception:
                print("gone", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
