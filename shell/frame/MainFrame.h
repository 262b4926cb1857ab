// The program's main window: the menu bar, the tool bar with the find box,
// the status bar, the five dockable panes around the two task views, the
// 100 ms tick and the routing of the program's messages. Every command is
// one QAction whose state comes from FrameCommandState, refreshed at idle.
// Each pane is a CDialogPane; the property panes hold a property selector,
// the other panes' and the views' contents are placeholders that receive
// the routed messages until the real ones are installed.
#pragma once

#include "shell/frame/FindHistory.h"
#include "shell/frame/FindRequest.h"
#include "shell/frame/FrameCommands.h"
#include "shell/frame/FrameRouter.h"
#include "shell/frame/LoneAltKey.h"
#include "shell/frame/StatusClock.h"
#include "shell/frame/StatusTextCache.h"

#include "document/ReminderItem.h"
#include "foundation/base/DateValue.h"
#include "model/Task.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CTaskFilterSet;
class RecentFileList;
class CVornDoc;
class FrameViewHost;
class QAction;
class QMimeData;
class ViewCommandActions;
class QComboBox;
class QDockWidget;
class QKeyEvent;
class QMenu;
class QSystemTrayIcon;
class FrameViews;
namespace frame {
class TransferDisplay;
class TransferDisplayHost;
} // namespace frame
class ClockChangeWatch;
class QSplitter;
class QTimer;
class QToolBar;
class VornStatusBar;

namespace frame {

// A placeholder content that takes routed messages and does nothing.
class PlaceholderWindow : public QWidget, public AppWindow {
public:
    explicit PlaceholderWindow(const QString& name, QWidget* parent = nullptr);
    intptr_t OnAppMessage(uint32_t, uintptr_t, intptr_t) override { return 0; }
};

} // namespace frame

class FilePageHost;

class MainFrame : public QMainWindow, public frame::FrameSteps, public frame::AppWindow {
public:
    // `doc` may be null (no document yet); it must outlive the frame.
    explicit MainFrame(CVornDoc* doc, QWidget* parent = nullptr);
    ~MainFrame() override;

    // The creation steps: fonts, style, bars, panes, views, the tick; sets
    // ready and sends UM_FRAME_READY. Installs the frame as the program's
    // main window target.
    void Create();
    bool IsReady() const { return ready_; }

    frame::FrameRouter& Router() { return router_; }
    QAction* Action(int id) const;
    QDockWidget* Pane(frame::FramePane pane) const { return panes_[static_cast<size_t>(pane)]; }
    QSplitter* Splitter() const { return splitter_; }
    QToolBar* ToolBar() const { return tool_bar_; }
    QComboBox* GetFindComboBox() const { return find_box_; }
    VornStatusBar* StatusBar() const { return status_bar_; }
    CVornDoc* Document() const { return doc_; }
    // The file the title names (frame::TitleFileOf), which the file
    // commands act on; null without one.
    CTask* TitledFile() const;
    // The two task views (null before Create).
    FrameViewHost* Views() const { return view_host_.get(); }
    // The saved filters (the views' filter tabs).
    const CTaskFilterSet& FilterSet() const { return *filters_; }
    int CurrentLayout() const { return layout_; }

    // Enabled and checked state of every action from the update handler.
    void RefreshCommands();
    // A save that waits for the server runs (MainFrameSave.cpp): the
    // commands that would change the document are disabled meanwhile.
    bool IsSaving() const;
    // Starts the node's save as a run of the document (CVornDoc::StartSave)
    // and the timer that carries it on; `after` runs once it has ended.
    // False when it did not start: the caller saves the usual way.
    bool StartFrameSave(CTask* node, std::function<bool()> core, std::function<void(bool)> after);
    // Runs a command of the frame (the actions' handler).
    void Cmd(int id);
    // A command a window of the frame posts (the task list's Delete and
    // Enter, the panes' commands): it runs once the event loop turns, and
    // in any case before the next key or click reaches a window, as a
    // posted message comes before the input behind it. So it acts on the
    // selection it was posted for, also when keys typed meanwhile (during a
    // long command) wait behind it.
    void QueueCommand(int id);
    // Runs the queued commands in their order; nothing while they run.
    void RunQueuedCommands();
    // A file closed or opened (a close, an open, a hand-off from a second
    // instance): what was selected is gone or replaced, so the input typed
    // until now, meant for the rows the user saw, is dropped once the
    // outermost command has ended (at once when none runs): the keys held
    // for the main window and the keys and clicks the window system stamped
    // at or before the command's end, however late they come. Input for a
    // box shown meanwhile is left to the box.
    void DropInputTypedAhead();

    // The workspace state of the frame (bars and panes, with the window's
    // place and size and the split of the views) kept in the user scope of
    // the settings registry, below the program's layout key. Restoring the
    // state leaves the window's place and size and the split alone;
    // RestoreWorkspace, at the start, restores them too.
    bool SaveLayoutState();
    bool RestoreLayoutState();
    bool RestoreWorkspace();
    // Writes the frame's own settings: [Frame] "ReminderChecked", "Layout"
    // and the find history; then what the views keep (their column widths,
    // the chart's day width and flags).
    void SaveProfile();
    // Switches to layout 0 to 2, or -1 for the default layout.
    void Layout(int n);
    // Brings the floating panes that are shown above the main window (after
    // it was shown or raised), and again once the window manager has put
    // the main window on the screen (its first exposure after this call)
    // and whenever the main window becomes the active window or is clicked:
    // a window manager that maps or raises the main window puts it above
    // windows shown before it.
    void RaiseFloatingPanes();

    // Called when a close is asked: false cancels it.
    using CloseQuestion = std::function<bool()>;

    // ---- FrameSteps -----------------------------------------------------------
    void OnChangeProfile() override;
    void OnFind(uintptr_t request) override;
    void OnIdleTasks() override;
    void UpdateStatusText() override;
    void OnInplaceEdit(bool ended) override;
    void EmptyChangedTasks() override;
    // ---- AppWindow: UM_IDLE from the application's idle pass ------------------
    intptr_t OnAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

    // ---- idle scheduler, auto-save, clock and transfer display (MainFrameIdle.cpp)
    // Restarts the auto-save countdowns (see AutoSaveClock) and the
    // application's idle time.
    void ResetTimerForSave(bool running) override;
    // The status-bar clock, rebuilt when the minute changed.
    void UpdateClock();
    // The transfer display from the job queue (at most every 200 ms).
    void UpdateSyncProgress();
    // Long work on the UI thread (DocumentHost::ShowWorkProgress): once the
    // work has run kWorkQuietMs the status bar shows the text with the count
    // and a bar, painted at once and again at most every kWorkPaintMs (the
    // first and the last step always), under the wait cursor; `total` 0
    // ends it. Timed by the program's clock (TickCountMs).
    void ShowWorkProgress(const std::wstring& text, uint64_t done, uint64_t total);
    static constexpr uint64_t kWorkQuietMs = 200;
    static constexpr uint64_t kWorkPaintMs = 100;
    // Polls the connection state (at most once a second unless forced);
    // true when the online flag changed.
    bool UpdateConnectedState(bool force);
    bool IsOnline() const { return online_; }
    // The system clock was set: reminders between the old and the new time
    // are skipped, the calendars' day offset is re-read, the views rebuilt.
    void OnSystemTimeChange();
    const std::deque<ReminderItem>& PendingReminders() const { return pending_reminders_; }
    // The folders' sums the status bar's texts are made from.
    const frame::StatusTextCache& StatusTexts() const { return status_texts_; }
    // How many tasks an idle pass sums at most for the status bar (a folder
    // with more tasks of its own is summed over several passes): a few
    // milliseconds, so that input waits no longer than that for the pass.
    static constexpr size_t kStatusSumsStep = 10000;
    const DateValue& ReminderCheckedTime() const { return reminder_checked_; }
    // The application's idle time is reset with the countdowns.
    void SetIdleReset(std::function<void()> reset) { idle_reset_ = std::move(reset); }
    // The system's connection state ([System] "CheckConnectedState"); unset:
    // connected.
    void SetConnectionQuery(std::function<bool()> query) { connection_query_ = std::move(query); }
    // Called after the frame has taken changed settings (OnChangeProfile).
    void SetProfileChangeHook(std::function<void()> hook) { profile_change_hook_ = std::move(hook); }
    // Where commands posted by the idle pass go (the view's commands);
    // unset: the action of that id, when the frame has one.
    void SetCommandSink(std::function<void(int)> sink) { command_sink_ = std::move(sink); }
    // The window system's time in the stamps of its input events, asked
    // when a command that drops the input typed ahead ends; unset: the
    // window system's own (frame::WindowSystemTimeNow).
    void SetInputClock(std::function<std::optional<quint64>()> clock) { input_clock_ = std::move(clock); }

    // ---- notification-area icon (MainFrameTray.cpp) ---------------------------------
    // Adds the icon when a tray is really available; false without it.
    bool InsertTaskTrayIcon();
    void RemoveTaskTrayIcon();
    // Hides the window behind the icon (only while the icon is present).
    void InsertTaskTray();
    // Brings the window back from the tray or from a minimise.
    void RestoreTaskTray(bool noForeground);
    bool IsTrayIconPresent() const { return tray_icon_present_; }
    bool IsHiddenInTray() const { return hidden_in_tray_; }
    bool IsResidentInTray() const { return resident_in_tray_; }
    // The icon's menu: "Vorn.5 Professional を終了" (the exit command).
    QMenu* TrayMenu() const { return tray_menu_; }
    // Whether a tray can be shown (tests answer it); unset: the system's.
    void SetTrayAvailability(std::function<bool()> available) { tray_available_ = std::move(available); }

    // ---- frame commands, find box, closing a file (MainFrameCommands.cpp) ----------
    void SetViews(FrameViews* views) { views_host_ = views; }
    // Synchronises the find box with the history: commit takes the box's
    // text as the search text and into the history; otherwise the history
    // is loaded from the settings and the box emptied.
    void UpdateFindComboBox(bool commit, bool attach);
    const frame::FindHistory& FindHistoryList() const { return find_history_; }
    const std::wstring& CurrentSearchText() const { return search_text_; }
    const FindRequest& LastFindRequest() const { return last_find_; }
    // Closes the current file (asking to save it first).
    void OnFileClose();
    // Opens a task file beside the open ones without the question before
    // reusing the document, then tells the windows (a DocChange).
    // True when the file is open afterwards.
    bool OpenDocumentFile(const std::wstring& path);
    // ---- the recent-file list of the File menu (MainFrameRecentFiles.cpp) ----------
    // The list the menu shows (null: none, the clear command disabled); it
    // must outlive the frame.
    void SetRecentFiles(RecentFileList* list);
    RecentFileList* RecentFiles() const { return recent_files_; }
    // Puts the path first in the list and refreshes the menu.
    void AddRecentFile(const std::wstring& path);
    // Opens the entry; an entry that does not open leaves the list.
    void OpenRecentFile(size_t index);
    // The menu's entries after the list changed.
    void UpdateRecentFileMenu();
    // ---- files dropped on the window (MainFrameDrop.cpp) ------------------------------
    // The local files among dropped data, in order (addresses of other
    // schemes are no files).
    static std::vector<std::wstring> DroppedFiles(const QMimeData* data);
    // The window comes to the front and each file opens in order.
    void OpenDroppedFiles(const std::vector<std::wstring>& paths);
    void OpenFilterList(int index) override;
    void OpenOptions(int page) override;
    void OpenReminder(uintptr_t item) override;
    // The window title: the document's title with " *" while the current
    // file is modified and " [読み取り専用]" while it is read-only.
    void UpdateFrameTitle();
    // A user tool bar (0 to 9, ids 59432 to 59441); null outside the range.
    QToolBar* AddUserToolBar(int index);

    // The tick counter of UM_TIMER_TICK.
    uint32_t TickCount() const { return tick_counter_; }
    // The exit command was given (a close then really closes).
    bool IsExitRequested() const { return exit_requested_; }
    // The window's close was accepted.
    bool IsClosed() const { return closing_; }

    // ---- the end of the session (MainFrameSave.cpp) ---------------------------------
    // The close at the end of the session, with nobody to answer: no
    // question is asked; at once, before anything goes to the server, each
    // changed file that has a name is written as the answer はい would save
    // it without the Internet, and the tasks of a file never saved, and of
    // one whose save fails, are kept for the next start
    // (CVornDoc::KeepUnsavedFile); a file whose changes the user declined
    // at the session manager's request (AskBeforeSessionEnd) is left as it
    // is. A synchronised file written so is then saved again in steps, with
    // the merge of its server copy and the upload, the close waiting for
    // it, until eight seconds after the end began (or after the session
    // manager's request, when that began the transfers); what still waits
    // for the server then is given up. The close then goes on as an exit;
    // `closed` runs once it has been accepted.
    void CloseUnattended(std::function<void()> closed);
    // The session manager's request to commit data, with the user there to
    // answer: the close's question for each changed file, without closing.
    // False when the user cancelled (or a save failed): the session should
    // not end. A file answered いいえ is remembered with its changes. A file
    // answered はい is written at once without the Internet, as
    // CloseUnattended writes it; a synchronised one is then saved again in
    // steps with its server copy, the window going on, until eight seconds
    // after the request; what still waits for the server then is given up
    // (the next save takes the changes up), and a box names those files
    // while the session goes on. After a cancel the synchronised files
    // answered はい before it take their server copies as after any save,
    // without the bound.
    bool AskBeforeSessionEnd();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Tab walks the window's controls pane by pane (TabOrder.h).
    bool focusNextPrevChild(bool next) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The context menu of the bars and panes: the menu bar's switch first
    // (the one way back to a hidden menu bar by the mouse), then Qt's
    // switches of the tool bar and the panes.
    QMenu* createPopupMenu() override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreatePanes();
    // A pane that has just floated opens inside its screen's available area;
    // one off the dock (`fromDock`) also at a size that suits a floating
    // pane rather than its dock column's height (MainFramePanes.cpp).
    void FitFloatingPane(QDockWidget* pane, bool fromDock);
    void CreateViews();
    // Empties the filter set and reads "filter.xml" of the settings folder.
    void LoadFilters();
    void LoadProfile(bool reloading);
    frame::FrameUpdateContext UpdateContext() const;

    // The order of the input (MainFrameInput.cpp). Before a key or a click
    // reaches a window, what came before it is done: the commands windows
    // queued, then the keys held for the main window. A key that reaches a
    // box already answered and closed (typed right behind the answer, it
    // came in the same batch) is held instead; the keys held are handed to
    // the main window's focus in their order once the frame's command that
    // asked has ended, ahead of the keys that wait behind them. True when
    // the event is used up.
    bool OrderInput(QObject* watched, QEvent* event);
    void HandHeldKeys();
    // The outermost command has ended: the input typed ahead is dropped
    // when the command closed or opened a file, else the held keys are
    // handed on.
    void EndCommands();
    // Input typed ahead of a close or an open, which goes no further
    // (DropInputTypedAhead): a key or a click stamped at or before the
    // command's end, while no box or menu has the keyboard.
    bool IsTypedAhead(const QEvent& event);
    // The enabled action of the main window that the key is the shortcut of
    // runs, as the desktop's shortcut map would run it: true when one ran.
    bool TriggerShortcut(const QKeyEvent& key);
    // Counts the frame's commands running (one may run another); when the
    // outermost ends, the keys held meanwhile go to the main window (or are
    // dropped, see DropInputTypedAhead).
    class CommandScope {
    public:
        explicit CommandScope(MainFrame& frame) : frame_(frame) { ++frame_.command_depth_; }
        ~CommandScope()
        {
            if (--frame_.command_depth_ == 0)
                frame_.EndCommands();
        }
        CommandScope(const CommandScope&) = delete;
        CommandScope& operator=(const CommandScope&) = delete;

    private:
        MainFrame& frame_;
    };

    // The idle pass's steps (MainFrameIdle.cpp).
    void CreateIdleParts();
    void IdleSplash();
    void IdleUnreachableEdits();
    void IdleFontUpdate();
    void IdleRecyclerOffer();
    bool IdleClockCheck();
    void IdleReminderWindow();
    void IdleAutoSave();
    // Sums a share of the files' folders for the status bar ahead of a
    // click on their rows, and asks for another pass while some are left.
    void IdleStatusSums();
    // ---- saves that wait for the server without holding the window (MainFrameSave.cpp)
    // The timer's turn: carries the run on; at its end the commands come
    // back, and a close asked meanwhile or a waiting open goes on.
    void OnSaveStep();
    // Whether command `id` may run while a save runs: those that change
    // neither the document nor the files (window layout, help, exit, which
    // waits for the save).
    static bool RunsDuringSave(int id);
    // The commands' state while a save runs, and back.
    void ApplySaveLock(bool saving);
    // The idle auto-save's files still to save, one run after another.
    void RunAutoSaveQueue();
    // What the Save command tells the window once its save has ended; the
    // tasks notice only when none was passed on since `noticesBefore` (the
    // router's count when the save began).
    void AfterSaveCommand(size_t noticesBefore);
    // The close's questions about the open files, one file after another:
    // a synchronised file's save answered Yes runs as a save run, and the
    // close waits for it (kSaving); a close that resumes after it asks only
    // the files after that one.
    enum class CloseQuestions { kAnswered, kRefused, kSaving };
    CloseQuestions AskCloseQuestions();
    // Before a close asks about the files, the focus leaves the field it is
    // in, so that what the user typed into a field that takes it when left
    // (a date page's picker or box) is in the task the questions cover. The
    // widget left (null when none): a close of one file, and a close that
    // stops, give it the focus back.
    QPointer<QWidget> LeaveFieldBeforeClose();
    // Before a command acts, a field of the property pane with the focus is
    // left and given the focus back, so that what the user typed into a
    // field that takes it when left (a date page's picker or box) goes to
    // the task it was typed for as its own step before the command shows
    // another task or goes over the history (F3, 元に戻す from the tool bar,
    // whose button takes no focus). Save and Save As keep the typing as it
    // is; a close leaves the field itself; a command that changes no task
    // and shows no other (a scale, a pen, a pane, auto-save) leaves it
    // alone, so a value half typed stays so; nothing while a save runs or a modal window is
    // open. The field takes the focus back where its keys acted (a box's
    // caret and selection, a picker's section).
    void LeaveFieldBeforeCommand(int id);
    // The end of the save a close waits for: a saved file lets the close
    // go on; a failed or cancelled save keeps the window, except at the end
    // of the session, where the file's tasks are kept and the close goes on.
    void OnCloseSaveEnded(bool saved);
    // At the end of the session: whether the user declined the file's
    // changes as they stand (AskBeforeSessionEnd), and the keeping of the
    // tasks of a file that could not be saved.
    bool DeclinedAtSessionEnd(CTask* node) const;
    void KeepUnsavedFile(CTask* node);
    // The first step of the end of the session: each changed file written
    // locally (or its tasks kept), the synchronised ones noted for their
    // transfers; and whether a file's tasks were kept then, as they stand.
    void WriteFilesAtSessionEnd();
    bool KeptAtSessionEnd(CTask* node) const;
    // The server copies of the files the session manager's request wrote,
    // one save run after another, while the session goes on; the bound is
    // lifted once they are done, and the files whose server copies it left
    // as they were are named in one box (TellUploadsGivenUp).
    void RunSessionUploads();
    // A file whose server copy the session's bound left as it was: the
    // trace names it, and (NoteUploadGivenUp) the box once the uploads are
    // done, unless the session ends meanwhile.
    void TraceUploadGivenUp(CTask* node);
    void NoteUploadGivenUp(CTask* node);
    void TellUploadsGivenUp();
    // Once the close's questions are answered and its saves done: while
    // attachment uploads are queued or running, the program's end waits for
    // them (the window's commands locked, as during a save) within the
    // session's bound, eight seconds (at the end of the session, what is
    // left of its bound). True when the wait began and the close waits.
    bool StartUploadWait();
    // The wait's turn: at its end (the uploads done or the bound passed)
    // the close goes on; the uploads it gave up stay pending for the next
    // start and are named in a box (in the trace when nobody is there).
    void OnUploadWaitStep();
    // Runs the command once the event loop turns (through its action, or the
    // tests' sink); `agreed`: the user has just said yes to what it does, so
    // it asks no question of its own (the bin's emptying).
    void PostCommand(int id, bool agreed = false);
    // The frame's accelerator table, translated ahead of every window of
    // the frame: true when the key was one of its keys (and is used up).
    bool TranslateAccelerator(QObject* watched, QKeyEvent* key);
    static int AcceleratorCommand(const QKeyEvent& key);
    // F10: the menu bar's first menu opens (Left and Right go to the other
    // menus, Esc closes them); a hidden menu bar shows while it is in use.
    void FocusMenuBar();
    // The menu bar hidden through 表示 › メニュー バー still answers the
    // keyboard, as on a desktop (MainFrameMenuBar.cpp): F10 and a lone Alt
    // show it while it is in use, and it hides again once it has given the
    // keyboard back and no menu of it is open.
    void WatchHiddenMenuBar(QObject* watched, QEvent* event);
    void ShowMenuBarForUse();
    // A lone Alt while the menu bar is hidden: it shows with the first title
    // marked and takes the keyboard, as a visible one does by itself.
    void EnterMenuBarKeyboardMode();
    void HideMenuBarAfterUse();
    bool MenuBarInUse() const;
    // The tray (MainFrameTray.cpp).
    void CreateTray();
    void OnMinimised();
    // The frame's commands beyond the bars (MainFrameCommands.cpp).
    bool RunFrameCommand(int id);
    void FocusPane(frame::FramePane pane, uint32_t message);
    void StateButton(int id);
    void OpenWebPage(int id);
    bool Confirm(const std::wstring& text, const std::wstring& title);

    CVornDoc* doc_;
    frame::FrameRouter router_;
    std::map<int, QAction*> actions_;
    // The views' commands: their actions (also in actions_) run in the
    // active view and take their state from its update handler.
    std::unique_ptr<ViewCommandActions> view_actions_;
    std::array<QDockWidget*, frame::kPaneCount> panes_{};
    // The router's window of the second property pane (see CreatePanes).
    std::unique_ptr<frame::AppWindow> property2_window_;
    // The saved filters of "filter.xml", shown as the views' tabs; it
    // outlives the views that point to it.
    std::unique_ptr<CTaskFilterSet> filters_;
    std::unique_ptr<FrameViewHost> view_host_;
    QSplitter* splitter_ = nullptr;
    QToolBar* tool_bar_ = nullptr;
    QComboBox* find_box_ = nullptr;
    VornStatusBar* status_bar_ = nullptr;
    // The selected task's status text as last shown, and the folders' texts
    // kept while no change reaches them.
    const CTask* status_task_ = nullptr;
    std::wstring status_text_;
    frame::StatusTextCache status_texts_;
    // The file the title names while nothing is selected (TitleFileStateOf).
    TaskRef title_file_;
    QTimer* timer_ = nullptr;
    // Carries a running save on (OnSaveStep).
    QTimer* save_timer_ = nullptr;
    // A close (and whether it was an exit) asked while a save ran.
    bool close_after_save_ = false;
    bool exit_after_save_ = false;
    // The files a close has still to ask about, the save it waits for
    // (and whether it was an exit), and its resumption once that saved.
    std::deque<CTask*> close_questions_;
    bool close_save_ = false;
    bool close_save_exit_ = false;
    bool close_resumes_ = false;
    CTask* close_save_node_ = nullptr;
    // The field a close left (LeaveFieldBeforeClose) while the close waits
    // for a save; the close that resumes after it gives it back when it
    // stops.
    QPointer<QWidget> close_left_field_;
    // The field that takes the focus back once the save's lock lifts (the
    // lock disabled it): the one a close left, when the close did not go
    // ahead, or that a close of one file gives back.
    QPointer<QWidget> field_after_save_;
    // The close at the end of the session (CloseUnattended) and what runs
    // once it is accepted; the files whose changes the user declined then,
    // with the change number they had.
    bool unattended_close_ = false;
    std::function<void()> unattended_closed_;
    std::map<const CTask*, int32_t> declined_changes_;
    // The files written first at the end of the session and kept then, and
    // the synchronised ones whose transfers follow.
    bool session_files_written_ = false;
    std::map<const CTask*, int32_t> kept_changes_;
    std::deque<CTask*> session_uploads_;
    // Until when the transfers of the session's end may wait for the
    // server (TickCountMs; 0: no end under way), and the paths of the files
    // whose server copies it left as they were, not yet told.
    uint64_t session_transfer_deadline_ = 0;
    std::vector<std::wstring> uploads_given_up_;
    // The program's end waiting for attachment uploads (StartUploadWait):
    // its timer, until when it waits, and whether this close waited.
    QTimer* upload_wait_timer_ = nullptr;
    uint64_t upload_wait_deadline_ = 0;
    bool uploads_waited_ = false;
    // Files the idle auto-save still has to save, and opens that wait for
    // the running save.
    std::deque<CTask*> auto_save_queue_;
    std::vector<std::wstring> opens_after_save_;
    bool save_locked_ = false;
    uint32_t tick_counter_ = 0;
    int layout_ = 0;
    // RaiseFloatingPanes waits for the main window's next exposure.
    bool raise_panes_on_expose_ = false;
    bool ready_ = false;
    // Long work under way (ShowWorkProgress): since when, whether its
    // display is shown, and when it was painted last.
    bool work_running_ = false;
    bool work_shown_ = false;
    uint64_t work_started_at_ = 0;
    uint64_t work_painted_at_ = 0;
    // A saved layout is being restored: the panes it floats keep their size.
    bool restoring_layout_ = false;
    bool menu_bar_ = true;
    // The hidden menu bar is on the screen while the keyboard uses it.
    bool menu_bar_for_use_ = false;
    bool menu_bar_check_queued_ = false;
    LoneAltKey lone_alt_;
    bool exit_requested_ = false;
    bool closing_ = false;
    bool resident_in_tray_ = false;
    // An in-place editor of the list is open: its own keys come first.
    bool inplace_editing_ = false;
    FindRequest last_find_;

    // ---- idle scheduler, tray, find box (one block) ----------------------------------
    std::unique_ptr<frame::TransferDisplayHost> transfer_host_;
    std::unique_ptr<frame::TransferDisplay> transfer_;
    std::unique_ptr<ClockChangeWatch> clock_watch_;
    // The file page's host (installed with the panes).
    std::unique_ptr<FilePageHost> file_page_host_;
    frame::StatusClock status_clock_;
    std::function<void()> idle_reset_;
    std::function<void()> profile_change_hook_;
    std::function<bool()> connection_query_;
    std::function<void(int)> command_sink_;
    // The commands QueueCommand holds until they run, oldest first.
    std::deque<int> queued_commands_;
    bool running_queued_ = false;
    // The keys held for the main window, oldest first (OrderInput).
    std::deque<std::unique_ptr<QKeyEvent>> held_keys_;
    bool handing_keys_ = false;
    int command_depth_ = 0;
    // A command closed or opened a file: the input typed ahead is dropped
    // at its end.
    bool drop_typed_ahead_ = false;
    // The window system's time when the last such command ended: input
    // stamped no later is dropped, until input stamped later comes.
    std::optional<quint64> drop_input_until_;
    std::function<std::optional<quint64>()> input_clock_;
    // While the command the idle pass's offer to empty the bin posts runs
    // (the offer answered Yes): it empties without a question of its own.
    bool recycler_offer_agreed_ = false;
    std::function<bool()> tray_available_;
    FrameViews* views_host_ = nullptr;
    frame::FindHistory find_history_;
    std::wstring search_text_;
    DateValue reminder_checked_;
    std::deque<ReminderItem> pending_reminders_;
    ReminderItem open_reminder_;
    int calendar_day_ = -1;
    uint64_t font_update_deadline_ = 0;
    bool splash_handled_ = false;
    bool recycler_check_pending_ = true;
    bool has_clock_check_ = false;
    uint64_t last_clock_check_ = 0;
    int last_day_ = -1;
    int last_hour_ = -1;
    int last_minute_ = -1;
    bool has_connection_poll_ = false;
    uint64_t last_connection_poll_ = 0;
    bool online_ = false;
    bool online_display_ = false;
    bool minimise_requested_ = false;
    bool hidden_in_tray_ = false;
    bool tray_icon_present_ = false;
    QSystemTrayIcon* tray_icon_ = nullptr;
    QMenu* tray_menu_ = nullptr;
    std::array<QToolBar*, 10> user_tool_bars_{};
    // ---- the recent-file list ----
    RecentFileList* recent_files_ = nullptr;
    QMenu* file_menu_ = nullptr;
    QList<QAction*> recent_actions_;
};
