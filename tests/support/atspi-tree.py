#!/usr/bin/env python3
"""Prints the accessibility tree of one window as an assistive tool reads it.

Usage: atspi-tree.py PID TITLE

Looks on the AT-SPI desktop for the application of process PID and its
top-level window named TITLE, waiting a while for both to be registered, and
prints one line per node: depth, role name and name, separated by tabs.
"""
import sys
import time

import pyatspi


def find_window(pid, title):
    for app in pyatspi.Registry.getDesktop(0):
        if app is None:
            continue
        try:
            if app.get_process_id() != pid:
                continue
            for window in app:
                if window is not None and window.name == title:
                    return window
        except Exception:  # an application that went away meanwhile
            continue
    return None


def walk(node, depth):
    name = (node.name or "").replace("\t", " ").replace("\n", " ")
    print(f"{depth}\t{node.getRoleName()}\t{name}")
    for child in node:
        if child is not None:
            walk(child, depth + 1)


def main():
    pid, title = int(sys.argv[1]), sys.argv[2]
    deadline = time.monotonic() + 30
    while True:
        window = find_window(pid, title)
        if window is not None:
            walk(window, 0)
            return 0
        if time.monotonic() > deadline:
            names = []
            for app in pyatspi.Registry.getDesktop(0):
                if app is not None:
                    names.append(f"{app.name} ({app.get_process_id()})")
            print(f"no window {title!r} of process {pid}; applications: {', '.join(names) or 'none'}",
                  file=sys.stderr)
            return 1
        time.sleep(0.2)


if __name__ == "__main__":
    sys.exit(main())
