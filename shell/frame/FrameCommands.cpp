#include "shell/frame/FrameCommands.h"

#include "document/VornDoc.h"
#include "foundation/settings/Profile.h"
#include "model/Task.h"
#include "panes/TaskColorEdit.h"

#include <algorithm>
#include <string_view>

namespace frame {

const std::array<PaneInfo, kPaneCount>& Panes()
{
    static const std::array<PaneInfo, kPaneCount> panes = {{
        {FramePane::ToDo, 59402, L"ToDo", 300, 100, kIdPaneToDo},
        {FramePane::Property, 59403, L"Property", 300, 320, kIdPaneProperty},
        {FramePane::Network, 59406, L"Network", 300, 100, kIdPaneNetwork},
        {FramePane::Property2, 59404, L"Property2", 300, 320, kIdPaneProperty2},
        {FramePane::Shortcut, 59405, L"Shortcut", 300, 100, kIdPaneShortcut},
    }};
    return panes;
}

const std::vector<CommandInfo>& Commands()
{
    static const std::vector<CommandInfo> commands = {
        // file
        {kIdFileNew, L"新規作成(&N)", "Ctrl+N", false},
        {kIdFileOpen, L"開く(&O)...", "", false},
        {kIdFileClose, L"閉じる(&C)", "Ctrl+W", false},
        {kIdFileSave, L"上書き保存(&S)", "Ctrl+S", false},
        {kIdFileSaveAs, L"名前を付けて保存(&A)...", "", false},
        {32889, L"エクセル形式 書き出し(&E)...", "", false},
        {32985, L"テキスト形式(CSV) 書き出し(&T)...", "", false},
        {kIdCsvImport, L"テキスト形式(CSV) 読み込み(&I)...", "", false},
        {kIdClearRecentFiles, L"最近使ったファイル一覧をクリア(&L)", "", false},
        {kIdAutoSave, L"自動保存(&U)", "", true},
        {kIdNetSync, L"インターネット同期(&Y)", "", true},
        {kIdAppExit, L"終了(&X)", "", false},
        // edit
        {kIdEditFind, L"検索(&L)", "", false},
        {kIdFindNext, L"次を検索(&I)", "F3", false},
        {kIdBegin, L"開始", "", true},
        {kIdEnd, L"終了日", "", true},
        {kIdComplete, L"終了", "", true},
        {kIdStop, L"中止", "", true},
        {kIdTaskColor, L"色の変更(&T)", "Ctrl+Shift+C", true},
        {kIdFormattedComment, L"書式付きコメント", "", true},
        {32912, L"確認マークをクリア(&K)...", "", false},
        {33047, L"実績をクリア(&A)", "", false},
        {33048, L"中止日をクリア(&H)", "", false},
        {32910, L"移動(&M)...", "", false},
        // view
        {kIdMenuBar, L"メニュー バー(&M)", "", true},
        {kIdPaneToDo, L"ToDoリスト(&T)", "", true},
        {kIdPaneProperty, L"プロパティ(&P)", "", true},
        {kIdPaneProperty2, L"プロパティ２(テスト中)", "", true},
        {kIdPaneNetwork, L"ネットワーク(&N)", "", true},
        {kIdPaneShortcut, L"ショートカット(&O)", "", true},
        {kIdSplitView, L"ビュー分割(&V)", "", true},
        {kIdLayout1, L"レイアウト 設定&1", "Ctrl+Shift+1", true},
        {kIdLayout1 + 1, L"レイアウト 設定&2", "Ctrl+Shift+2", true},
        {kIdLayout1 + 2, L"レイアウト 設定&3", "Ctrl+Shift+3", true},
        {kIdLayoutReset, L"レイアウトのリセット", "", false},
        {32968, L"ビューへ移動", "Alt+V", false},
        {32969, L"プロパティへ移動", "Alt+P", false},
        {32971, L"ToDoリストへ移動", "Alt+T", false},
        {33068, L"ショートカットへ移動", "Alt+S", false},
        {33071, L"ネットワークへ移動", "Alt+N", false},
        {32976, L"検索ボックスへ移動", "Alt+F", false},
        {32947, L"ペインの切り替え", "Shift+Tab", false},
        // the tool bar's find box
        {kIdFindBox, L"検索ボックス", "", false},
        // tools
        {32791, L"休日設定(&H)...", "", false},
        {33086, L"フィルタ(&F)...", "", false},
        {32891, L"オプション(&O)...", "", false},
        {33127, L"添付ファイルの再アップロード(&U)", "", false},
        {33125, L"添付ファイルの再ダウンロード(&D)", "", false},
        {kIdOptimize, L"最適化(&P)...", "", false},
        {33138, L"設定フォルダ(&C)...", "", false},
        {33149, L"クラッシュログ(&R)...", "", false},
        {33093, L"ソフトウェアの更新を確認(&S)...", "", false},
        // help
        {kIdHelpIndex, L"ヘルプ(&H)", "F1", false},
        {kIdHelp, L"ヘルプ", "Ctrl+F1", false},
        {kIdHelpShortcuts, L"キーボードショートカット(&K)", "", false},
        {32861, L"Vorn. ホームページ(&W)", "", false},
        {32942, L"お問い合わせ(&Q)", "", false},
        {33054, L"使用許諾条件(&E)...", "", false},
        {kIdAppAbout, L"バージョン情報(&A)...", "", false},
    };
    return commands;
}

const CommandInfo* FindCommand(int id)
{
    for (const CommandInfo& c : Commands())
        if (c.id == id)
            return &c;
    return nullptr;
}

const std::vector<MenuInfo>& MainMenu()
{
    // The views' commands (ViewCommands) stand in the menus beside the
    // frame's own: editing, new tasks, moving and sorting in the edit menu,
    // the scales, pens and the chart's period in the view menu. A title
    // underlines only a letter whose Alt chord opens it: Alt+F, Alt+V and
    // Alt+T are the frame's accelerators (the find box, the view, the To-Do
    // pane), so the file, view and tool menus carry no letter; F10 or a lone
    // Alt reaches every menu.
    static const std::vector<MenuInfo> menus = {
        {L"ファイル",
         {kIdFileNew, kIdFileOpen, kIdFileClose, kIdSeparator, kIdFileSave, kIdFileSaveAs, kIdSeparator, 32889, 32985,
          kIdCsvImport, kIdSeparator, kIdFilePrint, 57609, 32909, kIdSeparator, kIdAutoSave, kIdNetSync, kIdSeparator,
          kIdClearRecentFiles, kIdSeparator, kIdAppExit}},
        {L"編集(&E)",
         {kIdUndo, kIdRedo, kIdSeparator, 57635, 57634, 57637, 33032, kIdSeparator, 32773, 32817, 32862, kIdSeparator,
          32938, 32939, 32940, 32941, kIdSortMenu, kIdSeparator, 32905, 32906, kIdSeparator, kIdEditFind, kIdFindNext,
          kIdSeparator, kIdBegin, kIdEnd, kIdComplete, kIdStop, kIdSeparator, kIdTaskColor, kIdFormattedComment,
          kIdSeparator, 32912, 33047, 33048, 32910, kIdSeparator, 32779}},
        {L"表示",
         {kIdMenuBar, kIdSeparator, kIdPaneToDo, kIdPaneProperty, kIdPaneProperty2, kIdPaneNetwork, kIdPaneShortcut,
          kIdSeparator, kIdSplitView, kIdSeparator, 32793, 32794, 32795, 32988, kIdSeparator, 32897, 32898, 32899,
          32900, 32901, kIdSeparator, 32818, 32805, 32792, kIdSeparator, kIdLayout1, kIdLayout1 + 1, kIdLayout1 + 2,
          kIdLayoutReset, kIdSeparator, 32968, 32969, 32971, 33068, 33071, 32976, 32947}},
        {L"ツール",
         {32791, 33086, kIdSeparator, 33127, 33125, kIdOptimize, kIdSeparator, 33138, 33149, kIdSeparator, 33093,
          kIdSeparator, 32891}},
        {L"ヘルプ(&H)", {kIdHelpIndex, 32943, kIdSeparator, 32861, 32942, 33054, kIdSeparator, kIdAppAbout}},
    };
    return menus;
}

bool OnlyShapesTheWindow(int id)
{
    for (const PaneInfo& pane : Panes())
        if (id == pane.toggle)
            return true;
    switch (id) {
    case kIdAppAbout:
    case kIdHelp:
    case kIdHelpIndex:
    case kIdHelpShortcuts:
    case kIdMenuBar:
    case kIdSplitView:
    case kIdLayout1:
    case kIdLayout1 + 1:
    case kIdLayout1 + 2:
    case kIdLayoutReset: return true;
    default: return false;
    }
}

bool ChangesNoTask(int id)
{
    if (OnlyShapesTheWindow(id))
        return true;
    switch (id) {
    // the file menu's switches and list, and the tools that show a folder,
    // a log or the program's updates
    case kIdAutoSave:
    case kIdClearRecentFiles:
    case 33138:
    case 33149:
    case 33093: return true;
    default: break;
    }
    // The scales, the chart's pens and period, the holidays' fill, the
    // moves of the focus between the panes, and the help menu.
    const std::vector<MenuInfo>& menus = MainMenu();
    for (const MenuInfo& menu : menus) {
        const std::wstring_view title = menu.title;
        if ((title == L"表示" || title == L"ヘルプ(&H)") &&
            std::find(menu.items.begin(), menu.items.end(), id) != menu.items.end())
            return true;
    }
    return false;
}

const MenuInfo& SortMenu()
{
    static const MenuInfo menu = {L"並べ替え(&B)",
                                  {32869, 32871, 33130, 32964, 33177, 33178, 33179, 33180, 33181, 33182, 33183,
                                   33184, 33185, 33186, 33187, 33188, 33189, 33190, 33191, 33192, 33193, 33194,
                                   33195, 33196, 33197, kIdSeparator, 33128}};
    return menu;
}

const std::vector<int>& ToolBarButtons()
{
    static const std::vector<int> buttons = {
        kIdFileNew, kIdFileOpen, kIdFileSave, kIdSeparator, 32773, 32817, kIdBegin, kIdComplete, kIdStop, kIdUndo,
        kIdRedo, kIdSeparator, 32818, 32805, 32792, kIdSeparator, 32793, 32794, 32795, kIdSeparator, 32897, 32898,
        32899, 32900, 32901, kIdSeparator, kIdFindBox, kIdEditFind, kIdSeparator, kIdLayout1, kIdLayout1 + 1,
        kIdLayout1 + 2, kIdSeparator, kIdNetSync, kIdHelpIndex};
    return buttons;
}

const std::vector<AcceleratorInfo>& Accelerators()
{
    static const std::vector<AcceleratorInfo> table = {
        {"Alt+F", 32976},        {"Alt+N", 33071},        {"Alt+P", 32969},        {"Alt+S", 33068},
        {"Alt+T", 32971},        {"Alt+V", 32968},        {"Shift+Tab", 32947},    {"F3", kIdFindNext},
        {"Ctrl+Y", kIdRedo},     {"Ctrl+Shift+C", kIdTaskColor},                   {"Ctrl+Z", kIdUndo},
        {"Ctrl+W", kIdFileClose}, {"Ctrl+N", kIdFileNew}, {"Ctrl+S", kIdFileSave}, {"Ctrl+F1", kIdHelp},
        {"F5", 32897},           {"F6", 32898},           {"F7", 32899},           {"F8", 32900},
        {"F9", 32901},           {"F4", 32988},           {"Ctrl+Shift+1", kIdLayout1},
        {"Ctrl+Shift+2", kIdLayout1 + 1},                 {"Ctrl+Shift+3", kIdLayout1 + 2},
    };
    return table;
}

namespace {

bool Setting(const FrameUpdateContext& c, const settings::FlagKey& key)
{
    return c.profile != nullptr && c.profile->Get(key);
}

CTask* FirstSelected(const FrameUpdateContext& c) { return c.doc ? c.doc->GetSelectedTask() : nullptr; }

bool IsRecycler(const CTask* task) { return task != nullptr && task->type == L"recycler"; }

// The file commands act on the file the title names (the current file, or
// while nothing is selected the file that was current last), as Save does.
bool HasRealTitleFile(const FrameUpdateContext& c)
{
    return c.doc != nullptr && c.title_file != nullptr && !IsRecycler(c.title_file);
}

bool IsTitleFileReadOnly(const FrameUpdateContext& c)
{
    return c.title_file == c.doc->current_file ? c.doc->current_file_read_only : c.doc->IsTaskReadOnly(c.title_file);
}

// What a file command acts on: the first selected task, or while nothing is
// selected the file the title names unless that is the recycle bin
// (CVornDoc::FileCommandTask).
CTask* CommandTask(const FrameUpdateContext& c)
{
    CTask* first = FirstSelected(c);
    return first != nullptr || !HasRealTitleFile(c) ? first : c.title_file;
}

bool SelectedWritableFolder(const FrameUpdateContext& c)
{
    CTask* task = FirstSelected(c);
    return task != nullptr && task->folder && !c.doc->IsInRecycler(task) && !c.doc->current_file_read_only;
}

CommandState StateButton(int id, const FrameUpdateContext& c)
{
    CTask* first = FirstSelected(c);
    if (first == nullptr || first->folder || c.doc->IsInRecycler(first) || c.doc->current_file_read_only)
        return {false, false};
    for (CTask* task : c.doc->selection)
        if (!c.doc->CanSetActualDates(task))
            return {false, false};
    switch (id) {
    case kIdBegin: return {true, IsDateSet(first->begin_act)};
    case kIdEnd:
    case kIdComplete: return {true, IsDateSet(first->end_act)};
    default: return {true, IsDateSet(first->stop)};
    }
}

} // namespace

CommandState FrameCommandState(int id, const FrameUpdateContext& c)
{
    if (!c.ready)
        return {false, false};
    for (const PaneInfo& pane : Panes())
        if (id == pane.toggle)
            return {true, c.pane_visible[static_cast<size_t>(pane.pane)]};
    switch (id) {
    case kIdFileClose: return {HasRealTitleFile(c), false};
    case kIdAutoSave: return {true, Setting(c, keys::FileAutoSave)};
    case kIdRestorePos: return {true, Setting(c, keys::FrameRestorePos)};
    case kIdSplitView: return {true, c.split_open};
    case 32889:
    case 32985:
    case kIdFileSaveAs: return {HasRealTitleFile(c), false};
    case kIdFileSave: return {HasRealTitleFile(c) && !IsTitleFileReadOnly(c), false};
    // Find next repeats the frame's last request: it needs a text.
    case kIdFindNext: return {c.find_text, false};
    // 移動 moves nothing in a folder restricted to others: greyed. The
    // clearings still reach the free tasks below one, and say how many
    // they left.
    case 32910: return {SelectedWritableFolder(c) && !c.doc->IsTaskRestricted(FirstSelected(c)), false};
    case 32912:
    case 33047:
    case 33048: return {SelectedWritableFolder(c), false};
    case kIdMenuBar: return {true, c.menu_bar};
    case kIdClearRecentFiles: return {c.recent_clearable, false};
    case kIdNetSync: return {true, Setting(c, keys::SystemInternetAccess)};
    case kIdOptimize: {
        CTask* task = CommandTask(c);
        return {task != nullptr && c.doc->selection.size() <= 1 && !c.doc->IsTaskReadOnly(task) &&
                    !c.doc->IsInRecycler(task),
                false};
    }
    case kIdLayout1:
    case kIdLayout1 + 1:
    case kIdLayout1 + 2: return {true, c.layout == id - kIdLayout1};
    case kIdCsvImport: {
        CTask* task = CommandTask(c);
        if (task == nullptr)
            return {false, false};
        CTask* folder = task->folder ? task : task->parent;
        return {folder != nullptr && !c.doc->IsTaskReadOnly(folder), false};
    }
    case kIdBegin:
    case kIdEnd:
    case kIdComplete:
    case kIdStop: return StateButton(id, c);
    case kIdTaskColor: {
        CTask* task = FirstSelected(c);
        const bool single = task != nullptr && c.doc->selection.size() == 1 && !c.doc->IsFileNode(task);
        const bool one = single && !c.doc->IsTaskReadOnly(task);
        // Checked for an own icon too, unlike the misc page's colour box;
        // never checked where it is disabled (a file's own colour is not
        // this command's to show). Enabled for a task an owner restriction
        // keeps, so that Ctrl+Shift+C says why its colour stays.
        return {one || (single && c.doc->IsTaskRestricted(task)), one && SelectedTaskHasOwnColor(*c.doc)};
    }
    case kIdFormattedComment: {
        CTask* task = FirstSelected(c);
        if (task == nullptr)
            return {true, false};
        return {!c.doc->IsTaskReadOnly(task), task->has_comment_rtf};
    }
    case 33125:
    case 33127: {
        CTask* task = CommandTask(c);
        return {task != nullptr && !c.doc->IsInRecycler(task) && !IsTitleFileReadOnly(c), false};
    }
    default: return {true, false};
    }
}

} // namespace frame
