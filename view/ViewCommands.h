// The commands the task views handle: their ids, menu texts, accelerators and
// whether they carry a check or radio mark, and the state an update handler
// gives each. Widget-free: ViewCommandActions turns every entry into one
// QAction; CVornView::Cmd runs them and CVornView::GetCommandState answers
// their state.
#pragma once

#include <string>
#include <vector>

class CTask;
class CVornDoc;

namespace viewcmd {

// Scale, display and mode.
inline constexpr int kFillHoliday = 32792;
inline constexpr int kScaleShort = 32793;
inline constexpr int kScaleMedium = 32794;
inline constexpr int kScaleLong = 32795;
inline constexpr int kScaleCycle = 32988;
inline constexpr int kAutoSeek = 32805;
inline constexpr int kResetChartDate = 32818;
inline constexpr int kDebugDisplay = 32806;
inline constexpr int kRestoreFiles = 32829;
inline constexpr int kPenScrollCmd = 32897;
inline constexpr int kPenEraserCmd = 32901;
inline constexpr int kOpenTree = 32905;
inline constexpr int kCloseTree = 32906;
inline constexpr int kNextFile = 33005;
inline constexpr int kMaskTestData = 32967;
inline constexpr int kPrintSettings = 32909;
// The options dialog's page of the print settings.
inline constexpr int kPrintOptionsPage = 5103;
inline constexpr int kPrint = 57607;
inline constexpr int kPrintPreview = 57609;
// Tasks.
inline constexpr int kNewTask = 32773;
inline constexpr int kNewFolder = 32817;
inline constexpr int kRename = 32862;
inline constexpr int kMoveUp = 32938;
inline constexpr int kMoveDown = 32939;
inline constexpr int kLevelUp = 32940;
inline constexpr int kLevelDown = 32941;
inline constexpr int kReverse = 33128;
inline constexpr int kSortName = 32869;
inline constexpr int kSortDate = 32871;
inline constexpr int kSortPriority = 33130;
inline constexpr int kSortReverse = 32964;
inline constexpr int kSortColumnFirst = 33177; // the status column
inline constexpr int kSortColumnLast = 33197;  // user column 20
inline constexpr int kPriorityFirst = 32994;   // urgent
inline constexpr int kPriorityLast = 32998;    // D
inline constexpr int kStampActual = 33009;
inline constexpr int kBeginActual = 33010;
inline constexpr int kEndActual = 33011;
inline constexpr int kStopToday = 33012;
inline constexpr int kPlanToday = 33168;
inline constexpr int kShiftLeft = 33152;
inline constexpr int kShiftRight = 33154;
// Editing.
inline constexpr int kCopy = 57634;
inline constexpr int kCut = 57635;
inline constexpr int kPaste = 57637;
inline constexpr int kDelete = 32816;
inline constexpr int kDeleteMenu = 33032;
inline constexpr int kUndo = 57643;
inline constexpr int kRedo = 57644;
inline constexpr int kEmptyRecycler = 32779;
// The frame's close-file command (deleting a file node closes it).
inline constexpr int kFrameCloseFile = 32809;

struct ViewCommandInfo {
    int id;
    const wchar_t* text;    // menu text with "&" mnemonics, or the prompt
    const char* shortcut;   // QKeySequence text of the accelerator, or empty
    bool checkable;
};

// Every command the views handle, once.
const std::vector<ViewCommandInfo>& ViewCommands();
const ViewCommandInfo* FindViewCommand(int id);
inline bool IsViewCommand(int id) { return FindViewCommand(id) != nullptr; }

struct ViewCommandState {
    bool enabled = false;
    bool checked = false;
    bool operator==(const ViewCommandState&) const = default;
};

// The target of a move command (kMoveUp, kMoveDown, kLevelUp, kLevelDown) of
// the task as the command hands it to CVornDoc::MoveTask, with the offset:
// the previous sibling (-1), the next sibling (+1), the parent (-1), the
// first folder among the following siblings (0). Null when there is none.
CTask* MoveCommandTarget(int id, CTask* task, int& offset);
// The recycle bin's row, a task in the bin and a task of a file opened
// read-only stay where they are: no move command, key or drag moves them
// (a read-only file's own row still moves among the files).
bool KeptInPlace(CVornDoc& doc, const CTask* task);

// The priority a priority command sets: 2 urgent, 1 A, 0 B, -1 C, -2 D.
inline int PriorityOfCommand(int id) { return 32996 - id; }
// The command of a key the task list takes as an accelerator while it has
// the focus (a single letter or Insert, no modifier): 0 for any other key.
// The letters and Insert never act while another widget, an editor above
// all, has the focus.
int ListAcceleratorCommand(int qtKey, bool modifiers);

// The keys a menu shows beside a command, as the program's menus write
// them (arrows as "←", "↑", "→", "↓"): the first of its accelerators, or
// the task list's own key for the commands the list takes itself (F2,
// Delete, N, D). Empty for a command without keys.
std::wstring MenuKeyText(int id);
// The display form of a QKeySequence text's first key combination
// ("Ctrl+Shift+Right; ..." gives "Ctrl+Shift+→"); empty for an empty text.
std::wstring DisplayKeys(const char* keys);

// The application's debug-display flag (command 32806; the To-Do pane's
// painter reads it). Off at start.
bool IsDebugDisplayOn();
void SetDebugDisplayOn(bool on);

// The scale after F4: short, medium, long (3), short; any other width short.
int NextScaleWidth(int dayWidth, int shortWidth, int mediumWidth);

} // namespace viewcmd
