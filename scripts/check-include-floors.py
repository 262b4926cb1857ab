#!/usr/bin/env python3
"""Checks every #include of the source tree against the floors of the layers.

A file may include headers of its own folder and of folders on lower floors.
Folders that share a floor may include each other only where the floor says
so (the GUI folders share one library). Sync lies below the document: the
document calls the transfers, sync never reaches back. Libraries have floors
too: Qt only in the GUI folders, pugixml from the model up, libcurl and
libqrencode from sync up.

Usage: check-include-floors.py [ROOT]   (default: the repository)
Prints one line per upward include ("file:line: text") and exits 1 when there
is any; exits 0 otherwise.
"""
import os
import re
import sys

# (folder, floor, folders of the same floor it may include)
FOLDERS = [
    ("foundation/text", 0, ()),
    ("foundation/io", 1, ()),
    ("platform", 1, ()),
    ("foundation/crypto", 2, ()),
    ("foundation/settings", 2, ()),
    ("foundation/base", 3, ()),
    ("foundation/app", 4, ()),
    ("model", 5, ()),
    ("sync", 6, ()),
    ("document", 7, ()),
    ("view", 8, ("shell", "panes", "dialogs")),
    ("shell", 8, ("view", "panes", "dialogs")),
    ("panes", 8, ("view", "shell", "dialogs")),
    ("dialogs", 8, ("view", "shell", "panes")),
]
# Libraries reached through <...> includes, with the lowest floor that may use them.
LIBRARIES = [
    (re.compile(r"^(Q[A-Za-z]+|Qt[A-Za-z]+/)"), 8, "Qt"),
    (re.compile(r"^pugixml"), 5, "pugixml"),
    (re.compile(r"^curl/"), 6, "libcurl"),
    (re.compile(r"^qrencode"), 6, "libqrencode"),
]
# Headers included nearly everywhere stay lean: these libraries must not reach
# their users, directly or through the headers they include.
LEAN_HEADERS = {
    "model/Task.h": ("pugixml",),
}
# Not checked: tests and benchmarks may use every floor.
FREE = ("tests", "bench", "build")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def folder_of(relpath):
    best = None
    for name, floor, peers in FOLDERS:
        if relpath == name or relpath.startswith(name + "/"):
            if best is None or len(name) > len(best[0]):
                best = (name, floor, peers)
    return best


def check(root):
    problems = []
    for dirpath, dirnames, filenames in os.walk(root):
        rel_dir = os.path.relpath(dirpath, root)
        if rel_dir == ".":
            dirnames[:] = [d for d in dirnames if not d.startswith(".") and d not in FREE
                           and not d.startswith("build")]
            continue
        for filename in sorted(filenames):
            if not filename.endswith((".h", ".hpp", ".cpp", ".cc")):
                continue
            rel = os.path.join(rel_dir, filename).replace(os.sep, "/")
            own = folder_of(rel)
            if own is None:
                continue
            with open(os.path.join(dirpath, filename), encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    kind, target = m.groups()
                    if kind == '"':
                        other = folder_of(target)
                        if other is None or other[0] == own[0]:
                            continue
                        if other[1] < own[1] or other[0] in own[2]:
                            continue
                        problems.append(f"{rel}:{number}: {line.strip()}  ({own[0]} may not include {other[0]})")
                    else:
                        for pattern, floor, name in LIBRARIES:
                            if pattern.match(target) and own[1] < floor:
                                problems.append(f"{rel}:{number}: {line.strip()}  ({own[0]} may not use {name})")
    return problems


def includes_of(root, relpath):
    """The quoted and the angle includes of one file of the tree."""
    quoted, angle = [], []
    try:
        with open(os.path.join(root, relpath), encoding="utf-8", errors="replace") as f:
            for line in f:
                m = INCLUDE.match(line)
                if m:
                    (quoted if m.group(1) == '"' else angle).append(m.group(2))
    except OSError:
        pass
    return quoted, angle


def check_lean_headers(root):
    problems = []
    for header, libraries in LEAN_HEADERS.items():
        if not os.path.exists(os.path.join(root, header)):
            continue
        seen, queue = set(), [(header, [header])]
        while queue:
            current, chain = queue.pop(0)
            if current in seen:
                continue
            seen.add(current)
            quoted, angle = includes_of(root, current)
            for target in angle:
                for pattern, _, name in LIBRARIES:
                    if name in libraries and pattern.match(target):
                        problems.append(f"{header}: reaches <{target}> through " + " -> ".join(chain))
            for target in quoted:
                if os.path.exists(os.path.join(root, target)):
                    queue.append((target, chain + [target]))
    return problems


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    problems = check(root) + check_lean_headers(root)
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) break the floors")
        return 1
    print("every include stays on its floor or below")
    return 0


if __name__ == "__main__":
    sys.exit(main())
