#include "panes/Property.h"

#include "panes/PaneMessages.h"
#include "panes/PropPage.h"
#include "panes/PropPageMisc.h"
#include "panes/PropPagePending.h"
#include "panes/ScrollWnd.h"
#include "view/SharedFonts.h"

#include "foundation/app/AppMessages.h"
#include "foundation/app/VornApp.h"
#include "foundation/settings/Profile.h"

#include <QApplication>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTabBar>

namespace {

// The size of the dialog before the selector lays it out, and of a page
// whose own class does not give one.
constexpr QSize kDialogSize(200, 150);
constexpr QSize kPendingPageSize(240, 320);
// The dialog keeps this much free below its tab control.
constexpr int kBottomMargin = 4;

uint32_t TabSetting()
{
    CVornApp* app = GetVornApp();
    return app != nullptr ? property::ReadTabSetting(app->GetProfile()) : property::kDefaultTabSetting;
}

} // namespace

CProperty::CProperty(property::Kind kind, CVornDoc* doc, QWidget* parent)
    : QWidget(parent), kind_(kind), doc_(doc), tabs_(new QTabBar(this))
{
    tabs_->setObjectName(QStringLiteral("tabs1000"));
    tabs_->setDrawBase(true);
    tabs_->setExpanding(false);
    tabs_->setUsesScrollButtons(true);
    resize(kDialogSize);
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) { OnTabChanged(index); });
}

CProperty::~CProperty()
{
    building_ = true;
}

void CProperty::Init()
{
    tabs_->setFont(fonts::GetSharedFonts().TabFont());
    {
        const QSignalBlocker block(tabs_);
        tabs_->addTab(QStringLiteral(" "));
    }
    tabs_->raise();
    Rebuild();
}

bool CProperty::Rebuild()
{
    const uint32_t mask = property::ApplyTabMask(TabSetting(), kind_);
    if (mask == tab_mask_)
        return false;
    building_ = true;
    previous_tab_ = 0;
    ClearPages();
    BuildPages(mask);
    {
        const QSignalBlocker block(tabs_);
        tabs_->addTab(QString::fromWCharArray(property::kOptionsTabCaption));
    }
    building_ = false;
    LayoutPages();
    current_tab_ = -1;
    SelectTab(0);
    return true;
}

void CProperty::ClearPages()
{
    for (Entry& entry : entries_)
        delete entry.window; // a host deletes its page with it; null when not made
    entries_.clear();
    tab_of_bit_.clear();
    tab_mask_ = 0;
}

CPropPage* CProperty::CreatePage(const property::PageSpec& spec)
{
    // The misc page serves the task and the file property alike.
    if (spec.bit == property::kPageMisc)
        return new CPropPageMisc(doc_);
    return new CPropPagePending(spec.dialog_id, QString::fromWCharArray(spec.name), kPendingPageSize, doc_);
}

void CProperty::BuildPages(uint32_t mask)
{
    const std::vector<property::PageSpec> specs = property::PagesForMask(kind_, mask);
    for (const property::PageSpec& spec : specs) {
        Entry entry;
        entry.spec = spec;
        tab_of_bit_[spec.bit] = static_cast<int>(entries_.size());
        tab_mask_ |= spec.bit;
        entries_.push_back(entry);
    }
    const QSignalBlocker block(tabs_);
    while (tabs_->count() > 0)
        tabs_->removeTab(0);
    for (const property::PageSpec& spec : specs)
        tabs_->addTab(QString::fromWCharArray(spec.caption));
}

void CProperty::EnsurePage(Entry& entry) const
{
    if (entry.window != nullptr)
        return;
    auto* self = const_cast<CProperty*>(this);
    const property::PageSpec& spec = entry.spec;
    const QRect area = DisplayArea();
    CPropPage* page = self->CreatePage(spec);
    entry.window = page;
    entry.target = page;
    entry.page = page;
    if (spec.placement == property::Placement::Direct) {
        page->setParent(self);
        page->setWindowTitle(QString::fromWCharArray(spec.name));
        page->setGeometry(area);
    } else {
        auto* host = new CScrollWnd(spec.host_id, self);
        host->setGeometry(area);
        host->AttachPage(page);
        entry.window = host;
        entry.target = host;
    }
    entry.window->hide();
    // Made now: it loads the selection's state when its tab is next shown
    // or left, as a hidden page told of a change does.
    page->RefreshOrMarkStale();
}

int CProperty::TabOfBit(uint32_t bit) const
{
    const auto it = tab_of_bit_.find(bit);
    return it == tab_of_bit_.end() ? -1 : it->second;
}

QWidget* CProperty::EntryAt(int index) const
{
    if (index < 0 || index >= PageCount())
        return nullptr;
    Entry& entry = entries_[static_cast<size_t>(index)];
    EnsurePage(entry);
    return entry.window;
}

CPropPage* CProperty::PageAt(int index) const
{
    if (index < 0 || index >= PageCount())
        return nullptr;
    Entry& entry = entries_[static_cast<size_t>(index)];
    EnsurePage(entry);
    return entry.page;
}

bool CProperty::IsPageBuilt(int index) const
{
    return index >= 0 && index < PageCount() && entries_[static_cast<size_t>(index)].window != nullptr;
}

QRect CProperty::DisplayArea() const
{
    const int top = tabs_->sizeHint().height();
    return QRect(0, top, width(), std::max(0, height() - kBottomMargin - top));
}

void CProperty::LayoutPages()
{
    tabs_->setGeometry(0, 0, width(), tabs_->sizeHint().height());
    const QRect area = DisplayArea();
    for (Entry& entry : entries_) {
        if (entry.window == nullptr)
            continue; // made later in the area of that moment
        if (entry.window->geometry() == area) {
            // Already in place: it lays itself out again all the same.
            QResizeEvent event(area.size(), area.size());
            QApplication::sendEvent(entry.window, &event);
        } else {
            entry.window->setGeometry(area);
            entry.window->raise();
        }
    }
}

void CProperty::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutPages();
}

void CProperty::mousePressEvent(QMouseEvent* event)
{
    QWidget* parent = parentWidget();
    if (parent != nullptr && !parent->hasFocus())
        parent->setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

void CProperty::SelectTab(int index)
{
    if (tabs_->count() == 0)
        return;
    index = std::clamp(index, 0, tabs_->count() - 1);
    {
        const QSignalBlocker block(tabs_);
        tabs_->setCurrentIndex(index);
    }
    current_tab_ = index;
    QWidget* shown = ShowTab(index);
    // A dialog that is not on screen (the selector's other one, or one being
    // built before the frame shows) leaves the focus where it is.
    if (!isVisible())
        return;
    if (shown != nullptr) {
        for (const Entry& entry : entries_)
            if (entry.window == shown)
                entry.page->TakeFocus();
    } else if (QWidget* focus = QApplication::focusWidget()) {
        focus->clearFocus();
    }
}

void CProperty::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The current tab's page waited for the dialog to be on screen.
    if (current_tab_ >= 0 && current_tab_ < PageCount() && !IsPageBuilt(current_tab_))
        ShowTab(current_tab_);
}

QWidget* CProperty::ShowTab(int index)
{
    // The entry shown: the index counts the enabled entries (one not made
    // yet is enabled, as every page is when made).
    Entry* current = nullptr;
    int among = 0;
    for (Entry& entry : entries_) {
        if (entry.window != nullptr && !entry.window->isEnabled())
            continue;
        if (among++ == index) {
            current = &entry;
            break;
        }
    }
    // The page is made once the dialog is on screen (showEvent): a dialog
    // the selector keeps hidden, or a pane not shown, makes none.
    if (current != nullptr && isVisible())
        EnsurePage(*current);
    QWidget* shown = current != nullptr ? current->window : nullptr;
    for (Entry& entry : entries_) {
        if (entry.window == nullptr || !entry.window->isEnabled())
            continue;
        entry.target->OnAppMessage(UM_PAGE_SHOWN, &entry == current ? 1 : 0, 0);
    }
    for (Entry& entry : entries_) {
        if (entry.window == nullptr)
            continue;
        if (entry.window == shown) {
            entry.window->raise();
            entry.window->show();
        } else {
            entry.window->hide();
        }
    }
    return shown;
}

void CProperty::OnTabChanged(int index)
{
    if (building_ || index < 0)
        return;
    previous_tab_ = current_tab_ < 0 ? 0 : current_tab_;
    if (index == tabs_->count() - 1) {
        // The "＋" tab opens the options instead of a page.
        {
            const QSignalBlocker block(tabs_);
            tabs_->setCurrentIndex(previous_tab_);
        }
        if (AppMessageTarget* main = GetMainWindowTarget())
            main->PostAppMessage(UM_OPEN_OPTIONS, kOptionPagePropertyWindow, 0);
        return;
    }
    SelectTab(index);
}

void CProperty::MoveFocus(bool nextPage)
{
    if (entries_.empty())
        return;
    int focused = -1;
    for (int i = 0; i < PageCount(); ++i) {
        const Entry& entry = entries_[static_cast<size_t>(i)];
        if (entry.target != nullptr && entry.target->OnAppMessage(UM_PAGE_HAS_FOCUS, 0, 0) == 1) {
            focused = i;
            break;
        }
    }
    const int target = property::FocusTarget(tabs_->currentIndex(), PageCount(), focused, nextPage);
    SelectTab(target);
    Entry& entry = entries_[static_cast<size_t>(target)];
    EnsurePage(entry);
    entry.target->OnAppMessage(UM_PAGE_FOCUS, 0, 0);
}

intptr_t CProperty::OnAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case UM_FOCUS_PROPERTY: MoveFocus(true); return 0;
    case UM_FOCUS_PROPERTY_PAGE: MoveFocus(false); return 0;
    case UM_PROPERTY_REBUILD: Rebuild(); return 0;
    default: break;
    }
    if (message < kFirstPaneBroadcast || message > kLastPaneBroadcast)
        return 0;
    // A copy: a page's reaction must not disturb the walk.
    const std::vector<Entry> entries = entries_;
    for (const Entry& entry : entries)
        if (entry.target != nullptr)
            entry.target->OnAppMessage(message, wParam, lParam);
    return 0;
}

void CProperty::OnDocChange(const DocChange& change)
{
    const std::vector<Entry> entries = entries_;
    for (const Entry& entry : entries)
        if (entry.target != nullptr)
            entry.target->OnDocChange(change);
}
