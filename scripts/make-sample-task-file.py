#!/usr/bin/env python3
"""Writes the sample task file of the resources (resources/embedded/DAT/XHC_TEMPLATE):
UTF-16LE with byte-order mark, the task file layout, no ids."""
import os
import sys


def esc_attr(text):
    text = text.replace("\\", "\\\\").replace("\n", "\\n")
    return text.replace("&", "&amp;").replace("<", "&lt;").replace('"', "&quot;")


NOTE = "(フォルダを選択して Insert キーを押すと、新しいタスクが作成されます。)"
TASKS = [
    (1, "このファイルについて", {}, "（このファイルは初回起動時に作成されるサンプルファイルです。実際のスケジュールを追記し、"
     "不要なタスクを削除すると、データファイルとしてご利用頂けます。）\n\n", []),
    (1, "保存されている場所", {}, "(このファイルの保存されている場所はファイルのプロパティで確認することができます。"
     "詳細を確認するには以下のリンクをダブルクリックしてください。)\nhelp://main_faq.htm#ファイルの場所\n\n\n", []),
    (1, "使い方チェックリスト", {"ms": "1", "open": "1", "folder": "1"},
     "(これはフォルダです。関連するタスクはフォルダにまとめて整理すると便利です。フォルダはダブルクリックで開いたり閉じたりすることができます。)", [
         (2, "1.タスクの作成", {}, "([Insert キー] または [Ctrl + T] で新しいタスクが作成されます。)", []),
         (2, "2.フォルダの作成", {}, "([Ctrl + F] で新しいフォルダ作成されます。)", []),
         (2, "3.不要なタスクの削除", {}, "(不要なタスクやフォルダは Delete キーを押すと削除できます。また、Ctrl + Z キーを押すと元に戻す事が出来ます。)", []),
     ]),
    (1, "個人", {"open": "1", "folder": "1"}, NOTE + "\n(例：このフォルダには個人的なスケジュールを入力します。)", [
        (2, "(個人的な予定を入力するフォルダ)", {"ms": "2", "priority": "-1"}, "", []),
    ]),
    (1, "仕事", {"open": "1", "folder": "1"}, NOTE + "\n(例：このフォルダには仕事のスケジュールを入力します。)", [
        (2, "(仕事の予定を入力するフォルダ)", {"ms": "2", "priority": "-1"}, "", []),
    ]),
]

STAMPS = iter([("2010/03/17 12:%02d:%02d" % (3 + i, 10 + i), "2010/09/30 11:%02d:%02d" % (2 + i, 20 + i))
               for i in range(20)])


def task(level, name, attrs, comment, children):
    ct, mt = next(STAMPS)
    parts = ['ct="%s"' % ct, 'mt="%s"' % mt]
    if "ms" in attrs:
        parts.append('ms="%s"' % attrs["ms"])
    parts.append('name="%s"' % esc_attr(name))
    for key in ("open", "folder"):
        if key in attrs:
            parts.append('%s="%s"' % (key, attrs[key]))
    if comment:
        parts.append('comment="%s"' % esc_attr(comment))
    if "priority" in attrs:
        parts.append('priority="%s"' % attrs["priority"])
    out = "\t" * level + "<task " + " ".join(parts) + ">\r\n"
    for child in children:
        out += task(*child)
    return out + "\t" * level + "</task>\r\n"


def main():
    text = '<?xml version="1.0"?>\r\n'
    text += '<footprint generator="Vorn.5" version="13.0" mt="2010/09/30 11:27:40" open="1" todo="1">\r\n'
    text += '\t<file name="予定" ct="2010/03/17 12:02:37" mt="2010/09/30 11:28:49"/>\r\n'
    for t in TASKS:
        text += task(*t)
    text += "</footprint>\r\n"
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), "..", "resources", "embedded", "DAT", "XHC_TEMPLATE")
    with open(target, "wb") as f:
        f.write(b"\xff\xfe" + text.encode("utf-16-le"))


if __name__ == "__main__":
    main()
