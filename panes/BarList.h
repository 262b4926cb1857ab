// The To-Do pane: a tab strip ("すべて", "選択ファイル" with the current
// file's name, one tab per saved filter) above the To-Do list. It lists the
// unfinished tasks due for attention, grouped under headers by due state,
// keeps its selected row in step with the document's selection, owns the
// settings of section [ToDo] and handles the pane's commands (priority and
// check-mark switches, look-ahead, check lifetime, grouping, copy, back).
// Driven by the program's messages (OnAppMessage), its controls and its
// commands; the frame reaches it as the To-Do pane's shown dialog. The
// listing logic lives in ToDoListBuild. UI thread only.
#pragma once

#include "panes/PaneHost.h"
#include "panes/ToDoListBuild.h"
#include "shell/AppWindow.h"

#include <QWidget>

#include <array>
#include <memory>
#include <string>
#include <vector>

class CBarListCtrl;
class CTask;
class CVornDoc;
class QTabBar;

class CBarList : public QWidget, public frame::AppWindow {
public:
    // UM_SELECT_FILE_TAB's origin flag of the To-Do pane.
    static constexpr uint32_t kToDoOrigin = 0x10000;
    // The options page opened by "詳細設定".
    static constexpr int kOptionPageToDo = 5101;
    // A check toggle waits this long before hidden checked tasks leave.
    static constexpr uint64_t kDeferredRebuildMs = 900;
    static constexpr int kBackHistorySize = 64;

    // Command ids of the pane's menu.
    enum Command : int {
        kCmdShowS = 32837,
        kCmdShowA = 32838,
        kCmdShowB = 32839,
        kCmdShowC = 32840,
        kCmdShowD = 32937,
        kCmdShowChecked = 32836,
        kCmdThresholdFirst = 32914,
        kCmdThresholdLast = 32922,
        kCmdLifetimeNextStart = 32841,
        kCmdLifetimeHour = 32842,
        kCmdLifetimeDay = 32843,
        kCmdLifetimeForever = 32844,
        kCmdClearChecks = 32845,
        kCmdUseChecks = 32858,
        kCmdGroupView = 33083,
        kCmdOptions = 33116,
        kCmdCopy = 33134,
        kCmdBack = 33160,
        kCmdBegin = 33094,
        kCmdComplete = 33097,
        kCmdStop = 33096,
    };

    // Loads the settings; `doc` may be null and must outlive the pane.
    explicit CBarList(CVornDoc* doc, QWidget* parent = nullptr);
    // Saves the settings.
    ~CBarList() override;

    // The frame's side (filters, commands, menus); the pane owns it.
    void SetHost(std::unique_ptr<PaneHost> host);
    PaneHost& Host() { return *host_; }

    intptr_t OnAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

    void OnDocChange(const DocChange& change) override;

    // ---- commands --------------------------------------------------------------------------
    // Runs a command of the pane's table; false for any other id.
    bool OnToDoCommand(int id);
    struct CommandState {
        bool enabled = true;
        bool checked = false;
    };
    // Enabled and checked (radio) state of a pane command.
    CommandState OnUpdateToDoCommand(int id) const;
    // The context menu at a point in pane coordinates (nothing outside the
    // pane); the chosen command runs here, else in the main window.
    void ShowContextMenu(const QPoint& panePos);

    // ---- what the main frame uses around its task commands -------------------------------
    CTask* TaskAbove() const { return task_above_; }
    CTask* TaskBelow() const { return task_below_; }
    void SetTaskToReselect(CTask* task) { task_to_reselect_ = task; }
    // While the focus is in the pane and the selected task has ended (or
    // nothing is selected): selects the task to re-select when it still
    // exists; true then.
    bool SelectFocusedTask();

    // ---- the list ------------------------------------------------------------------------
    // The tasks of the current tab, before the switches (the file tab notes
    // the file it collected).
    std::vector<ToDoItem> CollectItems();
    // Removes the items the priority switches and the check marks hide.
    void FilterItems(std::vector<ToDoItem>& items) const;
    void Rebuild();
    // The rows after a change of the named tasks (their data, or their place
    // in the tree with every task whose children changed named too): only
    // those tasks, their subtrees and their ancestors are taken again. Gives
    // the rows a Rebuild gives; falls back to it when the collected tasks do
    // not stand for the document (another tab, file, filter or day, a wait
    // relationship on the way).
    void UpdateTasks(const std::vector<CTask*>& tasks);
    // How many rebuilds took every task, and how many times the rows were
    // arranged again from the tasks taken (for tests).
    int FullCollectCount() const { return full_collects_; }
    int ArrangeCount() const { return arranges_; }
    // The day the rows are grouped by: the current file's today.
    DateValue ToDoToday() const;
    void SyncSelection();
    void ApplyTab();
    void BuildTabs();
    void UpdateFileTabCaption();
    void LoadSettings();
    void SaveSettings();
    void GoBack();
    // Clears the check marks of the current tab's tasks that may be edited;
    // one undo step. True when any changed.
    bool ClearAllChecks();
    bool IsCheckValid(const CTask* task) const;
    // A row of the list became selected by the user.
    void OnListItemChanged(int row);
    // The list toggled a check mark.
    void OnListActivity();

    CBarListCtrl* List() const { return list_; }
    QTabBar* Tabs() const { return tabs_; }
    int CurrentTab() const;
    const ToDoSettings& Settings() const { return settings_; }
    const std::vector<ToDoRow>& Rows() const { return rows_; }
    const std::vector<int>& RowMap() const { return row_map_; }
    // A header row's task count or a task row's group; 0 outside the list.
    int RowByte(int row) const;
    const std::wstring& CopyText() const { return copy_text_; }
    const DateValue& RebuildTime() const { return rebuild_time_; }
    uint64_t PendingRebuildTime() const { return pending_rebuild_; }
    // The back history, oldest first.
    std::vector<int> BackHistory() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // While the pane is not shown a change only marks the rows stale; they
    // are built when the pane is shown. True when the rows were built.
    bool RebuildWhenShown();
    void OnModifiedTask(const std::vector<CTask*>* tasks);
    // The rows of the collected items under the switches and the groups.
    void ShowItems();
    bool CanUpdateByTasks(const std::vector<CTask*>& tasks) const;
    void OnSelchangeTask();
    void OnTabChanged(int index);
    void SelectTab(int index);
    void ApplyGroupLayout();
    void Layout();
    // Rows of the task selected and focused; the last such row, -1 for none.
    int SelectRowOfTask(CTask* task);
    int RowOfTask(const CTask* task) const;
    void PushHistory(int entry);
    void Toggle(bool& flag);

    CVornDoc* doc_;
    std::unique_ptr<PaneHost> host_;
    CBarListCtrl* list_ = nullptr;
    QTabBar* tabs_ = nullptr;
    ToDoSettings settings_;
    uint64_t pending_rebuild_ = 0;
    DateValue rebuild_time_;
    bool last_group_view_ = true;
    std::vector<ToDoRow> rows_;
    std::vector<int> row_bytes_;
    CTask* collected_file_ = nullptr;
    std::wstring file_tab_caption_;
    CTask* task_above_ = nullptr;
    CTask* task_below_ = nullptr;
    CTask* task_to_reselect_ = nullptr;
    std::array<int, kBackHistorySize> history_{};
    int history_head_ = 0;
    int history_count_ = 0;
    std::vector<int> row_map_;
    std::wstring copy_text_;
    bool changing_tab_ = false;
    bool stale_ = false;
    // The tab's tasks as last collected (before the switches), in tree
    // order, and what they were collected under.
    std::vector<ToDoItem> items_;
    // The items left after the switches, kept between rebuilds so a large
    // list reuses its storage.
    std::vector<ToDoItem> shown_items_;
    bool items_valid_ = false;
    int items_tab_ = -1;
    const CTaskFilterSet* items_filters_ = nullptr;
    std::vector<ToDoFileDay> file_days_;
    int full_collects_ = 0;
    int arranges_ = 0;
    // The day the rows shown were grouped by (invalid before the first).
    DateValue shown_today_;
};
