// The main frame's commands: their ids, menu texts and shortcuts, the menus
// and the tool bar built from them, and the update rule that gives each
// command its enabled and checked state. Widget-free: the frame turns every
// entry into one QAction and refreshes it from FrameCommandState at idle.
#pragma once

#include <array>
#include <string>
#include <vector>

class CProfile;
class CTask;
class CVornDoc;

namespace frame {

// Command ids the frame handles itself or shows in its bars.
inline constexpr int kIdFileNew = 57600;
inline constexpr int kIdFileOpen = 57601;
inline constexpr int kIdFileSave = 57603;
inline constexpr int kIdFileSaveAs = 57604;
inline constexpr int kIdFilePrint = 57607;
inline constexpr int kIdEditFind = 57636;
inline constexpr int kIdUndo = 57643;
inline constexpr int kIdRedo = 57644;
inline constexpr int kIdAppExit = 57665;
inline constexpr int kIdAppAbout = 57664;
inline constexpr int kIdHelp = 57670;
inline constexpr int kIdHelpIndex = 57669;
inline constexpr int kIdHelpShortcuts = 32943;
inline constexpr int kIdFindBox = 33028;
inline constexpr int kIdFindNext = 32893;
inline constexpr int kIdFileClose = 32809;
inline constexpr int kIdClearRecentFiles = 32814;
inline constexpr int kIdPaneToDo = 32774;
inline constexpr int kIdPaneProperty = 32775;
inline constexpr int kIdPaneProperty2 = 32776;
inline constexpr int kIdPaneNetwork = 33042;
inline constexpr int kIdPaneShortcut = 33044;
inline constexpr int kIdSplitView = 32887;
inline constexpr int kIdMenuBar = 32979;
inline constexpr int kIdLayout1 = 33056;
inline constexpr int kIdLayoutReset = 33060;
inline constexpr int kIdNetSync = 33027;
inline constexpr int kIdAutoSave = 32859;
inline constexpr int kIdRestorePos = 32867;
inline constexpr int kIdBegin = 33094;
inline constexpr int kIdEnd = 33095;
inline constexpr int kIdStop = 33096;
inline constexpr int kIdComplete = 33097;
inline constexpr int kIdTaskColor = 33098;
inline constexpr int kIdFormattedComment = 33115;
inline constexpr int kIdOptimize = 33052;
inline constexpr int kIdCsvImport = 33076;
inline constexpr int kIdSeparator = 0;
// In a menu's items: the sort menu (SortMenu) as a submenu.
inline constexpr int kIdSortMenu = -1;

// The five panes in the frame's routing order (To-Do, Property, Network,
// Property2, Shortcut) with their dock ids and captions.
enum class FramePane { ToDo, Property, Network, Property2, Shortcut };
inline constexpr int kPaneCount = 5;
struct PaneInfo {
    FramePane pane;
    int id;
    const wchar_t* caption;
    int width;  // default size
    int height;
    int toggle; // the command that shows or hides it
};
const std::array<PaneInfo, kPaneCount>& Panes();

struct CommandInfo {
    int id;
    const wchar_t* text;     // menu text with "&" mnemonics; "\t" and the keys follow
    const char* shortcut;    // QKeySequence text of the accelerator, or empty
    bool checkable;
};
// Every command the frame's menus, tool bar and accelerators reach, once.
const std::vector<CommandInfo>& Commands();
const CommandInfo* FindCommand(int id);

struct MenuInfo {
    const wchar_t* title;
    std::vector<int> items; // kIdSeparator separates
};
// The menu bar, left to right (the commands the frame removes at creation
// are not in it).
const std::vector<MenuInfo>& MainMenu();
// Whether the command only shapes the window: a pane shown or hidden, a
// layout, the menu bar, the split view, the help and the program's version.
bool OnlyShapesTheWindow(int id);
// Whether the command neither changes a task nor shows another: what the
// window shows (the view and help menus' commands, the panes, the layouts),
// the auto-save switch, the list of recent files, the settings folder, the
// crash log, the check for updates.
bool ChangesNoTask(int id);
// The sort submenu of the edit menu (the views' sort commands).
const MenuInfo& SortMenu();
// The tool bar's 35 buttons, kIdSeparator for separators; kIdFindBox is the
// find box.
const std::vector<int>& ToolBarButtons();

// The frame's accelerator table: keys (QKeySequence text of one key
// combination) and the command they run. The frame translates these keys
// before any window sees them, so that no menu mnemonic or widget takes
// them instead.
struct AcceleratorInfo {
    const char* keys;
    int command;
};
const std::vector<AcceleratorInfo>& Accelerators();

// What the update handler reads.
struct FrameUpdateContext {
    bool ready = false;
    std::array<bool, kPaneCount> pane_visible{};
    int layout = 0;
    bool menu_bar = true;
    bool split_open = false;
    bool find_text = false;             // the last find request has a text
    bool recent_clearable = false;      // the recent-file list has a first entry
    const CProfile* profile = nullptr; // the settings; defaults without
    CVornDoc* doc = nullptr;           // null: no document
    // The file the title names (TitleFileOf): the current file, or while
    // nothing is selected the file that was current last; the file
    // commands act on it.
    CTask* title_file = nullptr;
};

struct CommandState {
    bool enabled = true;
    bool checked = false;
    bool operator==(const CommandState&) const = default;
};

// The update rule of the frame's command `id`: everything disabled until
// the frame is ready; the rules of the frame's own commands; every other id
// enabled.
CommandState FrameCommandState(int id, const FrameUpdateContext& context);

} // namespace frame
