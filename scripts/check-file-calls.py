#!/usr/bin/env python3
"""Checks that the program reaches the disk only through the file API.

Every call that opens, writes, removes, renames or looks up a file or folder
lives in foundation/io (the file API, whose replaceable calls the fault tests
use). A call anywhere else must be listed, with its reason, in the table
"Calls that stay outside the file API" of docs/conventions.md: one row per
file, the calls it keeps in backticks. A listed call that is no longer there
fails too, so that the table stays true.

Usage: check-file-calls.py [ROOT]   (default: the repository)
Prints one line per call found outside the file API and not listed
("file:line: call: text"), and one per stale row, and exits 1 when there is
any; exits 0 otherwise.
"""
import os
import re
import sys

# Source folders of the program; tests and benchmarks may touch files freely.
SOURCE_FOLDERS = ("foundation", "platform", "model", "document", "sync", "view", "shell", "panes", "dialogs")
# The file API itself.
FILE_API = "foundation/io/"
EXTENSIONS = (".cpp", ".h")

# Calls whose names are common words are recognised with "::" or "std::" in
# front; the others also bare. None is recognised after "." or "->".
QUALIFIED_ONLY = ("open", "creat", "remove", "rename", "stat", "link", "truncate", "access", "write", "pwrite",
                  "writev", "chown", "utime", "utimes", "read", "close", "dup", "flock")
BARE_TOO = ("openat", "unlink", "unlinkat", "renameat", "renameat2", "mkdir", "mkdirat", "rmdir", "linkat",
            "symlink", "symlinkat", "lstat", "fstatat", "statx", "ftruncate", "fsync", "fdatasync", "chmod", "fchmod",
            "fchmodat", "fchown", "utimensat", "futimens", "opendir", "fdopendir", "readlink", "readlinkat",
            "realpath", "mkstemp", "mkdtemp", "faccessat", "fopen", "freopen", "fdopen",
            # on an open descriptor
            "pread", "pread64", "preadv", "readv", "pwrite64", "pwritev", "lseek", "lseek64", "fstat", "fstat64",
            "dup2", "dup3", "fcntl", "fallocate", "posix_fallocate", "posix_fadvise", "sendfile",
            "copy_file_range", "sync_file_range", "syncfs", "mmap",
            # on an open folder
            "readdir", "readdir64", "rewinddir", "closedir", "scandir", "scandirat",
            # on a stdio stream
            "fread", "fwrite", "fflush", "fclose", "fseek", "fseeko", "ftell", "ftello", "fgets", "fputs",
            "fputc", "fgetc", "fprintf", "vfprintf", "fscanf", "fileno")
# The descriptor calls among the common words, with the count of their
# arguments: a bare call of the name with that many arguments, not declared
# (a type name before it), is the system call too. A method of the same name
# called inside its class takes other arguments (QWidget::close(), a log's
# write("%s", text)) and is no file call.
BARE_WITH_ARGUMENTS = {"read": 3, "write": 3, "pwrite": 4, "writev": 3, "close": 1, "dup": 1, "flock": 2}
# Words that may stand right before a call (a type name there makes it a
# declaration).
KEYWORDS_BEFORE_CALLS = {"return", "co_return", "co_await", "throw", "else", "do", "case", "sizeof", "not", "and",
                         "or"}
# Streams of the process itself: a stdio call on them reaches no file.
STANDARD_STREAMS = re.compile(r"\b(?:stdin|stdout|stderr)\b")
# Standard and Qt names that reach files whatever follows them.
NAMES = {
    "std::filesystem": re.compile(r"\bstd::filesystem\b"),
    "fstream": re.compile(r"\b(?:std::)?(?:i|o)?fstream\b"),
    "QFile": re.compile(r"\bQFile\b"),
    "QFileInfo": re.compile(r"\bQFileInfo\b"),
    "QDir": re.compile(r"\bQDir\b"),
    "QSaveFile": re.compile(r"\bQSaveFile\b"),
    "QTemporaryFile": re.compile(r"\bQTemporaryFile\b"),
    "QTemporaryDir": re.compile(r"\bQTemporaryDir\b"),
    "QLockFile": re.compile(r"\bQLockFile\b"),
    "QDirIterator": re.compile(r"\bQDirIterator\b"),
}
CALL = re.compile(r"(?<![\w.>])(::|std::)?\s*\b(" + "|".join(QUALIFIED_ONLY + BARE_TOO) + r")\s*\(")
STDIO = {"fread", "fwrite", "fflush", "fclose", "fseek", "fseeko", "ftell", "ftello", "fgets", "fputs", "fputc",
         "fgetc", "fprintf", "vfprintf", "fscanf", "fileno"}

TABLE_TITLE = "Calls that stay outside the file API"


def strip_comments_and_strings(text):
    """The text with comments, string and character literals blanked (line
    breaks kept, so that line numbers stay)."""
    out = []
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("".join(ch if ch == "\n" else " " for ch in text[i:j]))
            i = j
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            open_paren = text.find("(", i + 2)
            delimiter = text[i + 2:open_paren]
            end = text.find(")" + delimiter + '"', open_paren)
            end = n if end < 0 else end + len(delimiter) + 2
            out.append('""' + "".join(ch for ch in text[i:end] if ch == "\n"))
            i = end
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def arguments_of(clean, open_paren):
    """The arguments' texts of the call whose "(" is at `open_paren` (the
    text without comments and strings); an empty list for "()"."""
    depth = 0
    arguments = []
    start = open_paren + 1
    for i in range(open_paren, len(clean)):
        c = clean[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                arguments.append(clean[start:i])
                break
        elif c == "," and depth == 1:
            arguments.append(clean[start:i])
            start = i + 1
    if len(arguments) == 1 and not arguments[0].strip():
        return []
    return arguments


def declared_before(clean, name_start):
    """Whether a type name stands before the name (a declaration or
    definition of a function of that name rather than a call)."""
    before = clean[:name_start].rstrip()
    if not before:
        return False
    if before[-1] in "*&>~":
        return True
    word = re.search(r"(\w+)$", before)
    return bool(word) and word.group(1) not in KEYWORDS_BEFORE_CALLS


def calls_in(text):
    """(line number, call name, line text) of each file-system call."""
    found = []
    clean = strip_comments_and_strings(text)
    lines = text.split("\n")
    line_starts = [0]
    for line in clean.split("\n"):
        line_starts.append(line_starts[-1] + len(line) + 1)
    for match in CALL.finditer(clean):
        prefix, name = match.group(1), match.group(2)
        open_paren = match.end() - 1
        if name in QUALIFIED_ONLY and not prefix:
            arity = BARE_WITH_ARGUMENTS.get(name)
            if arity is None or declared_before(clean, match.start(2)):
                continue
            if len(arguments_of(clean, open_paren)) != arity:
                continue
        elif not prefix and declared_before(clean, match.start(2)):
            continue
        # std::remove of <algorithm> moves elements; it is no file call.
        if name == "remove" and prefix == "std::" and len(arguments_of(clean, open_paren)) != 1:
            continue
        if name in STDIO and any(STANDARD_STREAMS.fullmatch(a.strip()) for a in arguments_of(clean, open_paren)):
            continue
        number = next(n for n in range(1, len(line_starts)) if line_starts[n] > match.start(2))
        found.append((number, name, lines[number - 1].strip()))
    for number, line in enumerate(clean.split("\n"), 1):
        for name, pattern in NAMES.items():
            if pattern.search(line):
                found.append((number, name, lines[number - 1].strip()))
    return found


def listed_calls(conventions_text):
    """{file: set of calls} from the table of docs/conventions.md."""
    listed = {}
    in_table = False
    for line in conventions_text.split("\n"):
        if line.startswith("#"):
            in_table = TABLE_TITLE in line
            continue
        if not in_table or not line.startswith("|"):
            continue
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if len(cells) < 3 or not cells[0].startswith("`"):
            continue
        path = cells[0].strip("`")
        listed.setdefault(path, set()).update(re.findall(r"`([^`]+)`", cells[1]))
    return listed


def source_files(root):
    for folder in SOURCE_FOLDERS:
        for base, dirs, files in os.walk(os.path.join(root, folder)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(EXTENSIONS):
                    path = os.path.join(base, name)
                    yield os.path.relpath(path, root).replace(os.sep, "/"), path


def check(root):
    """The problems found, as lines of text."""
    with open(os.path.join(root, "docs", "conventions.md"), encoding="utf-8") as f:
        listed = listed_calls(f.read())
    problems = []
    used = {}
    for relpath, path in source_files(root):
        if relpath.startswith(FILE_API):
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for number, name, line in calls_in(text):
            used.setdefault(relpath, set()).add(name)
            if name not in listed.get(relpath, ()):
                problems.append(f"{relpath}:{number}: {name}: {line}")
    for relpath, names in sorted(listed.items()):
        for name in sorted(names - used.get(relpath, set())):
            problems.append(f"{relpath}: {name}: listed in docs/conventions.md but no longer called")
    return problems


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    problems = check(root)
    for line in problems:
        print(line)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
