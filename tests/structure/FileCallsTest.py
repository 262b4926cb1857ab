#!/usr/bin/env python3
"""Tests of the check that files are reached only through the file API, on
small trees made for the purpose."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-file-calls.py")

CONVENTIONS = """# Conventions

### Calls that stay outside the file API

| file | calls | why |
|---|---|---|
{rows}

## Next
| `model/Other.cpp` | `rename` | a table elsewhere is not the list |
"""


def run(root):
    done = subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)
    return done.returncode, done.stdout


class FileCalls(unittest.TestCase):
    def tree(self, files, rows=""):
        root = tempfile.mkdtemp()
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", root]))
        files = dict(files)
        files["docs/conventions.md"] = CONVENTIONS.format(rows=rows)
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)
        return root

    def test_calls_inside_the_file_api_tests_and_benchmarks_pass(self):
        root = self.tree({
            "foundation/io/FileApi.cpp": "int f() { return ::unlink(p) + ::rename(a, b) + ::open(p, 0); }\n",
            "tests/model/T.cpp": "std::filesystem::remove(p); FILE* f = fopen(p, \"r\");\n",
            "bench/B.cpp": "::mkdir(p, 0700);\n",
        })
        code, out = run(root)
        self.assertEqual(code, 0, out)

    def test_each_kind_of_direct_call_is_found(self):
        cases = {
            "unlink": "void f() { ::unlink(p); }\n",
            "bare unlink": "void f() { unlink(p); }\n",
            "rename": "void f() { ::rename(a, b); }\n",
            "std rename": "void f() { std::rename(a, b); }\n",
            "std remove of a file": "void f() { std::remove(p); }\n",
            "open": "int f() { return ::open(p, O_RDONLY); }\n",
            "mkdir": "void f() { mkdir(p, 0700); }\n",
            "stat": "bool f() { struct stat st; return ::stat(p, &st) == 0; }\n",
            "fopen": "void f() { FILE* x = std::fopen(p, \"wb\"); }\n",
            "ofstream": "void f() { std::ofstream out(p); }\n",
            "filesystem": "void f() { std::filesystem::create_directories(p); }\n",
            "QFile": "void f() { QFile file(p); file.open(QIODevice::WriteOnly); }\n",
            "QSaveFile": "void f() { QSaveFile file(p); }\n",
            "QDir": "bool f() { return QDir(p).mkpath(\".\"); }\n",
            "futimens": "void f(int fd) { futimens(fd, t); }\n",
            "write on a descriptor": "void f(int fd) { ::write(fd, b, 1); }\n",
            "read on a descriptor": "void f(int fd) { ::read(fd, b, 1); }\n",
            "bare read of the system": "ssize_t f(int fd) { return read(fd, b, sizeof b); }\n",
            "bare write of the system": "void f(int fd) { if (write(fd, b, 1) < 0) g(); }\n",
            "pread": "bool f(int fd) { return pread(fd, b, 2, 0) == 2; }\n",
            "pwrite": "bool f(int fd) { return ::pwrite(fd, b, 2, 0) == 2; }\n",
            "lseek": "void f(int fd) { lseek(fd, 0, SEEK_SET); }\n",
            "fstat": "bool f(int fd) { struct stat st; return ::fstat(fd, &st) == 0; }\n",
            "fsync": "void f(int fd) { ::fsync(fd); }\n",
            "ftruncate": "void f(int fd) { ftruncate(fd, 0); }\n",
            "close": "void f(int fd) { ::close(fd); }\n",
            "bare close of the system": "void f(int fd) { close(fd); }\n",
            "dup2": "void f(int a, int b) { ::dup2(a, b); }\n",
            "flock": "void f(int fd) { ::flock(fd, LOCK_EX); }\n",
            "readdir": "void f(DIR* d) { while (readdir(d)) {} }\n",
            "fwrite to a file": "void f(FILE* file) { std::fwrite(b, 1, 2, file); }\n",
            "fprintf to a file": "void f(FILE* file) { fprintf(file, \"%d\", 1); }\n",
            "a bare call over three lines": "void f(int fd) { read(fd,\n b,\n g(1, 2)); }\n",
        }
        for name, text in cases.items():
            with self.subTest(name):
                code, out = run(self.tree({"model/M.cpp": text}))
                self.assertEqual(code, 1, out)
                self.assertIn("model/M.cpp:1:", out)

    def test_words_that_only_look_like_calls_pass(self):
        root = self.tree({
            "model/M.cpp": (
                "// ::unlink(p) in a comment, and rename(a, b)\n"
                "/* std::ofstream out(p); */\n"
                "const char* text = \"::remove(p) QFile\";\n"
                "void f() { v.erase(std::remove(v.begin(), v.end(), x), v.end()); }\n"
                "void g() { file.open(); log->write(\"x\"); StoreAccess access(store); Rename(a, b); }\n"
                "bool h() { return vt::RemoveFile(p) && vt::RenameFile(a, b) && RemoveFile(q); }\n"
                "struct stat st {};\n"
            ),
        })
        code, out = run(root)
        self.assertEqual(code, 0, out)

    def test_methods_named_like_descriptor_calls_pass(self):
        root = self.tree({
            "view/V.cpp": (
                "void Window::Quit() { close(); }\n"
                "void Log::write(const char* format, ...) { vwrite(format); }\n"
                "void Log::Text(const char* t) { write(\"%s\", t); }\n"
                "bool Sink::write(const void* data, size_t size) override { return next.write(data, size); }\n"
                "ssize_t read(int fd, void* data, size_t size);\n"
                "void f(QIODevice& d, Stream* s) { d.read(b, 4); d.write(b, 4); s->close(); stream.read(b, 1, 2); }\n"
                "void g() { reader.Write(b, 1, 2); Read(fd, b, 1); Close(fd); }\n"
                "void h() { std::fprintf(stderr, \"%d\", 1); std::fflush(stdout); fputs(\"x\", stderr); }\n"
            ),
        })
        code, out = run(root)
        self.assertEqual(code, 0, out)

    def test_a_listed_call_passes_and_only_in_its_file(self):
        files = {
            "shell/S.cpp": "bool f() { return QFileInfo(p).isDir(); }\n",
            "view/V.cpp": "bool f() { return QFileInfo(p).isDir(); }\n",
        }
        code, out = run(self.tree(files, rows="| `shell/S.cpp` | `QFileInfo` | a reason |"))
        self.assertEqual(code, 1, out)
        self.assertNotIn("shell/S.cpp", out)
        self.assertIn("view/V.cpp:1: QFileInfo", out)

    def test_a_listed_call_of_another_name_does_not_cover(self):
        code, out = run(self.tree({"shell/S.cpp": "void f() { ::unlink(p); }\n"},
                                  rows="| `shell/S.cpp` | `QFileInfo` | a reason |"))
        self.assertEqual(code, 1, out)
        self.assertIn("shell/S.cpp:1: unlink", out)

    def test_a_table_elsewhere_in_the_page_lists_nothing(self):
        code, out = run(self.tree({"model/Other.cpp": "void f() { ::rename(a, b); }\n"}))
        self.assertEqual(code, 1, out)
        self.assertIn("model/Other.cpp:1: rename", out)

    def test_a_stale_row_fails(self):
        code, out = run(self.tree({"shell/S.cpp": "void f() {}\n"},
                                  rows="| `shell/S.cpp` | `realpath` | a reason |"))
        self.assertEqual(code, 1, out)
        self.assertIn("shell/S.cpp: realpath: listed in docs/conventions.md but no longer called", out)


if __name__ == "__main__":
    unittest.main()
