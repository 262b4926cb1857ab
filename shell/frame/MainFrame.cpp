#include "shell/frame/MainFrame.h"

#include "document/DocChange.h"
#include "panes/FilePageHost.h"

#include "shell/LastAlive.h"
#include "shell/LayoutMirror.h"
#include "shell/RecentFileList.h"
#include "shell/frame/AutoSaveClock.h"
#include "shell/frame/ClockChangeWatch.h"
#include "shell/frame/CompleteCommand.h"
#include "shell/frame/FrameDialogs.h"
#include "shell/frame/FrameTitle.h"
#include "shell/frame/FrameViewHost.h"
#include "shell/frame/HelpCommands.h"
#include "shell/frame/StatusText.h"
#include "shell/frame/TabOrder.h"
#include "shell/frame/TransferDisplay.h"
#include "shell/frame/VisualStyle.h"
#include "shell/frame/VornStatusBar.h"

#include "document/VornDoc.h"
#include "foundation/app/VornApp.h"
#include "foundation/base/LogFile.h"
#include "foundation/settings/Profile.h"
#include "foundation/settings/RegistryScope.h"
#include "model/Task.h"
#include "model/TaskFilterSet.h"
#include "model/Calendar.h"
#include "model/TodoThreshold.h"
#include "view/FocusRing.h"
#include "view/SharedFonts.h"
#include "view/ViewCommandActions.h"
#include "view/ViewCommands.h"
#include "view/VornListCtrl.h"
#include "view/VornView.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace frame {

PlaceholderWindow::PlaceholderWindow(const QString& name, QWidget* parent) : QWidget(parent)
{
    setObjectName(name);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(name, this);
    label->setAlignment(Qt::AlignCenter);
    label->setEnabled(false);
    layout->addWidget(label);
}

} // namespace frame

namespace {

using namespace frame;

// The trace log of the application object; null without one.
app::logfile* TraceLog()
{
    CVornApp* app = GetVornApp();
    return app ? &app->GetLog() : nullptr;
}

void Trace(const std::string& text)
{
    if (app::logfile* log = TraceLog())
        log->write(text.c_str());
}

const CProfile* Settings()
{
    CVornApp* app = GetVornApp();
    return app ? &app->GetProfile() : nullptr;
}

QString Q(const std::wstring& text) { return QString::fromStdWString(text); }

// The key of the frame's workspace state in the user scope.
std::wstring WorkspaceKey()
{
    CVornApp* app = GetVornApp();
    std::wstring key = RegistryLayoutKey();
    // Before the start-up has named the profile the key has no last part.
    while (!key.empty() && key.back() == L'\\')
        key.pop_back();
    if (app && !app->GetLayoutFileName().empty())
        key += L"\\" + app->GetLayoutFileName();
    return key + L"\\Workspace\\MainFrame";
}

// The standard icons stand in for the tool bar's images.
QIcon IconFor(QStyle* style, int id)
{
    switch (id) {
    case kIdFileNew: return style->standardIcon(QStyle::SP_FileIcon);
    case kIdFileOpen: return style->standardIcon(QStyle::SP_DialogOpenButton);
    case kIdFileSave: return style->standardIcon(QStyle::SP_DialogSaveButton);
    case 32773: return style->standardIcon(QStyle::SP_FileDialogNewFolder);
    case 32817: return style->standardIcon(QStyle::SP_DirIcon);
    case kIdBegin: return style->standardIcon(QStyle::SP_MediaPlay);
    case kIdComplete: return style->standardIcon(QStyle::SP_DialogApplyButton);
    case kIdStop: return style->standardIcon(QStyle::SP_MediaStop);
    case kIdUndo: return style->standardIcon(QStyle::SP_ArrowBack);
    case kIdRedo: return style->standardIcon(QStyle::SP_ArrowForward);
    case 32818: return style->standardIcon(QStyle::SP_ArrowUp);
    case 32805: return style->standardIcon(QStyle::SP_ArrowDown);
    case 32792: return style->standardIcon(QStyle::SP_TrashIcon);
    case 32793: return style->standardIcon(QStyle::SP_ArrowLeft);
    case 32794: return style->standardIcon(QStyle::SP_ArrowRight);
    case 32795: return style->standardIcon(QStyle::SP_FileDialogListView);
    case 32897: return style->standardIcon(QStyle::SP_TitleBarShadeButton);
    case 32898: return style->standardIcon(QStyle::SP_DialogYesButton);
    case 32899: return style->standardIcon(QStyle::SP_DialogApplyButton);
    case 32900: return style->standardIcon(QStyle::SP_DialogNoButton);
    case 32901: return style->standardIcon(QStyle::SP_DialogDiscardButton);
    case kIdEditFind: return style->standardIcon(QStyle::SP_FileDialogContentsView);
    case kIdLayout1: return style->standardIcon(QStyle::SP_TitleBarNormalButton);
    case kIdLayout1 + 1: return style->standardIcon(QStyle::SP_TitleBarMaxButton);
    case kIdLayout1 + 2: return style->standardIcon(QStyle::SP_TitleBarMinButton);
    case kIdNetSync: return style->standardIcon(QStyle::SP_DriveNetIcon);
    // Our own picture: the style's help icon may fall back to a red cross
    // that reads as close or delete.
    case kIdHelpIndex: return QIcon(QStringLiteral(":/view/help.png"));
    default: return {};
    }
}

} // namespace

MainFrame::MainFrame(CVornDoc* doc, QWidget* parent)
    : QMainWindow(parent), doc_(doc),
      router_(*this, [this]() { QMetaObject::invokeMethod(this, [this]() { router_.DeliverPosted(); }, Qt::QueuedConnection); })
{
    setObjectName(QStringLiteral("MainFrame"));
    filters_ = std::make_unique<CTaskFilterSet>();
    LoadFilters();
    reminder_checked_ = DateValue::Now();
    if (const CProfile* profile = Settings()) {
        layout_ = profile->Get(keys::FrameLayout);
        const std::wstring checked = profile->Get(keys::FrameReminderChecked);
        if (!checked.empty())
            reminder_checked_ = ParseUtcTimestamp(checked);
    }
}

MainFrame::~MainFrame()
{
    if (ready_ && !closing_)
        SaveProfile();
    // The base class hides the docks after these members are gone.
    ready_ = false;
    for (QDockWidget* dock : panes_)
        if (dock)
            dock->disconnect(this);
    // A floating pane is a window of its own: its close while the base class
    // deletes the panes moves the focus, whose handler must not reach them.
    if (qApp != nullptr)
        QObject::disconnect(qApp, nullptr, this, nullptr);
    if (GetMainWindowTarget() == &router_)
        SetMainWindowTarget(nullptr);
    if (file_page_host_ && &GetFilePageHost() == file_page_host_.get())
        SetFilePageHost(nullptr);
}

void MainFrame::Create()
{
    ScopeTrace trace(TraceLog(), "CMainFrame::OnCreate");
    setWindowTitle(QString::fromStdWString(FrameTitleText(false, {}, false, false)));
    setMinimumSize(800, 600);
    setDockNestingEnabled(true);
    fonts::InstallFontSubstitutions();
    static CProfile empty;
    const CProfile* profile = Settings();
    fonts::GetSharedFonts().Update(profile ? *profile : empty);
    visual::ApplyAppLook(visual::ParseAppLook(profile ? profile->GetText(keys::SystemAppLook) : L"0"));

    CreateActions();
    CreateMenus();
    status_bar_ = new VornStatusBar(this);
    setStatusBar(status_bar_);
    CreateToolBar();
    CreatePanes();
    CreateViews();
    CreateIdleParts();
    CreateTray();
    // Key presses and clicks anywhere restart the auto-save countdowns.
    qApp->installEventFilter(this);
    // Task files dropped on the window open.
    setAcceptDrops(true);
    // The pane holding the focus shows it in its caption; a list or an edit
    // that takes it shows its focus ring.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        for (QDockWidget* dock : panes_)
            if (dock)
                dock->update();
        if (qobject_cast<QAbstractScrollArea*>(now) != nullptr && isAncestorOf(now))
            FocusRing::Attach(now);
    });

    ready_ = true;
    router_.SetReady(true);
    SetMainWindowTarget(&router_);
    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, [this]() { router_.PostAppMessage(UM_TIMER_TICK, tick_counter_++, 0); });
    timer_->start(100);
    UpdateClock();
    LoadProfile(true);
    UpdateFindComboBox(false, true);
    router_.SendAppMessage(UM_FRAME_READY, 0, 0);
    RefreshCommands();
}

void MainFrame::CreateActions()
{
    view_actions_ = std::make_unique<ViewCommandActions>(
        this, [this]() { return view_host_ ? view_host_->ActiveView() : nullptr; }, [this](int id) { Cmd(id); });
    for (const auto& [id, action] : view_actions_->Actions()) {
        action->setIcon(IconFor(style(), id));
        action->setIconVisibleInMenu(false);
        actions_[id] = action;
    }
    for (const CommandInfo& c : Commands()) {
        if (viewcmd::IsViewCommand(c.id))
            continue; // the view's action stands for it
        const QString keys = QString::fromStdWString(viewcmd::DisplayKeys(c.shortcut));
        auto* action = new QAction(keys.isEmpty() ? Q(c.text) : Q(c.text) + QLatin1Char('\t') + keys, this);
        if (!keys.isEmpty())
            ViewCommandActions::SetPlainTexts(action, Q(c.text));
        action->setObjectName(QStringLiteral("cmd%1").arg(c.id));
        action->setData(c.id);
        action->setCheckable(c.checkable);
        if (c.shortcut[0] != '\0') {
            action->setShortcut(QKeySequence(QString::fromLatin1(c.shortcut)));
            action->setShortcutContext(Qt::WindowShortcut);
        }
        action->setIcon(IconFor(style(), c.id));
        action->setIconVisibleInMenu(false);
        const int id = c.id;
        connect(action, &QAction::triggered, this, [this, id]() { Cmd(id); });
        actions_[c.id] = action;
        // Shortcuts of commands that no menu shows still work.
        addAction(action);
    }
}

QAction* MainFrame::Action(int id) const
{
    const auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

void MainFrame::CreateMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MenuBar"));
    for (const MenuInfo& m : MainMenu()) {
        QMenu* menu = bar->addMenu(Q(m.title));
        for (int id : m.items) {
            if (id == kIdSeparator) {
                menu->addSeparator();
            } else if (id == kIdSortMenu) {
                // The sort commands in their own menu, shared actions too.
                const MenuInfo& sort = SortMenu();
                QMenu* sub = menu->addMenu(Q(sort.title));
                for (int item : sort.items) {
                    if (item == kIdSeparator)
                        sub->addSeparator();
                    else if (QAction* action = Action(item))
                        sub->addAction(action);
                }
                connect(sub, &QMenu::aboutToShow, this, &MainFrame::RefreshCommands);
            } else if (QAction* action = Action(id)) {
                menu->addAction(action);
            }
            // The recent files stand right above their clear command.
            if (id == kIdClearRecentFiles)
                file_menu_ = menu;
        }
        // The state is fresh whenever a menu opens.
        connect(menu, &QMenu::aboutToShow, this, &MainFrame::RefreshCommands);
    }
}

void MainFrame::CreateToolBar()
{
    const CProfile* profile = Settings();
    const bool large = profile && profile->Get(keys::AmbientLargeIcon);
    tool_bar_ = new QToolBar(QStringLiteral("ツール バー"), this);
    tool_bar_->setObjectName(QStringLiteral("ToolBar"));
    tool_bar_->setIconSize(large ? QSize(30, 30) : QSize(16, 16));
    tool_bar_->setAllowedAreas(Qt::TopToolBarArea);
    tool_bar_->setContentsMargins(1, 1, 1, 1);
    for (int id : ToolBarButtons()) {
        if (id == kIdSeparator) {
            tool_bar_->addSeparator();
        } else if (id == kIdFindBox) {
            find_box_ = new QComboBox(tool_bar_);
            find_box_->setObjectName(QStringLiteral("FindBox"));
            find_box_->setEditable(true);
            find_box_->setInsertPolicy(QComboBox::NoInsert);
            find_box_->setFixedWidth(220);
            find_box_->lineEdit()->setAttribute(Qt::WA_InputMethodEnabled);
            connect(find_box_->lineEdit(), &QLineEdit::returnPressed, this, [this]() { Cmd(kIdEditFind); });
            tool_bar_->addWidget(find_box_);
        } else if (QAction* action = Action(id)) {
            tool_bar_->addAction(action);
        }
    }
    addToolBar(Qt::TopToolBarArea, tool_bar_);
}

void MainFrame::CreateViews()
{
    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->setObjectName(QStringLiteral("ViewSplitter"));
    // The two task views; the lower one is the active one.
    view_host_ = std::make_unique<FrameViewHost>(*this, doc_);
    view_host_->SetFilterSet(filters_.get());
    view_host_->CreateViews(splitter_);
    // The views answer the frame's searches, unless another answer was
    // installed before the frame was made.
    if (!views_host_)
        SetViews(view_host_.get());
    splitter_->setCollapsible(0, true);
    splitter_->setSizes({0, 240});
    setCentralWidget(splitter_);
    // The keys go to the active view's task list from the start, as after
    // Alt+V: the view itself takes no keys and shows no focus.
    view_host_->View(1)->List()->setFocus();
}

CTask* MainFrame::TitledFile() const { return doc_ != nullptr ? TitleFileOf(*doc_, title_file_) : nullptr; }

FrameUpdateContext MainFrame::UpdateContext() const
{
    FrameUpdateContext c;
    c.ready = ready_;
    for (size_t i = 0; i < panes_.size(); ++i)
        c.pane_visible[i] = panes_[i] != nullptr && panes_[i]->isVisibleTo(const_cast<MainFrame*>(this));
    c.layout = layout_;
    c.menu_bar = menu_bar_;
    if (splitter_) {
        const QList<int> sizes = splitter_->sizes();
        c.split_open = sizes.size() == 2 && sizes[0] > 0 && sizes[1] > 0;
    }
    c.find_text = !last_find_.text.empty();
    c.recent_clearable = recent_files_ != nullptr && recent_files_->CanClear();
    c.profile = Settings();
    c.doc = doc_;
    c.title_file = TitledFile();
    return c;
}

void MainFrame::RefreshCommands()
{
    const FrameUpdateContext context = UpdateContext();
    if (view_actions_) {
        view_actions_->Refresh();
        // The views' commands change the document or act on the views,
        // which take no input while a save runs.
        if (save_locked_)
            for (const auto& [id, action] : view_actions_->Actions())
                action->setEnabled(false);
    }
    for (const auto& [id, action] : actions_) {
        if (viewcmd::IsViewCommand(id))
            continue;
        CommandState state = FrameCommandState(id, context);
        if (save_locked_ && !RunsDuringSave(id))
            state.enabled = false;
        if (action->isEnabled() != state.enabled)
            action->setEnabled(state.enabled);
        if (action->isCheckable() && action->isChecked() != state.checked)
            action->setChecked(state.checked);
    }
    if (find_box_)
        find_box_->setEnabled(context.ready && !save_locked_);
    // "終了" names the progress it will fill in.
    if (QAction* complete = Action(kIdComplete)) {
        const QString text = QString::fromStdWString(CompleteCommandText(doc_));
        if (complete->text() != text)
            complete->setText(text);
    }
    UpdateFrameTitle();
}

void MainFrame::Cmd(int id)
{
    Trace("Cmd(" + std::to_string(id) + ")");
    const CommandScope scope(*this);
    // The agreement to the offer holds for the command it posted only.
    const bool agreed = id == viewcmd::kEmptyRecycler && std::exchange(recycler_offer_agreed_, false);
    // A key or a queued command while a save runs: only what leaves the
    // document alone goes on.
    if (IsSaving() && (viewcmd::IsViewCommand(id) || !RunsDuringSave(id)))
        return;
    // What was typed into a field of the property pane goes to its task
    // before the command acts.
    LeaveFieldBeforeCommand(id);
    // The countdowns wait while a command runs.
    ResetTimerForSave(false);
    for (const PaneInfo& pane : Panes()) {
        if (id == pane.toggle) {
            QDockWidget* dock = Pane(pane.pane);
            dock->setVisible(!dock->isVisibleTo(this));
            ResetTimerForSave(true);
            RefreshCommands();
            return;
        }
    }
    if (viewcmd::IsViewCommand(id)) {
        // The views' commands run in the active view; emptying the bin that
        // the user agreed to in the idle pass's offer asks nothing more.
        if (CVornView* view = view_host_ ? view_host_->ActiveView() : nullptr) {
            if (agreed)
                view->EmptyRecyclerCmd(false);
            else
                view->Cmd(id);
        }
        ResetTimerForSave(true);
        RefreshCommands();
        return;
    }
    switch (id) {
    case kIdAppExit:
        exit_requested_ = true;
        close();
        break;
    case kIdMenuBar:
        menu_bar_ = !menu_bar_;
        // Chosen from the menu bar shown for use, it simply stays.
        menu_bar_for_use_ = false;
        menuBar()->setVisible(menu_bar_);
        break;
    case kIdSplitView: {
        QList<int> sizes = splitter_->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        if (sizes.value(0) > 0)
            splitter_->setSizes({0, total});
        else {
            const int upper = std::max(64, height() / 2 - 34);
            splitter_->setSizes({upper, std::max(0, total - upper)});
        }
        break;
    }
    case kIdLayout1:
    case kIdLayout1 + 1:
    case kIdLayout1 + 2: Layout(id - kIdLayout1); break;
    case kIdLayoutReset: Layout(-1); break;
    case kIdFileSave:
    case kIdFileSaveAs:
        if (doc_) {
            // Save and Save As act on the file the title names: the current
            // file, or, while nothing is selected, the file that was current
            // last.
            CTask* const node = TitledFile();
            // The notices passed on before the save itself runs.
            auto notices = std::make_shared<size_t>(router_.TaskNoticeCount());
            // A file synchronised with a server: the save waits for the
            // transfers without holding the window.
            if (id == kIdFileSave && node != nullptr &&
                StartFrameSave(
                    node,
                    [this, node, notices]() {
                        *notices = router_.TaskNoticeCount();
                        return doc_->DoFileSave(node == doc_->current_file ? nullptr : node);
                    },
                    [this, notices](bool) { AfterSaveCommand(*notices); }))
                break;
            // The current file saves from the document's path name and
            // title, another from its own.
            if (id == kIdFileSave)
                doc_->DoFileSave(node == doc_->current_file ? nullptr : node);
            else if (node != nullptr)
                doc_->OnFileSaveAs(node);
            AfterSaveCommand(*notices);
        }
        break;
    case kIdFileOpen:
        if (doc_) {
            const std::wstring path = GetFrameDialogs().ChooseTaskFileOpenPath();
            if (!path.empty())
                OpenDocumentFile(path);
        }
        break;
    case kIdClearRecentFiles:
        if (recent_files_) {
            recent_files_->Clear();
            UpdateRecentFileMenu();
        }
        break;
    // The help menu's About box (HelpCommands).
    case kIdAppAbout: RunAboutBox(this); break;
    default: RunFrameCommand(id); break;
    }
    ResetTimerForSave(true);
    RefreshCommands();
}


bool MainFrame::SaveLayoutState()
{
    platform::RegistryHive hive;
    if (!LoadRegistryScope(platform::RegistryRoot::CurrentUser, hive))
        return false;
    const std::wstring key = WorkspaceKey();
    if (!hive.CreateKey(key))
        return false;
    auto put = [&hive, &key](const wchar_t* name, const QByteArray& bytes) {
        platform::RegistryValue value;
        value.name = name;
        value.type = platform::kRegBinary;
        value.data.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
        hive.SetValue(key, value);
    };
    put(L"State", saveState());
    put(L"Geometry", saveGeometry());
    if (splitter_)
        put(L"Splitter", splitter_->saveState());
    return SaveRegistryScope(platform::RegistryRoot::CurrentUser, hive);
}

bool MainFrame::RestoreWorkspace()
{
    platform::RegistryHive hive;
    if (!LoadRegistryScope(platform::RegistryRoot::CurrentUser, hive))
        return false;
    const platform::RegistryValue* value = hive.FindValue(WorkspaceKey(), L"Geometry");
    if (value != nullptr && value->type == platform::kRegBinary)
        restoreGeometry(QByteArray(value->data.data(), static_cast<qsizetype>(value->data.size())));
    // The views split as the last run left them.
    value = hive.FindValue(WorkspaceKey(), L"Splitter");
    if (splitter_ && value != nullptr && value->type == platform::kRegBinary)
        splitter_->restoreState(QByteArray(value->data.data(), static_cast<qsizetype>(value->data.size())));
    return RestoreLayoutState();
}

bool MainFrame::RestoreLayoutState()
{
    platform::RegistryHive hive;
    if (!LoadRegistryScope(platform::RegistryRoot::CurrentUser, hive))
        return false;
    const platform::RegistryValue* value = hive.FindValue(WorkspaceKey(), L"State");
    if (value == nullptr || value->type != platform::kRegBinary)
        return false;
    const QByteArray state(value->data.data(), static_cast<qsizetype>(value->data.size()));
    restoring_layout_ = true;
    const bool restored = restoreState(state);
    restoring_layout_ = false;
    RefreshCommands();
    return restored;
}

void MainFrame::Layout(int n)
{
    Trace("Layout(" + std::to_string(n) + ")");
    auto hideAll = [this](std::initializer_list<FramePane> list) {
        for (FramePane p : list)
            Pane(p)->hide();
    };
    if (n == -1) {
        if (!LoadRegistryLayout(L"layout.ini"))
            return;
        RestoreLayoutState();
        if (layout_ == 2)
            hideAll({FramePane::Property});
        if (layout_ == 1 || layout_ == 2)
            hideAll({FramePane::ToDo, FramePane::Network, FramePane::Shortcut, FramePane::Property2});
        RefreshCommands();
        return;
    }
    if (n < 0 || n > 2)
        return;
    const int old = layout_;
    layout_ = n;
    if (CVornApp* app = GetVornApp())
        app->GetProfile().Set(keys::FrameLayout, n);
    SaveLayoutState();
    SaveRegistryLayout(L"layout" + std::to_wstring(old) + L".ini");
    if (LoadRegistryLayout(L"layout" + std::to_wstring(n) + L".ini"))
        RestoreLayoutState();
    else
        Layout(-1);
    RefreshCommands();
}

void MainFrame::LoadFilters()
{
    filters_->Clear();
    filters_->Load(GetFilterFilePath());
}

void MainFrame::LoadProfile(bool reloading)
{
    UpdateConnectedState(true);
    // Creation has read the filters already; a settings change reads them
    // again (the views rebuild their tabs on the notice that follows).
    if (!reloading)
        LoadFilters();
    const CProfile* profile = Settings();
    if (!profile)
        return;
    SetTodoThreshold(profile->Get(keys::ToDoThreshold));
    if (idle_reset_)
        idle_reset_();
    GetAutoSaveClock().RestartForced();
    layout_ = profile->Get(keys::FrameLayout);
    std::wstring tray = profile->GetText(keys::FrameTasktray);
    for (wchar_t& c : tray)
        c = static_cast<wchar_t>(std::towlower(c));
    resident_in_tray_ = !(tray == L"false" || tray == L"0");
    if (resident_in_tray_)
        InsertTaskTrayIcon();
    else
        RemoveTaskTrayIcon();
    if (ready_ && status_bar_)
        status_bar_->update();
    GetAutoSaveClock().SetIntervals(AutoSaveClock::IntervalFromSeconds(profile->Get(keys::FileAutoSaveTimer)),
                                    AutoSaveClock::ForcedIntervalFromMinutes(
                                        profile->Get(keys::FileAutoSaveForceTimer)));
    if (ready_ && find_box_)
        find_box_->setFont(fonts::GetSharedFonts().main);
    if (doc_)
        doc_->reservation_enabled = profile->Get(keys::FileReservation);
}

void MainFrame::SaveProfile()
{
    CVornApp* app = GetVornApp();
    if (app == nullptr)
        return;
    CProfile& profile = app->GetProfile();
    profile.Set(keys::FrameReminderChecked, FormatUtcTimestamp(reminder_checked_));
    profile.Set(keys::FrameLayout, layout_);
    find_history_.Save(profile);
    if (view_host_)
        view_host_->SaveViewSettings();
}

void MainFrame::OnChangeProfile()
{
    if (doc_)
        doc_->ResetTaskCache();
    LoadProfile(false);
    static CProfile empty;
    const CProfile* profile = Settings();
    fonts::GetSharedFonts().Update(profile ? *profile : empty);
    if (transfer_)
        transfer_->Clear();
    calendar_day_ = -1;
    if (doc_ != nullptr)
        if (CCalendar* calendar = doc_->GetCalendar(nullptr, true)) {
            CivilDateTime civil;
            if (calendar->GetToday().GetCivil(civil))
                calendar_day_ = civil.day;
        }    if (profile_change_hook_)
        profile_change_hook_();
}

bool MainFrame::focusNextPrevChild(bool next)
{
    // The area of the window a control sits in, or none (the tool bar's
    // buttons, the status bar, a floating pane's own window).
    auto areaOf = [this](QWidget* widget, TabArea& area) {
        if (widget->window() != this)
            return false;
        if (find_box_ != nullptr && (widget == find_box_ || find_box_->isAncestorOf(widget))) {
            area = TabArea::FindBox;
            return true;
        }
        static constexpr std::pair<FramePane, TabArea> kPanes[] = {
            {FramePane::ToDo, TabArea::ToDo},           {FramePane::Shortcut, TabArea::Shortcut},
            {FramePane::Property, TabArea::Property},   {FramePane::Property2, TabArea::Property2},
            {FramePane::Network, TabArea::Network}};
        for (const auto& [pane, paneArea] : kPanes) {
            QDockWidget* dock = Pane(pane);
            if (dock != nullptr && dock->isAncestorOf(widget)) {
                area = paneArea;
                return true;
            }
        }
        for (int number = 0; number < 2 && view_host_; ++number) {
            CVornView* view = view_host_->View(number);
            if (view != nullptr && view->isAncestorOf(widget)) {
                area = number == 0 ? TabArea::UpperView : TabArea::LowerView;
                return true;
            }
        }
        return false;
    };
    // The stops: shown, enabled controls that take the focus by Tab
    // themselves (not through another), in the order of the focus chain; a
    // view folded away by the splitter (no height) and a tab bar's own
    // scroll buttons are no stops of their own.
    QWidget* focus = focusWidget();
    std::vector<QWidget*> widgets;
    std::vector<TabStop> stops;
    int current = -1;
    int made = 0;
    for (QWidget* widget = nextInFocusChain(); widget != nullptr && widget != this;
         widget = widget->nextInFocusChain(), ++made) {
        TabArea area{};
        if (!widget->isVisible() || widget->width() <= 0 || widget->height() <= 0 || !widget->isEnabled() ||
            !(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy() != nullptr || !areaOf(widget, area))
            continue;
        if (qobject_cast<QToolButton*>(widget) != nullptr && qobject_cast<QTabBar*>(widget->parentWidget()) != nullptr)
            continue;
        if (widget == focus)
            current = static_cast<int>(widgets.size());
        widgets.push_back(widget);
        stops.push_back({area, made});
    }
    if (current < 0 && focus != nullptr)
        for (size_t i = 0; i < widgets.size() && current < 0; ++i)
            if (widgets[i]->isAncestorOf(focus))
                current = static_cast<int>(i);
    const int to = NextTabStop(stops, current, next);
    if (to < 0)
        return QMainWindow::focusNextPrevChild(next);
    widgets[static_cast<size_t>(to)]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void MainFrame::UpdateStatusText()
{
    if (!status_bar_)
        return;
    // The folders' sums follow every change, also with nothing selected, so
    // that nothing is kept of a closed file.
    if (doc_)
        status_texts_.Follow(*doc_);
    CTask* task = doc_ ? doc_->GetSelectedTask() : nullptr;
    if (task == nullptr) {
        // The text of a task no longer selected (deleted, undone, hidden)
        // gives way to the idle prompt; a text the document put there stays.
        if (status_task_ != nullptr) {
            status_task_ = nullptr;
            status_text_.clear();
            status_bar_->SetPaneText(Q(kIdlePrompt));
        }
        return;
    }
    // A folder's text sums its whole subtree: its sums are kept while no
    // change reaches them.
    status_text_ = status_texts_.TextOf(*doc_, *task);
    status_task_ = task;
    status_bar_->SetPaneText(Q(status_text_));
}

void MainFrame::OnInplaceEdit(bool ended)
{
    inplace_editing_ = !ended;
    // While an in-place editor is open its own shortcuts come first.
    for (const auto& [id, action] : actions_)
        if (!action->shortcut().isEmpty())
            action->setShortcutContext(ended ? Qt::WindowShortcut : Qt::WidgetShortcut);
}

void MainFrame::EmptyChangedTasks()
{
    if (doc_)
        doc_->ClearModifiedTasks();
}

intptr_t MainFrame::OnAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return router_.SendAppMessage(message, wParam, lParam);
}

void MainFrame::closeEvent(QCloseEvent* event)
{
    CVornApp* app = GetVornApp();
    if (!unattended_close_ && (!ready_ || (app != nullptr && !app->IsStartupComplete()))) {
        event->ignore();
        return;
    }
    if (resident_in_tray_ && !exit_requested_ && !unattended_close_) {
        // Resident in the tray: a close only puts the window away.
        WriteHeartbeat(L"(MC)");
        minimise_requested_ = true;
        SaveProfile();
        SaveLayoutState();
        event->ignore();
        showMinimized();
        OnMinimised();
        return;
    }
    if (upload_wait_timer_ != nullptr && upload_wait_timer_->isActive()) {
        // The end waits for the attachments' uploads; it goes on itself.
        event->ignore();
        return;
    }
    if (IsSaving()) {
        if (close_save_) {
            // The close already waits for its own save.
            close_save_exit_ = close_save_exit_ || exit_requested_;
            event->ignore();
            return;
        }
        // The save's transfers end first; the close then asks its
        // questions as usual.
        close_after_save_ = true;
        exit_after_save_ = exit_after_save_ || exit_requested_;
        event->ignore();
        return;
    }
    exit_after_save_ = false;
    QPointer<QWidget> left = LeaveFieldBeforeClose();
    // A close that resumes after its save gives back the field its start
    // left, wherever the save's lock moved the focus meanwhile.
    if (QPointer<QWidget> before = std::exchange(close_left_field_, nullptr); close_resumes_ && before)
        left = before;
    if (doc_ != nullptr) {
        const CloseQuestions answer = AskCloseQuestions();
        if (answer == CloseQuestions::kSaving) {
            // A synchronised file's save waits for the server; the close
            // goes on once it has saved.
            close_left_field_ = left;
            event->ignore();
            return;
        }
        if (answer == CloseQuestions::kRefused) {
            // A refused save keeps the window, and the edits declined at
            // the close; the next close asks again.
            doc_->KeepDeclinedWorkingCopies();
            exit_requested_ = false;
            uploads_waited_ = false;
            if (left)
                left->setFocus(Qt::OtherFocusReason);
            event->ignore();
            return;
        }
        // The attachments the saves stored go up before the program ends.
        if (StartUploadWait()) {
            event->ignore();
            return;
        }
    }
    if (doc_ != nullptr)
        doc_->PreCloseFrame();
    closing_ = true;
    if (timer_)
        timer_->stop();
    SaveProfile();
    SaveLayoutState();
    if (GetMainWindowTarget() == &router_)
        SetMainWindowTarget(nullptr);
    event->accept();
    if (unattended_closed_)
        std::exchange(unattended_closed_, {})();
}
