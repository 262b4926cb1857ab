// CVornView: construction, the initial update, the program's messages, the
// tab strip, the layout of the controls, the chart settings and metrics.
#include "view/VornView.h"

#include "document/DocChange.h"
#include "document/VornDoc.h"
#include "foundation/app/AppMessages.h"
#include "foundation/app/VornApp.h"
#include "foundation/base/LogFile.h"
#include "foundation/settings/Profile.h"
#include "model/Calendar.h"
#include "model/TaskFilterSet.h"
#include "model/TodoThreshold.h"
#include "view/ChartCellRender.h"
#include "view/ChartDates.h"
#include "view/ChartIcons.h"
#include "view/ChartMetrics.h"
#include "view/ChartPrinter.h"
#include "view/ColorScheme.h"
#include "view/DlgEditValuePopup.h"
#include "view/SharedChartObjects.h"
#include "view/ViewHost.h"
#include "view/ViewTabs.h"
#include "view/VornListCtrl.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QTabBar>

#include <algorithm>

namespace {

// Null when no application object exists, so each ScopeTrace in this file may be handed a null
// log.
app::logfile* TraceLog()
{
    CVornApp* app = GetVornApp();
    return app ? &app->GetLog() : nullptr;
}

CProfile& Store()
{
    // Without an application object, every caller shares this one static profile. The returned
    // reference therefore stays valid after the call, and a value set through it is seen by the
    // next Store().
    static CProfile empty;
    CVornApp* app = GetVornApp();
    return app ? app->GetProfile() : empty;
}

// The views that exist, in order of construction.
std::vector<CVornView*>& LiveViews()
{
    // The pointers don't own their views: the constructor adds this and the destructor removes it.
    // Callers thus see live views only, including one whose constructor is still running.
    static std::vector<CVornView*> views;
    return views;
}

} // namespace

// A null host is replaced by DefaultViewHost(), so host_ is used without a null test everywhere
// below. doc_ may be null and is tested before each use. Number 1 is the view that loads what all
// views share (icons, colors, the chart cell renderer); another view relies on that having been
// done.
CVornView::CVornView(CVornDoc* doc, ViewHost* host, int number, QWidget* parent)
    : QWidget(parent), doc_(doc), host_(host ? host : &DefaultViewHost()), number_(number),
      chart_(&GetSharedChartRender(), doc), printer_(std::make_unique<ChartPrinter>(this, doc))
{
    setObjectName(number == 0 ? QStringLiteral("UpperView") : QStringLiteral("LowerView"));
    LiveViews().push_back(this);
    // Qt no longer clears the background, so the view has to cover its own area: paintEvent fills
    // the tab strip and the list covers the rest.
    setAttribute(Qt::WA_OpaquePaintEvent);
    CProfile& store = Store();
    ChartMetrics& metrics = GetChartMetrics();
    if (CVornApp* app = GetVornApp()) {
        // The floors keep a day column usable with small text: a default_day_width of 10 becomes
        // 14, while 20 stays 20.
        metrics.short_day_width = std::max(14, app->GetChartTextMetrics().default_day_width);
        metrics.medium_day_width = std::max(8, app->GetChartTextMetrics().min_day_width);
    }
    // A row is at least 16 pixels high, so a host answering 12 gives 16. The metrics are shared by
    // all views, hence the copy there as well.
    row_height_ = std::max(16, host_->RowHeight());
    metrics.row_height = row_height_;

    // Default chart date, visible days, the view's flags and the metrics.
    week_offset_ = store.Get(keys::CalendarWeekOfst);
    // Reads week_offset_, so the setting has to be loaded before this call.
    default_date_ = ComputeDefaultDate();
    chart_date_ = default_date_;
    last_painted_chart_date_ = chart_date_;
    visible_days_ = 60.0;
    fill_holidays_ = store.Get(keys::ViewFillHoliday);
    auto_seek_ = store.Get(keys::ViewAutoSeek);

    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("FilterTabs"));
    tabs_->setDrawBase(false);
    tabs_->setExpanding(false);
    tabs_->setUsesScrollButtons(true);
    tabs_->setFocusPolicy(Qt::NoFocus);
    tabs_->installEventFilter(this);
    // Runs for clicks and for setCurrentIndex alike. building_tabs_ mutes it while the code itself
    // rebuilds or moves the strip, and the index is negative when the bar has no tabs left.
    // previous_tab_ is saved before current_tab_ changes, because OnTabChange goes back to it when
    // the plus tab was chosen.
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
        if (building_tabs_ || index < 0)
            return;
        previous_tab_ = current_tab_;
        current_tab_ = index;
        OnTabChange(index, true);
    });

    header_ = new CVornHeaderCtrl(*this);
    list_ = new CVornListCtrl(*this, doc_, this);
    list_->setObjectName(QStringLiteral("TaskList"));
    list_->SetViewNumber(number_);
    list_->SetHeader(header_);
    pens_.SetHost(host_);
    list_->SetPenHandler(&pens_);
    // The list's filter sees its keys and focus changes; resizes of the rows' area arrive at the
    // viewport, which needs a filter of its own.
    list_->installEventFilter(this);
    list_->viewport()->installEventFilter(this);

    // Comes after the header and the list exist, since it also updates the header's fonts and
    // gives the list its header height.
    LoadChartMetrics();
    if (number_ == 1) {
        LoadChartIcons();
        ReloadChartColors(store);
    }
    // Needs the color scheme, so it follows the reload above.
    MakeTreePens();
}

CVornView::~CVornView()
{
    ScopeTrace trace(TraceLog(), "CVornView::~CVornView");
    // Both saves run while the list and the columns still exist.
    SaveViewSettings();
    SaveColumnWidths();
    std::vector<CVornView*>& live = LiveViews();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    // Which view sized a column last counts only while the views live.
    if (live.empty())
        ColumnSizers().clear();
    // The list and its header ask this view while they exist: they go
    // before the members they would ask about.
    list_->removeEventFilter(this);
    // With the filters gone, events sent during the deletion below no longer reach eventFilter,
    // which works through list_.
    list_->viewport()->removeEventFilter(this);
    tabs_->removeEventFilter(this);
    // Deleted by hand because Qt would delete this child only in the QWidget base destructor,
    // after this class's own members are gone.
    delete list_;
    list_ = nullptr;
    header_ = nullptr;
}

// The document's calendar may set its own "today", which wins over the system date when it is
// valid. The result also depends on week_offset_, so callers load that first.
DateValue CVornView::ComputeDefaultDate() const
{
    DateValue today = DateValue::Today();
    if (doc_) {
        if (CCalendar* calendar = doc_->GetCalendar(nullptr, true); calendar && calendar->GetToday().IsValid())
            today = calendar->GetToday();
    }
    return DefaultChartDate(today, week_offset_);
}

// Does its work once. Until initialised_ is set, OnAppMessage and OnDocChange return without
// acting, so nothing reaches half-built tabs or columns.
void CVornView::OnInitialUpdate()
{
    ScopeTrace trace(TraceLog(), "CVornView::OnInitialUpdate");
    if (initialised_)
        return;
    if (doc_)
        doc_->SetModifiedFlag(false);
    list_->ResetLastSelectedItem();
    CProfile& store = Store();
    tabs_->setFont(host_->LargeFont());
    list_->EditPopup().CloseEdit();
    // The tabs must exist before the start tab is chosen, because the strip can only select an
    // index it holds.
    BuildTabs();
    const int tab = StartTab(store.Get(keys::ViewTab), store.Get(keys::ChartSaveTab),
                             host_->GetFilterSet());
    SetCurrentTabSilently(tab);
    header_->UpdateFonts();
    LayoutColumns();
    ApplyChartSettings(true);
    // Set before the announcement below, as OnDocChange drops whatever arrives earlier.
    initialised_ = true;
    if (number_ == 1)
        AnnounceTasksChanged(this);
}

int CVornView::CurrentTab() const { return current_tab_; }

// Moves the strip without running OnTabChange; a caller that wants the rows to follow calls that
// itself. The index is read back from the bar, which ignores one it doesn't have, so current_tab_
// matches what is shown, or is 0 for an empty bar. previous_tab_ takes the same value.
void CVornView::SetCurrentTabSilently(int tab)
{
    building_tabs_ = true;
    tabs_->setCurrentIndex(tab);
    building_tabs_ = false;
    current_tab_ = tabs_->currentIndex() < 0 ? 0 : tabs_->currentIndex();
    previous_tab_ = current_tab_;
}

void CVornView::BuildTabs()
{
    const CTaskFilterSet* filters = host_->GetFilterSet();
    const int remembered = current_tab_;
    // Removing and adding tabs makes the bar change its current index by itself; without the flag
    // each such step would run as a tab change and store a wrong tab.
    building_tabs_ = true;
    tabs_->setUpdatesEnabled(false);
    while (tabs_->count() > 0)
        tabs_->removeTab(0);
    for (const std::wstring& text : BuildTabTexts(filters))
        tabs_->addTab(QString::fromStdWString(text));
    tabs_->setUpdatesEnabled(true);
    building_tabs_ = false;
    // The filter set may have shrunk since the tab was chosen, so the remembered index is clamped
    // to the new strip.
    SetCurrentTabSilently(ClampTab(remembered, filters));
}

void CVornView::SelectTab(int tab)
{
    if (tab < 0 || tab >= tabs_->count() || tab == current_tab_)
        return;
    tabs_->setCurrentIndex(tab); // runs the change as a click does
}

// Shows the rows of a newly current tab. The strip's signal passes fromStrip as true; a change
// asked for by UM_SELECT_FILE_TAB passes false, and then no notice is sent out in turn.
void CVornView::OnTabChange(int tab, bool fromStrip)
{
    // Read before anything changes, so that both ways out can give the list its focus back.
    const bool hadFocus = list_->hasFocus();
    const CTaskFilterSet* filters = host_->GetFilterSet();
    // The plus tab holds no rows: it opens the filter list, and the strip returns to the tab shown
    // before. Leaving here also keeps its index out of the stored ViewTab.
    if (tab == PlusTabIndex(filters)) {
        SetCurrentTabSilently(previous_tab_);
        host_->PostCommand(kCmdFilterList);
        if (hadFocus)
            list_->setFocus();
        return;
    }
    seen_generation_ = -1;
    Store().Set(keys::ViewTab, tab);
    UpdateList(true);
    if (hadFocus)
        list_->setFocus();
    if (fromStrip) {
        VornApp::NotifySelectFileTab(this, tab, kTabOrigin);
        VornApp::NotifySelectionChangedEx(nullptr, 2);
    }
}

// Returning true consumes the event. Context menus on the strip and the list's accelerator keys
// end here; focus and resize events are only observed and go on to their widget.
bool CVornView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tabs_ && event->type() == QEvent::ContextMenu) {
        const auto* menu = static_cast<QContextMenuEvent*>(event);
        int index = 0;
        if (EditFiltersIndexForTab(tabs_->tabAt(menu->pos()), host_->GetFilterSet(), index)) {
            if (AppMessageTarget* main = GetMainWindowTarget())
                main->PostAppMessage(UM_EDIT_FILTERS, static_cast<uintptr_t>(static_cast<intptr_t>(index)), 0);
        }
        // Consumed even where the click met no tab that can be edited.
        return true;
    }
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        // The list's own accelerators, as enabled as their commands.
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only Shift, Ctrl and Alt count. Qt also flags keypad keys with a modifier, which would
        // otherwise make a plain keypad key look modified.
        const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        const int command = viewcmd::ListAcceleratorCommand(key->key(), mods != Qt::NoModifier);
        // While the edit popup is open the keys are left alone, so typing doesn't start commands.
        if (command != 0 && !list_->EditPopup().IsOpen()) {
            if (GetCommandState(command).enabled)
                host_->SendCommand(command);
            // A disabled command still swallows its key, so the list doesn't act on it in another
            // way.
            return true;
        }
    }
    if (watched == list_ && event->type() == QEvent::FocusIn) {
        // The shared metrics and the host both record the active view; they are updated together
        // here.
        GetChartMetrics().active_view = number_;
        host_->ActivateView(this);
    }
    if (watched == list_ && event->type() == QEvent::FocusOut)
        list_->viewport()->update();
    // The list lays its rows out when it shows, which may come after this
    // view was sized (a view sized before its window shows): the chart
    // follows the rows' area, not the view.
    if (list_ && watched == list_->viewport() && event->type() == QEvent::Resize)
        FitChartGeometry();
    return QWidget::eventFilter(watched, event);
}

// Handles what concerns the view, then passes the message on to the list. UM_SELECT_FILE_TAB ends
// here and is not passed on. The result is 0 in every case.
intptr_t CVornView::OnAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (!initialised_)
        return 0;
    const void* sender = reinterpret_cast<const void*>(wParam);
    switch (message) {
    case UM_SELECT_FILE_TAB: {
        // Only the active view follows the request; the other keeps its tab.
        if (!IsActiveView())
            return 0;
        const int tab = RequestedTab(lParam, host_->GetFilterSet());
        if (tab >= 0 && tab != current_tab_) {
            previous_tab_ = current_tab_;
            SetCurrentTabSilently(tab);
            OnTabChange(tab, false);
        }
        return 0;
    }
    case UM_SELECTION_CHANGED: OnSelchangeTask(sender, lParam); break;
    case UM_FILE_NEW_DONE:
        if (IsActiveView())
            list_->BeginCellEdit(0);
        break;
    case UM_SETTINGS_CHANGED: OnChangeProfile(); break;
    case UM_FOCUS_VIEW:
        if (IsActiveView())
            list_->setFocus();
        break;
    default:
        // Both ends are included: WM_APP + 24 still goes to the list, WM_APP + 25 is dropped.
        if (message < WM_APP || message > WM_APP + 24)
            return 0;
        break;
    }
    list_->OnAppMessage(message, wParam, lParam);
    return 0;
}

void CVornView::OnDocChange(const DocChange& change)
{
    if (!initialised_)
        return;
    // The flag is false only for a change of settings, where no task was touched.
    OnModifiedTask(change.sender, change.kind != DocChangeKind::Settings);
    list_->OnTasksModified();
}

// Puts the tab strip on top and gives the list the rest. With tabs 22 pixels high the strip takes
// 26, and a view of 400 leaves the list 374. Without tabs 16 stands in for the tab height. In a
// view lower than the strip the list gets height 0, not a negative one.
void CVornView::LayoutControls()
{
    const QRect client = rect();
    const int h = tabs_->count() > 0 ? tabs_->tabRect(0).height() : 16;
    tabs_->setGeometry(client.left() - 1, client.top(), client.width() + 4, h + 4);
    tab_strip_height_ = h + 4;
    list_->setGeometry(client.left(), client.top() + tab_strip_height_, client.width(),
                       std::max(0, client.height() - tab_strip_height_));
    list_->FitChartColumn();
}

void CVornView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Rows that went stale while the view couldn't be seen are collected when it shows, unless it
    // is still folded away.
    if (rows_stale_ && !IsFoldedAway())
        UpdateList();
}

void CVornView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Dropped first because EnsureMemoryImage only enlarges an existing image; this is how it can
    // become smaller.
    memory_ = QImage();
    EnsureMemoryImage();
    LayoutControls();
    ApplyChartSettings(false);
    chart_.ResetCache();
    update();
    // Unfolded: the rows left stale meanwhile are collected now.
    if (rows_stale_ && !IsFoldedAway())
        UpdateList();
}

void CVornView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), tab_strip_height_), palette().color(QPalette::Button));
}

// Keeps the image at least as large as the rows' area, and at least 1 by 1, since an empty QImage
// is null. It grows in each direction separately: an image of 800 by 300 and a viewport of 600 by
// 400 give 800 by 400. A new image has lost its drawing, so the chart's cache is reset with it.
void CVornView::EnsureMemoryImage()
{
    const QSize size = list_ ? list_->viewport()->size().expandedTo(QSize(1, 1)) : QSize(1, 1);
    if (memory_.isNull() || memory_.width() < size.width() || memory_.height() < size.height()) {
        memory_ = QImage(size.expandedTo(memory_.size()), QImage::Format_RGB32);
        memory_.fill(palette().color(QPalette::Button));
        chart_.ResetCache();
    }
}

// One color for each of the two row backgrounds, index 0 for kColorBg and 1 for kColorBgOdd. They
// are computed from the scheme, so they have to be made again after it changes; ApplyChartSettings
// does so.
void CVornView::MakeTreePens()
{
    const ColorScheme& scheme = GetColorScheme();
    tree_pens_[0] = ToQColor(BlendSchemeColor(0x40404040u, scheme.GetColor(0, kColorBg)));
    tree_pens_[1] = ToQColor(BlendSchemeColor(0x40404040u, scheme.GetColor(0, kColorBgOdd)));
}

// Brings this view's chart in line with the profile and the shared metrics. The week offset is
// folded into 0 to 6, because % keeps the sign in C++: -3 gives 4, and 9 gives 2.
void CVornView::ApplyChartSettings(bool resetRenderer)
{
    CProfile& store = Store();
    chart_.LoadSettings(store);
    chart_.SetCollapse(store.Get(keys::ChartCollapse), store.Get(keys::ChartCollapseTop));
    chart_.SetProgressLine(GetChartMetrics().progress_line);
    // The week marks start on the same weekday as the default chart date.
    chart_.SetWeekOffset(((week_offset_ % 7) + 7) % 7);
    const ChartMetrics& metrics = GetChartMetrics();
    // The cell renderer is shared by the views, so view 1 alone clears and resizes it.
    if (resetRenderer && number_ == 1) {
        day_values_valid_ = false;
        CChartCellRender& render = GetSharedChartRender();
        render.ClearCache();
        render.SetCellSize(metrics.effective_day_width, row_height_);
        render.SetGlobalLineWidth(metrics.line_width);
    }
    MakeTreePens();
    FitChartGeometry();
}

// Takes its size from the list's viewport. Every measure is at least 1, so a list that is hidden
// or not laid out yet never gives the chart an empty cell or area.
void CVornView::FitChartGeometry()
{
    const QSize client = list_->viewport()->size();
    chart_.SetGeometry(std::max(1, GetChartMetrics().effective_day_width), row_height_, std::max(1, client.width()),
                       std::max(1, client.height()));
}

// Loads the metrics, then measures text in the header font, since the widths that fit depend on
// the font actually found. The point size is kept in tenths: 90 means 9.0 points. The :: is needed
// because this method hides the free function of the same name.
void CVornView::LoadChartMetrics()
{
    ChartMetrics& metrics = GetChartMetrics();
    ::LoadChartMetrics(metrics, Store());
    QFont font(QStringLiteral("ＭＳ ゴシック"));
    font.setPointSizeF(metrics.header_font_tenths / 10.0);
    const QFontMetrics fm(font);
    ChartTextMeasure measure;
    measure.digit_width = fm.horizontalAdvance(QLatin1Char('8'));
    measure.digit_height = fm.height();
    measure.kanji_width = fm.horizontalAdvance(QStringLiteral("金"));
    ApplyChartTextMeasure(metrics, measure);
    if (header_) {
        // Fonts first, so that the height asked for next belongs to the new ones.
        header_->UpdateFonts();
        list_->SetHeaderHeight(header_->HeaderHeight());
    }
}

// Works out the zoomed day width in the shared metrics and redraws the views of this document with
// it. Call it after day_width or zoom_percent changes.
void CVornView::ApplyDayWidth()
{
    ChartMetrics& metrics = GetChartMetrics();
    metrics.effective_day_width = ZoomedDayWidth(metrics.day_width, metrics.zoom_percent);
    // Every view of the document shows the new width.
    const std::vector<CVornView*> views = LiveViews();
    // Runs over a copy, so a change to LiveViews() meanwhile can't invalidate the loop.
    for (CVornView* view : views) {
        if (view->doc_ != doc_)
            continue;
        view->ApplyChartSettings(true);
        view->Redraw();
    }
}

// Loads everything taken from the profile again, in the order of dependence: the week offset
// before the default date, colors before the pens made in ApplyChartSettings, tabs and columns
// before the rows. The chart goes back to its default date.
void CVornView::OnChangeProfile()
{
    ScopeTrace trace(TraceLog(), "CVornView::OnChangeProfile");
    CProfile& store = Store();
    LoadChartMetrics();
    week_offset_ = store.Get(keys::CalendarWeekOfst);
    default_date_ = ComputeDefaultDate();
    SetChartDateValue(default_date_);
    row_height_ = std::max(16, host_->RowHeight());
    GetChartMetrics().row_height = row_height_;
    // Holds back painting until the layout is complete, so no intermediate state shows.
    setUpdatesEnabled(false);
    if (number_ == 1) {
        SetTodoThreshold(store.Get(keys::ToDoThreshold));
        ReloadChartColors(store);
    }
    for (const auto& column : columns_)
        column->LoadSettings(store);
    // Cleared here as well, because SetChartDateValue does so only when the date differs, and
    // other settings have changed too.
    day_values_valid_ = false;
    // Saved before LayoutColumns, so that widths the user has set aren't lost when the columns are
    // laid out again.
    SaveColumnWidths();
    tabs_->setFont(host_->LargeFont());
    BuildTabs();
    LayoutColumns();
    ApplyChartSettings(true);
    UpdateList();
    // One pixel narrower and back again: the width ends as it was, but the list goes through a
    // resize and lays itself out anew.
    list_->resize(list_->width() - 1, list_->height());
    list_->resize(list_->width() + 1, list_->height());
    setUpdatesEnabled(true);
    Redraw();
}

void CVornView::OnIdle()
{
    list_->OnIdle();
    header_->OnIdle();
}

// The list and the header paint on their own viewports, so updating the view alone would refresh
// only the tab strip. The cache is reset before the repaints, which Qt runs later.
void CVornView::Redraw()
{
    ScopeTrace trace(TraceLog(), "CVornView::Redraw");
    list_->FitChartColumn();
    chart_.ResetCache();
    list_->viewport()->update();
    header_->viewport()->update();
    update();
}

// Sets the date without repainting; the cached day values are given up only when the date really
// differs.
void CVornView::SetChartDateValue(const DateValue& date)
{
    if (ChartDateDiffers(date, chart_date_))
        day_values_valid_ = false;
    chart_date_ = date;
}

void CVornView::SetChartDate(const DateValue& date)
{
    // Compared first, since the next call overwrites chart_date_.
    const bool moved = ChartDateDiffers(date, chart_date_);
    SetChartDateValue(date);
    // The calendar header shows the dates above the rows: it follows at once.
    if (moved && header_)
        header_->viewport()->update();
}

// At least 1, so callers can divide by it.
int CVornView::GetDayWidth() const { return std::max(1, GetChartMetrics().effective_day_width); }

bool CVornView::IsActiveView() const { return host_->IsActiveView(this); }

bool CVornView::IsMainWindowActive() const { return host_->IsMainWindowActive(); }

QString CVornView::GetHoverText() const { return QString::fromStdWString(header_->HoverText()); }

void CVornView::PostViewCommand(int command) { host_->PostCommand(command); }

void CVornView::SendMainCommand(int command) { host_->SendCommand(command); }

void CVornView::PostMainCommand(int command) { host_->PostCommand(command); }

int CVornView::RunListMenu(ListMenu menu, const QPoint& global) { return host_->RunMenu(static_cast<int>(menu), global); }

void CVornView::OnHeaderTracked(bool ended)
{
    // The columns whose width the drag changed are this view's to keep.
    for (size_t i = 0; i + 1 < columns_.size() && i < layout_.columns.size(); ++i)
        if (columns_[i]->width != list_->ColumnWidth(static_cast<int>(i)))
            ColumnSizers()[ColumnWidthKey(layout_.columns[i])] = number_;
    // Runs during the drag too, so the columns follow the mouse; the widths are stored only once
    // the drag has ended.
    RefreshColumnWidths();
    // Kept at once, so that a view that lays its columns out again before
    // the end reads the width the user chose.
    if (ended)
        StoreColumnWidths();
    Redraw();
}

bool CVornView::IsOverShortcutPane(const QPoint& global) const { return host_->IsOverShortcutPane(global); }

void CVornView::RefreshShortcutPane() { host_->RefreshShortcutPane(); }

void CVornView::QueueSelectionNotice() { host_->QueueSelectionNotice(list_); }

// ---- the calendar header's questions ----------------------------------------------------

void CVornView::DragChartDate(const DateValue& date)
{
    // draw_all_ stays false from here until EndChartDrag, which therefore has to follow every
    // drag. Only the rows are repainted at each step.
    SetChartDateValue(date);
    draw_all_ = false;
    list_->viewport()->update();
}

void CVornView::EndChartDrag()
{
    // Back to full drawing: the cache may hold what was drawn during the drag, so it is reset
    // before the final repaint.
    draw_all_ = true;
    chart_.ResetCache();
    list_->viewport()->update();
}

// The calendar of the file that holds the selected task. With nothing selected it is the same
// lookup as in ComputeDefaultDate, and without a document it is null.
CCalendar* CVornView::ScaleCalendar()
{
    if (!doc_)
        return nullptr;
    CTask* selected = doc_->GetSelectedTask();
    return doc_->GetCalendar(selected ? doc_->GetFileNode(selected) : nullptr, true);
}

// The width as set, before the zoom; EffectiveDayWidth gives the zoomed one.
int CVornView::ConfiguredDayWidth() const { return GetChartMetrics().day_width; }

int CVornView::EffectiveDayWidth() const { return GetDayWidth(); }

int CVornView::MediumDayWidth() const { return GetChartMetrics().medium_day_width; }

int CVornView::HeaderFontTenths() const { return GetChartMetrics().header_font_tenths; }

// The constructor makes the header before the list, so the header's questions allow for list_
// being null.
bool CVornView::IsListFocused() const { return list_ && list_->hasFocus(); }

int CVornView::ListHoveredDay() const { return list_ ? list_->HoveredDay() : -1; }

void CVornView::OnHeaderPress()
{
    // A press on the header takes the focus away from an open edit popup.
    if (list_ && list_->EditPopup().IsOpen())
        list_->setFocus();
}

void CVornView::OnCaptionClick(int column)
{
    // The index comes from the header and is checked against the layout before it is used.
    if (column < 0 || column >= static_cast<int>(layout_.columns.size()))
        return;
    if (!doc_ || !doc_->CanSortTask())
        return;
    const int command = CaptionSortCommand(layout_.columns[static_cast<size_t>(column)]);
    // A command of 0 means that a click on this column's caption sorts nothing.
    if (command != 0)
        host_->SendCommand(command);
}
