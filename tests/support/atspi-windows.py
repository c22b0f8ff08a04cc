#!/usr/bin/env python3
"""Prints the names of one application's windows as an assistive tool lists them.

Usage: atspi-windows.py PID

Looks on the AT-SPI desktop for the application of process PID, waiting a
while for it to be registered, and prints the name of each of its windows,
one a line.
"""
import sys
import time

import pyatspi


def find_application(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is None:
            continue
        try:
            if app.get_process_id() == pid:
                return app
        except Exception:  # an application that went away meanwhile
            continue
    return None


def main():
    pid = int(sys.argv[1])
    deadline = time.monotonic() + 30
    while True:
        app = find_application(pid)
        if app is not None:
            for window in app:
                if window is not None:
                    print((window.name or "").replace("\n", " "))
            return 0
        if time.monotonic() > deadline:
            print(f"no application of process {pid}", file=sys.stderr)
            return 1
        time.sleep(0.2)


if __name__ == "__main__":
    sys.exit(main())
