// MainFrame: the idle scheduler, the auto-save, the clock check with the
// reminders, the connection state, the status-bar clock and the transfer
// display.
#include "shell/frame/MainFrame.h"

#include "document/DocChange.h"
#include "shell/frame/AutoSaveClock.h"
#include "shell/frame/ClockChangeWatch.h"
#include "shell/frame/FrameDialogs.h"
#include "shell/frame/FrameTrace.h"
#include "shell/frame/RecyclerCheck.h"
#include "shell/frame/TransferDisplay.h"
#include "shell/frame/VornStatusBar.h"

#include "document/DocumentHost.h"
#include "document/ProgramState.h"
#include "document/VornDoc.h"
#include "foundation/app/SystemInfo.h"
#include "foundation/app/UiServices.h"
#include "foundation/base/Clock.h"
#include "foundation/base/Guid.h"
#include "foundation/settings/Profile.h"
#include "model/Calendar.h"
#include "model/Task.h"
#include "sync/JobQueue.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenuBar>
#include <QMetaObject>
#include <QWindow>

#include <cstdio>
#include <utility>

using namespace frame;

namespace {

// The update notice shown once after an update: a task of the read-me file.
constexpr wchar_t kNoticeFileId[] = L"eda0f87a-9a6a-4323-8618-af11e3161344";
constexpr wchar_t kNoticeTaskId[] = L"38c886ac-6404-4a08-a617-9d124a24fd54";
constexpr int kIdEmptyRecycler = 32779;

std::string Clock3(const LocalDateTime& t)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d:%02d", t.hour, t.minute, t.second);
    return text;
}

LocalDateTime LocalOf(const DateValue& value)
{
    LocalDateTime t;
    CivilDateTime civil;
    if (value.GetCivil(civil)) {
        t.year = civil.year;
        t.month = civil.month;
        t.day = civil.day;
        t.hour = civil.hour;
        t.minute = civil.minute;
        t.second = civil.second;
    }
    return t;
}

// The settings notice once the running idle pass or handler has returned:
// every window reads the settings again, then shows the tasks anew.
void AnnounceSettingsChangedLater(MainFrame& frame)
{
    QMetaObject::invokeMethod(
        &frame, [&frame]() { AnnounceSettingsChanged(&frame); }, Qt::QueuedConnection);
}

// The status bar and the transfer-log pane as the transfer display's host.
class FrameTransferHost : public TransferDisplayHost {
public:
    FrameTransferHost(MainFrame& frame, std::function<void()> notifyLog) : frame_(frame), notify_log_(std::move(notifyLog)) {}
    bool IsReady() override { return frame_.IsReady(); }
    void SetStatusText(const std::wstring& text) override
    {
        if (frame_.StatusBar())
            frame_.StatusBar()->SetPaneText(QString::fromStdWString(text));
    }
    void SetTransferText(const std::wstring& text, int /*icon*/) override
    {
        if (frame_.StatusBar())
            frame_.StatusBar()->SetTransferText(text);
    }
    void SetTransferProgress(int percent) override
    {
        if (frame_.StatusBar())
            frame_.StatusBar()->SetTransferProgress(percent);
    }
    void NotifyTransferLog() override { notify_log_(); }
    void UpdateClock() override { frame_.UpdateClock(); }

private:
    MainFrame& frame_;
    std::function<void()> notify_log_;
};

} // namespace

void MainFrame::CreateIdleParts()
{
    transfer_host_ = std::make_unique<FrameTransferHost>(*this, [this]() {
        router_.SendPaneMessage(static_cast<size_t>(FramePane::Network), UM_TRANSFER_LOG_CHANGED, 0, 0);
    });
    transfer_ = std::make_unique<TransferDisplay>(*transfer_host_);
    clock_watch_ = std::make_unique<ClockChangeWatch>([this]() { OnSystemTimeChange(); });
}

bool MainFrame::eventFilter(QObject* watched, QEvent* event)
{
    // The main window is on the screen now, above what was shown before it:
    // the floating panes come above it again.
    if (event->type() == QEvent::Expose && raise_panes_on_expose_ && watched == windowHandle() &&
        windowHandle()->isExposed()) {
        raise_panes_on_expose_ = false;
        RaiseFloatingPanes();
    }
    // A click on the main window: the window manager raised it before the
    // click reached it; the floating panes come above it again.
    if (event->type() == QEvent::MouseButtonPress && ready_) {
        auto* pressed = qobject_cast<QWidget*>(watched);
        if (pressed != nullptr && pressed->window() == this)
            QMetaObject::invokeMethod(this, [this]() { RaiseFloatingPanes(); }, Qt::QueuedConnection);
    }
    bool input = false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress:
        ResetTimerForSave(true);
        input = true;
        break;
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu: input = true; break;
    default: break;
    }
    // Until the program is ready (the frame made and the start-up files
    // open) the keyboard and the mouse do not reach the frame's windows, so
    // no command runs into a start-up that is still loading.
    if (input && !::IsProgramReady()) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget != nullptr && (widget == this || isAncestorOf(widget)))
            return true;
    }
    // What came before this input is done first (MainFrameInput.cpp).
    if (input && OrderInput(watched, event))
        return true;
    WatchHiddenMenuBar(watched, event);
    if ((event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
        TranslateAccelerator(watched, static_cast<QKeyEvent*>(event)))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

int MainFrame::AcceleratorCommand(const QKeyEvent& key)
{
    Qt::Key code = static_cast<Qt::Key>(key.key());
    if (code == Qt::Key_Backtab)
        code = Qt::Key_Tab;
    const Qt::KeyboardModifiers modifiers =
        key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const QKeyCombination pressed(modifiers, code);
    for (const AcceleratorInfo& entry : Accelerators()) {
        const QKeySequence sequence(QString::fromLatin1(entry.keys));
        if (sequence.count() == 1 && sequence[0] == pressed)
            return entry.command;
    }
    return 0;
}

bool MainFrame::TranslateAccelerator(QObject* watched, QKeyEvent* key)
{
    // Only keys of the main window's own widgets, and not while a modal
    // window, a popup or an in-place editor takes the keyboard.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!ready_ || widget == nullptr || widget->window() != this || inplace_editing_ ||
        QApplication::activeModalWidget() != nullptr || QApplication::activePopupWidget() != nullptr)
        return false;
    // F10 opens the menus, as on every desktop (the Alt+letter chords of
    // three menu titles are the frame's accelerators).
    if (key->key() == Qt::Key_F10 && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        key->accept();
        if (key->type() == QEvent::KeyPress && !key->isAutoRepeat())
            FocusMenuBar();
        return true;
    }
    const int command = AcceleratorCommand(*key);
    if (command == 0)
        return false;
    if (key->type() == QEvent::ShortcutOverride) {
        // The key comes as a key press (below) instead of reaching the
        // shortcuts, the menu bar's mnemonics among them.
        key->accept();
        return true;
    }
    RefreshCommands();
    if (QAction* action = Action(command); action != nullptr && action->isEnabled())
        Cmd(command);
    return true;
}

void MainFrame::FocusMenuBar()
{
    QMenuBar* bar = menuBar();
    if (bar == nullptr || bar->actions().isEmpty())
        return;
    if (!bar->isVisible())
        ShowMenuBarForUse();
    // The first menu opens; the arrows go on from there.
    bar->setActiveAction(bar->actions().constFirst());
}

void MainFrame::ResetTimerForSave(bool running)
{
    GetAutoSaveClock().Reset(running);
    if (idle_reset_)
        idle_reset_();
}

void MainFrame::OnIdleTasks()
{
    // At the end of the session nothing new starts that could wait for an
    // answer (offers, reminders, notices, auto-saves).
    if (unattended_close_)
        return;
    exit_requested_ = false;
    IdleSplash();
    IdleUnreachableEdits();
    IdleFontUpdate();
    // The offers, reminders and auto-saves change the document: they wait
    // for a running save.
    if (!IsSaving())
        IdleRecyclerOffer();
    // Without a document the pass ends after the clock check; the commands'
    // state is refreshed all the same.
    if (!IdleClockCheck()) {
        RefreshCommands();
        return;
    }
    if (!IsSaving())
        IdleReminderWindow();
    if (UpdateConnectedState(false)) {
        Trace("OnIdle UpdateConnectedState");
        AnnounceSettingsChangedLater(*this);
    }
    UpdateClock();
    IdleAutoSave();
    UpdateSyncProgress();
    IdleStatusSums();
    RefreshCommands();
}

void MainFrame::IdleSplash()
{
    if (splash_handled_ || !IsProgramReady())
        return;
    splash_handled_ = true;
    Trace("hide splash");
    GetDocumentHost()->HideSplash();
    // What the start reopened from the last session's kept changes, or could
    // not read, is said once, now that nothing stands over the box.
    if (doc_ != nullptr && !doc_->kept_files_notice.empty())
        ShowSystemMessageBox(kProductName, std::exchange(doc_->kept_files_notice, {}), MsgIcon::Warning,
                             MsgButtons::Ok);
    CVornApp* app = GetVornApp();
    if (app == nullptr || !app->IsUpdated() || doc_ == nullptr)
        return;
    if (CTask* task = doc_->FindTaskByGuid(GuidFromText(kNoticeFileId), GuidFromText(kNoticeTaskId)))
        GetFrameDialogs().ShowNotice(task->name, task->comment, task->comment_rtf);
}

void MainFrame::IdleUnreachableEdits()
{
    // Edits of working copies that no task can take any more (found at the
    // start, or when a file opened without their task) are named once,
    // when nothing stands over the box.
    if (!splash_handled_ || IsSaving() || doc_ == nullptr || QApplication::activeModalWidget() != nullptr)
        return;
    doc_->TellUnreachableWorkingCopies();
}

void MainFrame::IdleFontUpdate()
{
    if (font_update_deadline_ == 0 || TickCountMs() <= font_update_deadline_)
        return;
    Trace("DelayUpdateFont");
    font_update_deadline_ = 0;
    OnChangeProfile();
}

void MainFrame::IdleRecyclerOffer()
{
    if (!recycler_check_pending_ || !ready_ || !splash_handled_)
        return;
    Trace("recycler_notify_limit");
    recycler_check_pending_ = false;
    CProfile* profile = AppProfile();
    if (profile == nullptr)
        return;
    if (!IsRecyclerCheckDue(DaysSinceRecyclerCheck(*profile, DateValue::Now())))
        return;
    StoreRecyclerCheckDate(*profile, DateValue::Now());
    CTask* bin = doc_ ? doc_->GetRecycler() : nullptr;
    if (CountDescendants(bin) < kRecyclerOfferLimit)
        return;
    const MsgAnswer answer = ShowSystemMessageBox(L"ごみ箱 - Vorn.5 Professional",
                                                  L"ごみ箱の容量が大きくなっています。\nごみ箱を空にしますか？\n",
                                                  MsgIcon::Question, MsgButtons::YesNo, MsgDefault::Second);
    if (answer == MsgAnswer::Yes)
        PostCommand(kIdEmptyRecycler, true); // answered: the command asks no more
}

void MainFrame::PostCommand(int id, bool agreed)
{
    QMetaObject::invokeMethod(
        this,
        [this, id, agreed]() {
            if (command_sink_) {
                command_sink_(id);
            } else if (QAction* action = Action(id)) {
                // The agreement holds for this trigger alone (Cmd takes it;
                // a disabled action runs nothing and it lapses).
                recycler_offer_agreed_ = agreed;
                action->trigger();
                recycler_offer_agreed_ = false;
            }
        },
        Qt::QueuedConnection);
}

bool MainFrame::IdleClockCheck()
{
    if (!ready_)
        return true;
    const uint64_t tick = TickCountMs();
    if (has_clock_check_ && tick >= last_clock_check_ && tick - last_clock_check_ <= 1000)
        return true;
    has_clock_check_ = true;
    last_clock_check_ = tick;
    const LocalDateTime now = LocalNow();
    if (doc_ == nullptr)
        return false;

    int calendarDay = -1;
    if (CCalendar* calendar = doc_->GetCalendar(nullptr, true)) {
        CivilDateTime civil;
        if (calendar->GetToday().GetCivil(civil))
            calendarDay = civil.day;
    }
    if (calendar_day_ < 0)
        calendar_day_ = calendarDay;
    if (last_day_ == -1)
        last_day_ = now.day;
    if (last_hour_ == -1)
        last_hour_ = now.hour;
    if (now.hour != last_hour_ || now.day != last_day_) {
        Trace("ClearCache");
        doc_->ResetTaskCache();
    }
    if (calendarDay != calendar_day_) {
        Trace("Idle D");
        AnnounceSettingsChangedLater(*this);
    }
    // Reminders are collected once the start-up files are open; until then
    // the checked time stays, so that nothing due meanwhile is skipped.
    if ((last_minute_ == -1 || last_minute_ != now.minute) && IsProgramReady()) {
        Trace("Idle M");
        const DateValue nowValue = DateValue::FromLocal(now);
        const double second = 1.0 / 86400.0;
        const DateValue from(reminder_checked_.Value() + second);
        const DateValue to(nowValue.Value() + second);
        Trace(Clock3(LocalOf(from)) + " - " + Clock3(LocalOf(to)));
        std::vector<ReminderItem> due;
        if (doc_->GetDueReminders(due, from, to)) {
            Trace("splice");
            pending_reminders_.insert(pending_reminders_.end(), due.begin(), due.end());
        }
        reminder_checked_ = nowValue;
        last_minute_ = now.minute;
    }
    calendar_day_ = calendarDay;
    last_day_ = now.day;
    last_hour_ = now.hour;
    return true;
}

void MainFrame::IdleReminderWindow()
{
    FrameDialogs& dialogs = GetFrameDialogs();
    if (pending_reminders_.empty() || dialogs.IsReminderOpen())
        return;
    Trace("ReminderNotify");
    RestoreTaskTray(true);
    if (isMinimized() || !isVisible())
        showNormal();
    const ReminderItem item = pending_reminders_.front();
    pending_reminders_.pop_front();
    dialogs.ShowReminder(item, this);
}

bool MainFrame::UpdateConnectedState(bool force)
{
    const uint64_t tick = TickCountMs();
    if (!force && has_connection_poll_ && tick >= last_connection_poll_ && tick - last_connection_poll_ <= 1000)
        return false;
    has_connection_poll_ = true;
    last_connection_poll_ = tick;
    const CProfile* profile = AppProfile();
    online_display_ = profile && profile->Get(keys::SystemInternetAccess);
    bool online = online_display_;
    if (online && profile->Get(keys::SystemCheckConnectedState) && connection_query_)
        online = connection_query_();
    const bool changed = online != online_;
    online_ = online;
    if (status_bar_)
        status_bar_->SetOnline(online_display_, online_);
    return changed;
}

void MainFrame::UpdateClock()
{
    std::wstring text;
    if (!status_clock_.Update(LocalNow(), text))
        return;
    if (ready_ && status_bar_)
        status_bar_->SetClockText(QString::fromStdWString(text));
}

void MainFrame::IdleAutoSave()
{
    AutoSaveClock& clock = GetAutoSaveClock();
    if (!clock.IsRunning() || IsSaving())
        return;
    const AutoSaveClock::Due due = clock.Advance(TickCountMs());
    if (due.restarted) {
        Trace("OnIdle ResetIdleTimer");
        if (idle_reset_)
            idle_reset_();
    }
    if (due.changed_files)
        Trace("Save");
    if (due.all_files)
        Trace("ForceSave");
    if (!due.Any() || doc_ == nullptr)
        return;
    Trace("Idle AutoSave");
    std::vector<CTask*> nodes;
    for (const TaskPtr& child : doc_->root->children)
        nodes.push_back(child.get());
    for (CTask* node : nodes) {
        if (node->type == L"recycler" || doc_->IsFileReadOnly(node))
            continue;
        const auto record = doc_->file_infos.find(node);
        if (record == doc_->file_infos.end() || record->second.path.empty())
            continue;
        if (!due.all_files && record->second.changes == record->second.saved_changes)
            continue;
        Trace(due.all_files ? "AutoSave [Interval]" : "Idle AutoSave [Modified]");
        auto_save_queue_.push_back(node);
    }
    // A file synchronised with a server saves as a run that does not hold
    // the window; the files after it wait for its end.
    RunAutoSaveQueue();
}

void MainFrame::IdleStatusSums()
{
    // After a start, or after a change that dropped every kept sum, the
    // files' folders are summed again while the program waits for input:
    // the current file first, then the others in the list's order, a
    // bounded share a pass. Not while a box or a menu is open or a save
    // runs (a command may have left the tasks half changed).
    if (!ready_ || doc_ == nullptr || doc_->root == nullptr || !::IsProgramReady() || IsSaving() ||
        QApplication::activeModalWidget() != nullptr || QApplication::activePopupWidget() != nullptr)
        return;
    std::vector<const CTask*> files;
    if (const CTask* selected = doc_->GetSelectedTask())
        files.push_back(doc_->GetFileNode(selected));
    for (const TaskPtr& node : doc_->root->children)
        files.push_back(node.get());
    if (status_texts_.Fill(*doc_, files, kStatusSumsStep))
        return;
    // Some are left: the next pass follows once the events that came
    // meanwhile are handled.
    QMetaObject::invokeMethod(this, []() {}, Qt::QueuedConnection);
}

void MainFrame::UpdateSyncProgress()
{
    if (!transfer_)
        return;
    ActiveTransfer active;
    if (doc_ != nullptr && doc_->job_queue != nullptr) {
        int32_t perMille = 0;
        active.running =
            doc_->job_queue->GetActiveTransferStatus(active.text, perMille, &active.upload, &active.bytes_done);
        active.per_mille = perMille;
    }
    transfer_->Update(TickCountMs(), active);
}

void MainFrame::OnSystemTimeChange()
{
    Trace("WM_TIMECHANGE");
    AnnounceSettingsChangedLater(*this);
    reminder_checked_ = DateValue::Now();
    if (doc_ != nullptr) {
        CProfile fresh;
        CVornApp* app = GetVornApp();
        // Only the distribution's file beside the program; an unknown
        // program folder leaves the boundary at midnight.
        if (app != nullptr && !app->GetProgramFolder().empty())
            fresh.Load(app->GetProgramFolder() + L"config.ini");
        // The distribution file alone, without the defaults pass: a missing offset is none.
        const int32_t hours = fresh.GetOr(keys::CalendarTimeOfst, 0);
        for (auto& [node, record] : doc_->file_infos)
            if (node != nullptr && record.calendar)
                record.calendar->SetTimeOffset(-hours);
    }
    // Today may have moved: the folders' figures are made again.
    status_texts_.Clear();
    AnnounceTasksChanged(this);
}
