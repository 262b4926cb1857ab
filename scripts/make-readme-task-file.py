#!/usr/bin/env python3
"""Writes "ReadMe.xhc5", the task file that lies beside the program and opens
after an update (resources/distribution/ReadMe.xhc5): UTF-16LE with
byte-order mark, the task file layout.

Its file node and its first task carry the fixed ids the main window looks
for after an update: that task's name becomes the notice window's title and
its comment the notice's text. The other tasks list what is new in this
version.

    scripts/make-readme-task-file.py [OUTPUT_FILE]
"""
import base64
import os
import re
import sys
import uuid

# The ids the main window's idle pass looks for (the file node and the task).
NOTICE_FILE_ID = "eda0f87a-9a6a-4323-8618-af11e3161344"
NOTICE_TASK_ID = "38c886ac-6404-4a08-a617-9d124a24fd54"



def program_version():
    """The version the program names everywhere: the four parts of
    kVersionParts in foundation/app/SystemInfo.h, joined by "."."""
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    with open(os.path.join(root, "foundation", "app", "SystemInfo.h"), encoding="utf-8") as f:
        found = re.search(r"kVersionParts\[4\]\s*=\s*\{([^}]*)\}", f.read())
    if not found:
        sys.exit("make-readme-task-file.py: kVersionParts not found in foundation/app/SystemInfo.h")
    return ".".join(str(int(part)) for part in found.group(1).split(","))


VERSION = program_version()
STAMP = "2024/01/04 09:00:00"

NOTICE_TITLE = "Vorn.5 Professional %s に更新されました" % VERSION
NOTICE_TEXT = (
    "Vorn.5 Professional をご利用いただきありがとうございます。\n"
    "このバージョンでの主な変更点は次のとおりです。\n\n"
    "・休日設定のプリセットに 2019年から2035年までの日本の祝日（振替休日、国民の休日を含む）を収録しました。"
    "[ツール>休日設定>プリセット読込] から読込むことができます。\n"
    "・新しくインストールした場合、土曜日・日曜日と日本の祝日が休日として設定されます。\n"
    "・詳細ページの定期タスク一覧、ネットワークペイン、日付ページ、オプションなどの表示と操作を改善しました。\n\n"
    "変更点の一覧はこのファイル（ReadMe）のタスクでもご覧いただけます。\n"
    "休日設定の使い方は help://holiday.htm をご覧ください。"
)

CHANGES = [
    ("休日プリセット：日本の祝日 2019〜2035年",
     "プリセット読込で年ごとの祝日を選んで休日設定に追加できます。"
     "春分の日・秋分の日、ハッピーマンデー、振替休日、国民の休日、2019〜2021年の特例を反映しています。"),
    ("既定の休日設定：土曜日・日曜日と祝日",
     "新しくインストールした場合、チャートの土曜日・日曜日と祝日に休日の色が付きます。"),
    ("画面の調整",
     "詳細ページの定期タスク一覧がボタンに隠れずに表示されます。ネットワークペインの項目列がペインの幅に合わせて広がります。"
     "日付ページは日付が未設定のタスクに今日の日付を表示し、年を直接入力できます。"
     "オプションを開くとすぐにキーボードで項目を選べます。定期タスクの日付に範囲外の日を入力すると、範囲が表示されます。"),
]


def task_id(text):
    """A GUID as the task file writes it: its 16 bytes in memory order,
    base64 without the padding."""
    return base64.b64encode(uuid.UUID(text).bytes_le).decode("ascii")[:22]


def esc_attr(text):
    text = text.replace("\\", "\\\\").replace("\n", "\\n")
    return text.replace("&", "&amp;").replace("<", "&lt;").replace('"', "&quot;")


def task(level, ident, name, comment, extra=""):
    parts = ['id="%s"' % ident, 'ct="%s"' % STAMP, 'mt="%s"' % STAMP, 'name="%s"' % esc_attr(name)]
    if extra:
        parts.append(extra)
    parts.append('comment="%s"' % esc_attr(comment))
    return "\t" * level + "<task " + " ".join(parts) + "/>\r\n"


def readme_text():
    text = '<?xml version="1.0"?>\r\n'
    text += ('<footprint generator="Vorn.5" version="22.0" id="%s" mt="%s" open="1">\r\n'
             % (task_id(NOTICE_FILE_ID), STAMP))
    text += '\t<file name="ReadMe" ct="%s" mt="%s"/>\r\n' % (STAMP, STAMP)
    text += task(1, task_id(NOTICE_TASK_ID), NOTICE_TITLE, NOTICE_TEXT)
    for i, (name, comment) in enumerate(CHANGES):
        ident = task_id(str(uuid.uuid5(uuid.UUID(NOTICE_TASK_ID), "%s-%d" % (VERSION, i))))
        text += task(1, ident, name, comment)
    return text + "</footprint>\r\n"


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "resources", "distribution", "ReadMe.xhc5")
    with open(target, "wb") as f:
        f.write(b"\xff\xfe" + readme_text().encode("utf-16-le"))


if __name__ == "__main__":
    main()
