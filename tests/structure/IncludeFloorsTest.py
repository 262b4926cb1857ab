#!/usr/bin/env python3
"""Tests of the include-floor check on small trees made for the purpose."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                       "check-include-floors.py")


def run(root):
    done = subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)
    return done.returncode, done.stdout


class IncludeFloors(unittest.TestCase):
    def tree(self, files):
        root = tempfile.mkdtemp()
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", root]))
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)
        return root

    def test_downward_and_same_folder_includes_pass(self):
        root = self.tree({
            "foundation/text/A.h": "#pragma once\n",
            "foundation/io/B.h": '#include "foundation/text/A.h"\n#include "foundation/io/C.h"\n',
            "model/M.cpp": '#include "foundation/app/X.h"\n#include <pugixml.hpp>\n',
            "document/D.cpp": '#include "sync/S.h"\n#include <curl/curl.h>\n',
            "sync/S.cpp": '#include "model/M.h"\n#include <curl/curl.h>\n',
            "tests/model/T.cpp": '#include "view/V.h"\n',
        })
        code, out = run(root)
        self.assertEqual(code, 0, out)

    def test_each_upward_include_is_named_with_file_and_line(self):
        cases = [
            ("foundation/text/A.cpp", '#include "foundation/io/B.h"\n'),
            ("foundation/io/B.cpp", '#include "platform/R.h"\n'),
            ("platform/R.cpp", '#include "foundation/io/B.h"\n'),
            ("foundation/crypto/C.cpp", '#include "foundation/settings/P.h"\n'),
            ("foundation/settings/P.cpp", '#include "foundation/crypto/C.h"\n'),
            ("foundation/app/X.cpp", '#include "model/Task.h"\n'),
            ("model/M.cpp", '#include "document/D.h"\n'),
            ("sync/S.cpp", '#include "view/V.h"\n'),
            ("sync/T.cpp", '#include "document/D.h"\n'),
            ("sync/U.h", '#include "document/VornDoc.h"\n'),
            ("document/D.cpp", '#include "shell/frame/F.h"\n'),
            ("document/E.cpp", "#include <QObject>\n"),
            ("foundation/base/G.cpp", "#include <pugixml.hpp>\n"),
            ("model/N.cpp", "#include <QString>\n"),
            ("model/K.cpp", "#include <curl/curl.h>\n"),
        ]
        for path, text in cases:
            with self.subTest(path=path):
                root = self.tree({path: "// first line\n" + text})
                code, out = run(root)
                self.assertEqual(code, 1, out)
                self.assertIn(f"{path}:2:", out)

    def test_task_header_may_not_reach_pugixml_through_other_headers(self):
        root = self.tree({
            "model/Task.h": '#include "model/Calendar.h"\n',
            "model/Calendar.h": '#include "model/Xml.h"\n',
            "model/Xml.h": "#include <pugixml.hpp>\n",
        })
        code, out = run(root)
        self.assertEqual(code, 1, out)
        self.assertIn("model/Task.h -> model/Calendar.h -> model/Xml.h", out)
        lean = self.tree({
            "model/Task.h": '#include "model/Calendar.h"\n',
            "model/Calendar.h": "namespace pugi { class xml_node; }\n",
        })
        code, out = run(lean)
        self.assertEqual(code, 0, out)

    def test_the_repository_itself_passes(self):
        code, out = run(os.path.join(os.path.dirname(CHECKER), ".."))
        self.assertEqual(code, 0, out)


if __name__ == "__main__":
    unittest.main()
