/*
 * Holds the table of view commands and the rules that need no widget: where a move command leads,
 * which tasks must stay put, which plain keys the list takes and how keys are written in menus.
 * MenuKeyText looks at the list's own keys first and then goes through FindViewCommand and
 * DisplayKeys to the table. The move helpers only answer questions about the task tree and do not
 * change it. The debug flag is the one piece of state here that changes.
 */
#include "view/ViewCommands.h"

#include "document/VornDoc.h"
#include "model/Task.h"
#include "view/ChartMetrics.h"

#include <Qt>

namespace viewcmd {

// The table is built on the first call and stays constant, so references and pointers into it
// remain valid while the program runs. Each id must stand here once: FindViewCommand would return
// the first of two equal ids, while the action map would keep the last. A command without an
// accelerator needs an empty string, not null, because the first character is read unchecked.
const std::vector<ViewCommandInfo>& ViewCommands()
{
    // Accelerators of a single letter or Enter stay with the task list's own
    // key handling, so that typing in an editor never reaches them.
    static const std::vector<ViewCommandInfo> commands = {
        // scale, display and mode
        {kFillHoliday, L"休日チャートを表示(&H)", "", true},
        {kScaleShort, L"短期(&S)", "", true},
        {kScaleMedium, L"中期(&D)", "", true},
        {kScaleLong, L"長期(&L)", "", true},
        {kScaleCycle, L"モード切替(&C)", "F4", false},
        {kAutoSeek, L"表示期間を自動調節(&A)", "", true},
        {kResetChartDate, L"表示期間リセット(&R)", "Ctrl+H", false},
        {kDebugDisplay, L"デバッグモード", "", true},
        {kRestoreFiles, L"前回終了時に開いていたファイルを自動的に開く", "", true},
        {32897, L"スクロール", "F5", true},
        {32898, L"予定", "F6", true},
        {32899, L"実績", "F7", true},
        {32900, L"中止", "F8", true},
        {32901, L"消しゴム", "F9", true},
        {kOpenTree, L"フォルダをすべて開く(&O)", "Ctrl+Shift+Right", false},
        {kCloseTree, L"フォルダをすべて閉じる(&S)", "Ctrl+Shift+Left", false},
        {kNextFile, L"ID_VIEW_NEXTFILE", "Ctrl+Tab", false},
        {kMaskTestData, L"動作検証用データ変換(&X)...", "", false},
        {kPrintSettings, L"印刷設定(&R)...", "", false},
        {kPrint, L"印刷(&P)...", "Ctrl+P", false},
        {kPrintPreview, L"印刷プレビュー(&V)", "", false},
        // tasks
        {kNewTask, L"新規タスク(&N)", "Ctrl+T", false},
        {kNewFolder, L"新規フォルダ(&F)", "Ctrl+F", false},
        {kRename, L"名前の変更(&R)", "", false},
        {kMoveUp, L"上に移動(&U)", "", false},
        {kMoveDown, L"下に移動(&W)", "", false},
        {kLevelUp, L"上位階層に移動(&P)", "", false},
        {kLevelDown, L"下位階層に移動(&E)", "", false},
        {kReverse, L"順序反転", "", false},
        {kSortName, L"名前順に並べ替え(&M)", "", false},
        {kSortDate, L"日付順に並べ替え(&G)", "", false},
        {kSortPriority, L"優先度", "", false},
        {kSortReverse, L"逆順", "", false},
        {33177, L"状態", "", false},
        {33178, L"ユーザ定義列1", "", false},
        {33179, L"ユーザ定義列2", "", false},
        {33180, L"ユーザ定義列3", "", false},
        {33181, L"ユーザ定義列4", "", false},
        {33182, L"ユーザ定義列5", "", false},
        {33183, L"ユーザ定義列6", "", false},
        {33184, L"ユーザ定義列7", "", false},
        {33185, L"ユーザ定義列8", "", false},
        {33186, L"ユーザ定義列9", "", false},
        {33187, L"ユーザ定義列10", "", false},
        {33188, L"ユーザ定義列11", "", false},
        {33189, L"ユーザ定義列12", "", false},
        {33190, L"ユーザ定義列13", "", false},
        {33191, L"ユーザ定義列14", "", false},
        {33192, L"ユーザ定義列15", "", false},
        {33193, L"ユーザ定義列16", "", false},
        {33194, L"ユーザ定義列17", "", false},
        {33195, L"ユーザ定義列18", "", false},
        {33196, L"ユーザ定義列19", "", false},
        {33197, L"ユーザ定義列20", "", false},
        {32994, L"ID_TASK_PRIORITY_0", "Ctrl+1", false},
        {32995, L"ID_TASK_PRIORITY_1", "Ctrl+2", false},
        {32996, L"ID_TASK_PRIORITY_2", "Ctrl+3", false},
        {32997, L"ID_TASK_PRIORITY_3", "Ctrl+4", false},
        {32998, L"ID_TASK_PRIORITY_4", "Ctrl+5", false},
        {kStampActual, L"ID_TASK_RETURN", "", false},
        {kBeginActual, L"ID_TASK_BEGIN", "", false},
        {kEndActual, L"ID_TASK_END", "", false},
        {kStopToday, L"ID_TASK_STOP", "", false},
        {kPlanToday, L"ID_TASK_PLAN", "", false},
        {kShiftLeft, L"ID_TASK_MOVE_LEFT", "Alt+Left", false},
        {kShiftRight, L"ID_TASK_MOVE_RIGHT", "Alt+Right", false},
        // editing
        {kCopy, L"コピー(&C)", "Ctrl+C", false},
        {kCut, L"切り取り(&X)", "Ctrl+X; Shift+Del", false},
        {kPaste, L"貼り付け(&V)", "Ctrl+V", false},
        {kDelete, L"削除(&D)", "Ctrl+D", false},
        {kDeleteMenu, L"削除(&D)", "", false},
        {kUndo, L"元に戻す(&Z)", "Ctrl+Z", false},
        {kRedo, L"やり直し(&Y)", "Ctrl+Y", false},
        {kEmptyRecycler, L"ごみ箱を空にする(&J)", "", false},
    };
    return commands;
}

const ViewCommandInfo* FindViewCommand(int id)
{
    for (const ViewCommandInfo& c : ViewCommands())
        if (c.id == id)
            return &c;
    return nullptr;
}

CTask* MoveCommandTarget(int id, CTask* task, int& offset)
{
    offset = 0;
    // A task without a parent has no siblings to move among and no level to rise to.
    if (task == nullptr || task->parent == nullptr)
        return nullptr;
    switch (id) {
    case kMoveUp: {
        // The offset is set before the target is known, so it can be -1 beside a null result; the
        // target has to be tested first.
        offset = -1;
        CTask* previous = task->GetPrevious();
        // Getting the parent back means that the task is the first child, with no sibling above it
        // to move past.
        return previous == task->parent ? nullptr : previous;
    }
    case kMoveDown: offset = 1; return task->GetNextSibling();
    case kLevelUp: offset = -1; return task->parent;
    case kLevelDown:
        // Looks only downwards and skips plain tasks: with the siblings folder A, task T, task B,
        // folder C, the target for T is C. A folder above the task is not considered.
        for (CTask* next = task->GetNextSibling(); next; next = next->GetNextSibling())
            if (next->folder)
                return next;
        return nullptr;
    default: return nullptr;
    }
}

bool KeptInPlace(CVornDoc& doc, const CTask* task)
{
    if (task == nullptr)
        return false;
    if (doc.IsInRecycler(task))
        return true;
    // The file's flag is consulted only for tasks below a file node; the && stops before
    // GetFileInfo for the node's own row.
    return !doc.IsFileNode(task) && !doc.GetFileInfo(task).writable;
}

int ListAcceleratorCommand(int qtKey, bool modifiers)
{
    // The same letters with Ctrl are other commands in the table: D alone sorts by date, while
    // Ctrl+D deletes.
    if (modifiers)
        return 0;
    switch (qtKey) {
    case Qt::Key_N: return kSortName;
    case Qt::Key_D: return kSortDate;
    case Qt::Key_S: return kBeginActual;
    case Qt::Key_E: return kEndActual;
    case Qt::Key_C: return kStopToday;
    case Qt::Key_P: return kPlanToday;
    // Insert is a second key for this command; the menu shows Ctrl+T, which comes from the table.
    case Qt::Key_Insert: return kNewTask;
    default: return 0;
    }
}

std::wstring DisplayKeys(const char* keys)
{
    std::string first = keys != nullptr ? keys : "";
    // Only the first alternative is shown: "Ctrl+X; Shift+Del" is cut to "Ctrl+X".
    if (const size_t end = first.find(';'); end != std::string::npos)
        first.resize(end);
    while (!first.empty() && first.back() == ' ')
        first.pop_back();
    std::wstring shown;
    size_t start = 0;
    while (start < first.size()) {
        // The search starts one character into the part, so a plus sign that is itself the key
        // survives: "Ctrl++" splits into "Ctrl" and "+".
        size_t plus = first.find('+', start + 1);
        if (plus == std::string::npos)
            plus = first.size();
        const std::string part = first.substr(start, plus - start);
        std::wstring word;
        if (part == "Right")
            word = L"→";
        else if (part == "Left")
            word = L"←";
        else if (part == "Up")
            word = L"↑";
        else if (part == "Down")
            word = L"↓";
        else if (part == "Del")
            word = L"Delete";
        else if (part == "Ins")
            word = L"Insert";
        else
            word.assign(part.begin(), part.end());
        if (!shown.empty())
            shown += L'+';
        shown += word;
        // After the last part `plus` equals the size, so `start` passes the end and the loop
        // stops.
        start = plus + 1;
    }
    return shown;
}

std::wstring MenuKeyText(int id)
{
    // Keys the task list takes itself (see ListAcceleratorCommand and the
    // list's key handling).
    switch (id) {
    // These four have an empty shortcut in the table, so without these cases their menus would
    // show no key.
    case kRename: return L"F2";
    case kDeleteMenu: return L"Delete";
    case kSortName: return L"N";
    case kSortDate: return L"D";
    default: break;
    }
    const ViewCommandInfo* info = FindViewCommand(id);
    return info != nullptr ? DisplayKeys(info->shortcut) : std::wstring();
}

namespace {
// One flag for the whole process, kept in memory only and without a lock, so it should be read and
// set on one thread.
bool g_debugDisplay = false;
} // namespace

bool IsDebugDisplayOn() { return g_debugDisplay; }
void SetDebugDisplayOn(bool on) { g_debugDisplay = on; }

int NextScaleWidth(int dayWidth, int shortWidth, int mediumWidth)
{
    // The position in the cycle is derived from the current width alone. With short 20 and medium
    // 10, 20 leads to 10, 10 to the long width and that back to 20; a width of 15 matches neither
    // and also goes to 20.
    if (dayWidth == shortWidth)
        return mediumWidth;
    if (dayWidth == mediumWidth)
        return kLongTermDayWidth;
    return shortWidth;
}

} // namespace viewcmd
