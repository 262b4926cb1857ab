/*
 * Answers questions about the rich edit's commands from an id, or from an id and a snapshot of the
 * control's state. The menu lists give the order of the ids, RichEditMenuText gives each text, and
 * ParseRichEditMenuText splits such a text into a label and an icon request. No control state is
 * kept here, so the control must ask for command states again after its own state has changed.
 */
#include "panes/RichEditCommands.h"

#include <QRegularExpression>

QString RichEditMenuText(int id)
{
    switch (id) {
    case ID_REDIT_CUT: return QStringLiteral("切り取り\tCtrl+X");
    case ID_REDIT_COPY: return QStringLiteral("コピー\tCtrl+C");
    case ID_REDIT_PASTE: return QStringLiteral("貼り付け\tCtrl+V");
    // The hex endings only colour the swatch. The colour applied to the text comes from
    // RichEditCommandColor, so the two must be changed together.
    case ID_REDIT_MARKER_YELLOW: return QStringLiteral("マーカー@FFFF00");
    case ID_REDIT_BOLD: return QStringLiteral("太字#BOLD");
    case ID_REDIT_RED: return QStringLiteral("文字色 赤#FF0000");
    case ID_REDIT_BLUE: return QStringLiteral("文字色 青#0000FF");
    case ID_REDIT_GREEN: return QStringLiteral("文字色 緑#00B000");
    case ID_REDIT_INDENT_UP: return QStringLiteral("インデント\tCtrl+→");
    case ID_REDIT_INDENT_DOWN: return QStringLiteral("アウトデント\tCtrl+←");
    case ID_REDIT_CLEAR: return QStringLiteral("書式クリア");
    case ID_REDIT_TIMESTAMP: return QStringLiteral("日付を貼付");
    case ID_REDIT_TARGET_DEVICE: return QStringLiteral("右端で折返し");
    default: return QString();
    }
}

QString RichEditPlainMenuText(int id)
{
    switch (id) {
    case ID_REDIT_CUT: return QStringLiteral("切り取り");
    case ID_REDIT_COPY: return QStringLiteral("コピー");
    case ID_REDIT_PASTE: return QStringLiteral("貼り付け");
    default: return QString();
    }
}

const std::vector<int>& RichEditFormatMenu()
{
    // The control makes its actions from this list: a command left out here has no action, and the
    // ids of the plain menu must be in it too.
    static const std::vector<int> menu = {
        ID_REDIT_MARKER_YELLOW, ID_REDIT_BOLD,        ID_REDIT_RED,       ID_REDIT_BLUE,
        ID_REDIT_GREEN,         ID_REDIT_INDENT_UP,   ID_REDIT_INDENT_DOWN, ID_REDIT_CLEAR,
        ID_REDIT_TIMESTAMP,     ID_REDIT_TARGET_DEVICE, kRichEditSeparator, ID_REDIT_CUT,
        ID_REDIT_COPY,          ID_REDIT_PASTE};
    return menu;
}

const std::vector<int>& RichEditPlainMenu()
{
    static const std::vector<int> menu = {ID_REDIT_CUT, ID_REDIT_COPY, ID_REDIT_PASTE};
    return menu;
}

RichEditMenuFace ParseRichEditMenuText(const QString& text)
{
    RichEditMenuFace face;
    face.label = text;
    // The last mark counts, so an earlier @ or # stays in the label.
    const qsizetype mark = text.lastIndexOf(QRegularExpression(QStringLiteral("[@#]")));
    if (mark < 0)
        return face;
    const QString code = text.mid(mark + 1);
    if (code == QStringLiteral("BOLD")) {
        face.label = text.left(mark);
        face.bold_glyph = true;
        return face;
    }
    // The ending 00B000 splits into 0, 176 and 0. An ending that does not parse leaves the whole
    // text as the label.
    if (code.size() == 6) {
        bool ok = false;
        const uint value = code.toUInt(&ok, 16);
        if (ok) {
            face.label = text.left(mark);
            face.swatch = QColor(static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                                 static_cast<int>(value & 0xFF));
        }
    }
    return face;
}

RichEditCommandState GetRichEditCommandState(int id, const RichEditState& state)
{
    // The result starts out enabled and unchecked, so copy needs no assignment and the wrap switch
    // stays usable in a read-only control.
    RichEditCommandState result;
    const bool writable = !state.read_only;
    // state.formatted plays no part: clear formatting is also enabled on unformatted text, where
    // RunCommand does nothing for it.
    const bool formatting = writable && state.rich_formatting;
    switch (id) {
    case ID_REDIT_COPY: break;
    case ID_REDIT_CUT:
    case ID_REDIT_PASTE:
    case ID_REDIT_TIMESTAMP: result.enabled = writable; break;
    case ID_REDIT_MARKER_YELLOW:
    case ID_REDIT_BOLD:
    case ID_REDIT_RED:
    case ID_REDIT_GREEN:
    case ID_REDIT_BLUE:
    case ID_REDIT_INDENT_UP:
    case ID_REDIT_INDENT_DOWN:
    case ID_REDIT_CLEAR: result.enabled = formatting; break;
    case ID_REDIT_TARGET_DEVICE: result.checked = state.word_wrap; break;
    // Catches the separator's id 0 as well as unknown ids.
    default: result.enabled = false; break;
    }
    return result;
}

std::optional<QColor> RichEditCommandColor(int id)
{
    switch (id) {
    case ID_REDIT_MARKER_YELLOW: return QColor(255, 255, 0);
    case ID_REDIT_RED: return QColor(255, 0, 0);
    case ID_REDIT_BLUE: return QColor(0, 0, 255);
    case ID_REDIT_GREEN: return QColor(0, 176, 0);
    default: return std::nullopt;
    }
}
