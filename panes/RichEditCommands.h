// The rich edit's own commands: their ids, menu texts and keys, the two
// context menus, and the rule that gives each command its enabled and checked
// state. Widget-free: the control turns each entry into one QAction.
#pragma once

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

inline constexpr int ID_REDIT_COPY = 32933;
inline constexpr int ID_REDIT_CUT = 32935;
inline constexpr int ID_REDIT_PASTE = 32980;
inline constexpr int ID_REDIT_BOLD = 33104;
inline constexpr int ID_REDIT_RED = 33105;
inline constexpr int ID_REDIT_GREEN = 33106;
inline constexpr int ID_REDIT_BLUE = 33107;
inline constexpr int ID_REDIT_CLEAR = 33111;
inline constexpr int ID_REDIT_MARKER_YELLOW = 33113;
inline constexpr int ID_REDIT_INDENT_UP = 33117;
inline constexpr int ID_REDIT_INDENT_DOWN = 33118;
inline constexpr int ID_REDIT_TIMESTAMP = 33137;
inline constexpr int ID_REDIT_TARGET_DEVICE = 33143;

// A separator in a menu list.
inline constexpr int kRichEditSeparator = 0;
// Indent and outdent move the left indent by this many twips.
inline constexpr int kRichEditIndentStep = 360;

// The menu text of a command in the menu with formatting commands. A text
// may end in "@RRGGBB" (a colour swatch) or "#BOLD" (a bold glyph): see
// RichEditMenuFace.
QString RichEditMenuText(int id);
// The text of cut, copy and paste in the menu without formatting commands.
QString RichEditPlainMenuText(int id);
// The menu with formatting commands, in order (kRichEditSeparator for the
// separator); and the menu of cut, copy and paste alone.
const std::vector<int>& RichEditFormatMenu();
const std::vector<int>& RichEditPlainMenu();

// What a menu text shows: the label, and the swatch colour or the bold glyph
// its ending asks for.
struct RichEditMenuFace {
    QString label;
    std::optional<QColor> swatch;
    bool bold_glyph = false;
};
RichEditMenuFace ParseRichEditMenuText(const QString& text);

// The control's state that the commands depend on.
struct RichEditState {
    bool read_only = false;
    bool rich_formatting = false;
    bool formatted = false;
    bool word_wrap = true;
};

struct RichEditCommandState {
    bool enabled = true;
    bool checked = false;
};

// Cut, paste and the timestamp need a writable control; the formatting
// commands and indenting need a writable control that allows formatting
// (clear formatting then acts only on a formatted text); copy and the wrap
// switch are always available, the switch checked while wrapping.
RichEditCommandState GetRichEditCommandState(int id, const RichEditState& state);

// The colour a text-colour or marker command applies.
std::optional<QColor> RichEditCommandColor(int id);
