#!/usr/bin/env python3
"""Tests of the settings-key check on small trees made for the purpose."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                       "check-settings-keys.py")

TABLE = """inline constexpr Entry kTable[] = {
    {L"System", L"InternetAccess", Type::Flag, L"false"},
    {L"Chart", L"Collapse", Type::Number, L"3"},
    {nullptr, L"Name", Type::Text, L""},
};
"""


def run(root):
    done = subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)
    return done.returncode, done.stdout


class SettingsKeys(unittest.TestCase):
    def tree(self, files):
        root = tempfile.mkdtemp()
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", root]))
        files = dict(files)
        files.setdefault("foundation/settings/SettingKeys.h", TABLE)
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)
        return root

    def test_calls_through_the_handles_pass(self):
        code, out = run(self.tree({
            "view/A.cpp": "bool on = store.Get(keys::SystemInternetAccess);\n"
                          "int n = store.GetOr(keys::ChartCollapse, width);\n"
                          "store.Set(section, keys::UserColumnName, text);\n"
                          "options::ReadFlag(live, keys::SystemInternetAccess);\n"
                          "std::wstring v = ProfileText(L\"Restore\", key, L\"\");\n",
        }))
        self.assertEqual((code, out), (0, ""))

    def test_a_literal_key_in_any_settings_call_fails(self):
        cases = [
            'store.GetBool(L"System", L"InternetAccess", false);',
            'profile->GetInt(L"Chart",\n    L"Collapse", 0);',
            'ProfileText(L"System", L"InternetAccess", L"true");',
            'ModelProfileString(section, L"Name", L"");',
            'options::ReadFlag(live, kSection, L"SaveTab", true);',
            'options::WriteText(store, L"Ambient", L"Font", face);',
            'store.SetString(kLastAliveSection, L"LastStatus", L"Up");',
            'store.Delete(L"ToDo", L"Threshold");',
        ]
        for text in cases:
            with self.subTest(text=text):
                code, out = run(self.tree({"panes/B.cpp": "void f()\n{\n    " + text + "\n}\n"}))
                self.assertEqual(code, 1)
                self.assertIn("panes/B.cpp:3:", out)

    def test_other_ini_formats_tests_and_the_table_itself_are_free(self):
        code, out = run(self.tree({
            "sync/Job.cpp": 'ini.GetString(L"original", L"guid");\ninfo.GetInt(L"", L"port");\n',
            "foundation/base/Log.cpp": 'ini.SetInt("", "index", 1);\n',
            "tests/foundation/T.cpp": 'store.GetBool(L"System", L"InternetAccess", true);\n',
        }))
        self.assertEqual((code, out), (0, ""))

    def test_a_key_twice_in_the_table_fails(self):
        table = TABLE.replace("};", '    {L"System", L"InternetAccess", Type::Flag, L"true"},\n};')
        code, out = run(self.tree({"foundation/settings/SettingKeys.h": table}))
        self.assertEqual(code, 1)
        self.assertIn('[System] "InternetAccess" is in the table twice (defaults "false" and "true")', out)

    def test_a_default_that_does_not_read_as_its_type_fails(self):
        table = TABLE.replace('Type::Number, L"3"', 'Type::Number, L"three"')
        code, out = run(self.tree({"foundation/settings/SettingKeys.h": table}))
        self.assertEqual(code, 1)
        self.assertIn("no decimal number", out)


if __name__ == "__main__":
    unittest.main()
