/*
 * Keeps a tab bar and a task list in step with the document and the stored tab. current_tab_
 * decides what is listed: a tab change sets it first, then Rebuild collects the entries and fills
 * the list, and SyncSelection marks the row of the document's selected task. Choices made in the
 * list go the other way through OnListItemChanged, which selects the task in the document and
 * announces it. Without a profile no tab is stored, and without a document the list stays empty.
 */
#include "panes/BarShortcut.h"

#include "document/DocChange.h"
#include "panes/BarShortcutCtrl.h"
#include "panes/ShortcutEntries.h"

#include "view/SharedFonts.h"

#include "document/VornDoc.h"
#include "foundation/app/AppMessages.h"
#include "foundation/app/VornApp.h"
#include "foundation/settings/Profile.h"
#include "model/Task.h"

#include <QApplication>
#include <QScrollBar>
#include <QTabBar>

namespace {

CProfile* AppProfile()
{
    CVornApp* app = GetVornApp();
    return app != nullptr ? &app->GetProfile() : nullptr;
}

} // namespace

CBarShortcut::CBarShortcut(CVornDoc* doc, QWidget* parent)
    : QWidget(parent), doc_(doc), host_(std::make_unique<PaneHost>())
{
    setObjectName(QStringLiteral("ShortcutPane"));
    resize(220, 200);
    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("ShortcutTabs"));
    tabs_->setExpanding(false);
    tabs_->setDrawBase(false);
    tabs_->setFocusPolicy(Qt::NoFocus);
    tabs_->setFont(fonts::GetSharedFonts().TabFont());
    tabs_->setStyleSheet(QStringLiteral("QTabBar::tab { min-width: 70px; }"));
    for (const char* caption : {"ファイル", "ブックマーク", "最近の更新"})
        tabs_->addTab(QString::fromUtf8(caption));
    list_ = new CBarShortcutCtrl(doc_, this, this);
    QFont timeFont(QStringLiteral("ＭＳ ゴシック"));
    timeFont.setPointSize(9);
    list_->SetTimeFont(timeFont);
    // Connected after the tabs are in, because the first addTab makes tab 0 current and emits
    // currentChanged. changing_tab_ mutes the signal where the code sets the tab itself and does
    // the rest of the work on its own.
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
        if (!changing_tab_)
            OnTabChanged(index);
    });
    const CProfile* profile = AppProfile();
    int tab = 0;
    // A stored 7 becomes 2, the last of the three tabs. Without the save setting the pane starts
    // on tab 0.
    if (profile != nullptr && profile->Get(keys::ShortcutSaveTab))
        tab = std::clamp(profile->Get(keys::ShortcutTab), 0, tabs_->count() - 1);
    initialised_ = true;
    Layout();
    // current_tab_ is still -1 here, so this holds for tab 0 too and the list gets its first fill.
    if (tab != current_tab_) {
        changing_tab_ = true;
        tabs_->setCurrentIndex(tab);
        changing_tab_ = false;
        current_tab_ = tab;
        WriteTab();
        Rebuild();
        SyncSelection();
    }
}

void CBarShortcut::SetHost(std::unique_ptr<PaneHost> host)
{
    // A null host is replaced by a default one, since Host() dereferences the pointer unchecked.
    host_ = host ? std::move(host) : std::make_unique<PaneHost>();
}

intptr_t CBarShortcut::OnAppMessage(uint32_t message, uintptr_t, intptr_t)
{
    switch (message) {
    case UM_SELECTION_CHANGED: SyncSelection(); break;
    case UM_SETTINGS_CHANGED:
        Layout();
        Rebuild();
        SyncSelection();
        break;
    case UM_FOCUS_SHORTCUT:
        if (isVisible())
            list_->setFocus(Qt::OtherFocusReason);
        break;
    default: break;
    }
    return 0;
}

void CBarShortcut::OnDocChange(const DocChange& change)
{
    (void)change;
    Rebuild();
    SyncSelection();
}

// Stores the tab whether or not ShortcutSaveTab is set; the constructor checks that setting before
// it restores the tab.
void CBarShortcut::WriteTab()
{
    if (CProfile* profile = AppProfile()) {
        profile->Set(keys::ShortcutTab, current_tab_);
        profile->SetModified(true);
    }
}

void CBarShortcut::SetTab(int index)
{
    if (index == current_tab_ || !initialised_ || index < 0 || index >= tabs_->count())
        return;
    changing_tab_ = true;
    tabs_->setCurrentIndex(index);
    changing_tab_ = false;
    current_tab_ = index;
    WriteTab();
    Rebuild();
    SyncSelection();
}

void CBarShortcut::OnTabChanged(int index)
{
    // The pane takes the focus only when it lies outside; with no focus widget at all,
    // isAncestorOf answers false and the pane takes it too. SetTab leaves the focus alone.
    QWidget* focus = QApplication::focusWidget();
    if (focus != this && !isAncestorOf(focus))
        setFocus(Qt::OtherFocusReason);
    // The list shows the tab just chosen.
    current_tab_ = index;
    Rebuild();
    SyncSelection();
    WriteTab();
}

std::vector<ShortcutEntry> CBarShortcut::CollectEntries() const
{
    if (doc_ == nullptr)
        return {};
    return CollectShortcutEntries(*doc_, current_tab_, DateValue::Now());
}

void CBarShortcut::Rebuild()
{
    const std::vector<ShortcutEntry> entries = CollectEntries();
    list_->SetRedraw(false);
    list_->DeleteAllItems();
    // Another tab's rows start at the top.
    if (list_->Mode() != current_tab_)
        list_->verticalScrollBar()->setValue(0);
    list_->SetMode(current_tab_);
    for (size_t i = 0; i < entries.size() && i < kShortcutRowLimit; ++i)
        list_->InsertItem(entries[i]->name, entries[i]);
    list_->SetRedraw(true);
}

void CBarShortcut::SyncSelection()
{
    CTask* selected = doc_ != nullptr ? doc_->GetSelectedTask() : nullptr;
    // Without a selected task the row marks stay as they are.
    if (selected == nullptr)
        return;
    for (int row = 0; row < list_->GetItemCount(); ++row)
        list_->SetItemSelected(row, list_->GetItemTask(row) == selected);
}

void CBarShortcut::OnListItemChanged(int row)
{
    CTask* task = list_->GetItemTask(row);
    // A row whose task the document already has selected ends here, with no second announcement.
    if (doc_ == nullptr || task == doc_->GetSelectedTask())
        return;
    doc_->ClearSelection();
    if (task != nullptr) {
        doc_->SelectTask(task);
        if (task->folder && !task->open)
            task->open = true;
        doc_->ResetTaskCache();
        AnnounceTasksChanged(this);
    }
    VornApp::NotifySelectionChangedEx(this, 1);
}

void CBarShortcut::Layout()
{
    const int h = tabs_->count() > 0 ? tabs_->tabRect(0).height() : tabs_->sizeHint().height();
    tabs_->setGeometry(0, 0, width(), h);
    // With a pane height of 200 and tabs 24 high, the list starts at 25 and is 175 high. The max
    // keeps a pane lower than its tabs from giving a negative height.
    list_->setGeometry(0, h + 1, width(), std::max(0, height() - h - 1));
}

void CBarShortcut::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Layout();
}
