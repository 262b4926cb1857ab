#!/usr/bin/env python3
"""The generated files beside the program are what their scripts write now:
the calendars (scripts/make-holiday-calendars.py) and the notes on this
version (scripts/make-readme-task-file.py). A rule changed in a script without
the files written again fails here."""
import filecmp
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SHIPPED = os.path.join(ROOT, "resources", "distribution")


def main():
    failures = []
    with tempfile.TemporaryDirectory() as out:
        subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "make-holiday-calendars.py"), out], check=True)
        subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "make-readme-task-file.py"),
                        os.path.join(out, "ReadMe.xhc5")], check=True)
        for name in ("calendar.ini", "calendar_list.ini", "ReadMe.xhc5"):
            shipped = os.path.join(SHIPPED, name)
            if not os.path.exists(shipped):
                failures.append("%s is missing" % name)
            elif not filecmp.cmp(shipped, os.path.join(out, name), shallow=False):
                failures.append("%s differs from what its script writes" % name)
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print("the distribution files match their scripts")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
