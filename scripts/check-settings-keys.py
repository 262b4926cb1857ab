#!/usr/bin/env python3
"""Checks the settings table and that every settings call goes through it.

The table (foundation/settings/SettingKeys.h, `kTable`) holds each key of the
settings store once, with one default that reads as its type. Everywhere
else a settings call (the store's getters and setters, the readers of the
layers above) names its key by a handle of the table (`keys::...`), never by
a literal key.

Usage: check-settings-keys.py [ROOT]   (default: the repository)
Prints one line per fault ("file:line: text") and exits 1 when there is any;
exits 0 otherwise.
"""
import os
import re
import sys

TABLE = "foundation/settings/SettingKeys.h"
# Not checked: tests and benchmarks set up stores with literal keys.
FREE = ("tests", "bench", "build", "scripts", "docs", "resources", "cmake")
SOURCE_ENDINGS = (".cpp", ".h")

ROW = re.compile(r'^\s*\{(?:L"((?:[^"\\]|\\.)*)"|nullptr),\s*L"((?:[^"\\]|\\.)*)",\s*Type::(\w+),\s*'
                 r'L"((?:[^"\\]|\\.)*)"\},')

# Calls that read or write the settings store, with the position of the
# section argument (the key follows it).
CALLS = {name: 0 for name in (
    "GetBool", "GetInt", "GetString", "GetHex", "GetIntOrZero", "GetBoolOrFalse", "GetBoolAsInt",
    "GetIntAndStore", "GetColorRgba", "SetString", "SetInt", "SetBool", "Delete", "ProfileText",
    "ProfileBool", "ProfileInt", "ModelProfileString", "GetProfileString", "WriteProfileString",
    "SettingNumber", "Lookup")}
CALLS.update({name: 1 for name in (
    "ReadFlag", "ReadNumber", "ReadText", "ReadStored", "WriteFlag", "WriteNumber", "WriteText",
    "FindStoredText", "Raw", "RedactProfileValues", "Setting")})
CALL = re.compile(r"\b(" + "|".join(sorted(CALLS)) + r")\s*\(")
LITERAL = re.compile(r'^L?"')
# Sections of the other INI files the program writes with the same calls,
# which are no settings: the attachment job file ("ftp", "original",
# "owner") and the server descriptor (one unnamed section).
# The update server's reply ("ver", "url") and the trace log's index file
# (narrow, unnamed section) are read the same way.
OTHER_FORMATS = {'L""', 'L"ftp"', 'L"original"', 'L"owner"', 'L"ver"', 'L"url"', '""'}


def split_args(text, start):
    """The top-level arguments of the call whose "(" is at start - 1."""
    args, depth, current, i, quote = [], 0, "", start, None
    while i < len(text):
        c = text[i]
        if quote:
            current += c
            if c == "\\":
                current += text[i + 1]
                i += 1
            elif c == quote:
                quote = None
        elif c in "\"'":
            quote = c
            current += c
        elif c in "([{":
            depth += 1
            current += c
        elif c in ")]}":
            if depth == 0:
                args.append(current.strip())
                return args
            depth -= 1
            current += c
        elif c == "," and depth == 0:
            args.append(current.strip())
            current = ""
        else:
            current += c
        i += 1
    return args


def check_table(root):
    faults = []
    path = os.path.join(root, TABLE)
    if not os.path.exists(path):
        return [f"{TABLE}: the settings table is missing"]
    seen = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            m = ROW.match(line)
            if not m:
                continue
            section, name, kind, default = m.groups()
            where = f"{TABLE}:{number}"
            key = (section, name)
            if key in seen:
                faults.append(f"{where}: [{section}] \"{name}\" is in the table twice "
                              f"(defaults \"{seen[key]}\" and \"{default}\")")
            seen[key] = default
            if kind == "Flag" and default not in ("true", "false"):
                faults.append(f"{where}: the flag default \"{default}\" is neither true nor false")
            if kind == "Number" and not re.fullmatch(r"-?[0-9]+", default):
                faults.append(f"{where}: the number default \"{default}\" is no decimal number")
            if kind == "Hex" and not re.fullmatch(r"[0-9A-F]+", default):
                faults.append(f"{where}: the hex default \"{default}\" is no hexadecimal number")
    if not seen:
        faults.append(f"{TABLE}: no rows found")
    return faults


def check_calls(root):
    faults = []
    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        top = rel.split(os.sep)[0]
        if top in FREE or (top != "." and top.startswith(".")):
            dirs[:] = []
            continue
        for name in sorted(files):
            if not name.endswith(SOURCE_ENDINGS):
                continue
            relpath = os.path.normpath(os.path.join(rel, name)).replace(os.sep, "/")
            if relpath == TABLE:
                continue
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                text = f.read()
            for m in CALL.finditer(text):
                args = split_args(text, m.end())
                at = CALLS[m.group(1)]
                if len(args) < at + 2:
                    continue
                section, key = args[at], args[at + 1]
                if section in OTHER_FORMATS:
                    continue
                # A literal key, or a literal section with a key; a section
                # alone (key null) or a section whose keys are named at run
                # time (the numbered lists) is no single key of the table.
                if LITERAL.match(key):
                    line = text.count("\n", 0, m.start()) + 1
                    snippet = text[m.start():].split("\n", 1)[0].strip()
                    faults.append(f"{relpath}:{line}: a literal settings key outside the table: {snippet}")
    return faults


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    faults = check_table(root) + check_calls(root)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
