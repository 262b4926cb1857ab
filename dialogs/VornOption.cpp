#include "dialogs/VornOption.h"

#include "dialogs/OptionFonts.h"
#include "dialogs/OptionPage.h"
#include "dialogs/OptionPageAmbient.h"
#include "dialogs/OptionPageAmbient2.h"
#include "dialogs/OptionPageChart.h"
#include "dialogs/OptionPageFile.h"
#include "dialogs/OptionPagePrint.h"
#include "dialogs/OptionPageProp.h"
#include "dialogs/OptionPageSystem.h"
#include "dialogs/OptionPageToDo.h"
#include "dialogs/OptionPageUserColumn.h"
#include "dialogs/OptionPageVisual.h"
#include "dialogs/OptionSettings.h"
#include "dialogs/OptionsHost.h"
#include "document/DocChange.h"
#include "foundation/app/AppMessages.h"
#include "foundation/app/UiServices.h"
#include "foundation/app/VornApp.h"
#include "foundation/base/Clock.h"
#include "foundation/settings/ConfigDefaults.h"
#include "foundation/settings/Profile.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>

#include <vector>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

int g_lastOptionPage = 0;

using PageFactory = std::function<COptionPage*(OptionsHost&, QWidget*)>;

struct PageEntry {
    int dialogId;
    const wchar_t* label;
    PageFactory make; // empty: the page is not part of this build
};

template <class Page>
PageFactory Make()
{
    return [](OptionsHost& host, QWidget* parent) -> COptionPage* { return new Page(host, parent); };
}

// The pages in creation order; the position is the page index.
const std::array<PageEntry, CVornOption::kPageCount>& PageTable()
{
    static const std::array<PageEntry, CVornOption::kPageCount> table{{
        {COptionPageSystem::kDialogId, L"システム", Make<COptionPageSystem>()},
        {COptionPageAmbient::kDialogId, L"環境", Make<COptionPageAmbient>()},
        {COptionPageAmbient2::kDialogId, L"表示", Make<COptionPageAmbient2>()},
        {COptionPageFile::kDialogId, L"ファイル", Make<COptionPageFile>()},
        {COptionPageVisual::kDialogId, L"表示色", Make<COptionPageVisual>()},
        {COptionPageToDo::kDialogId, L"ＴｏＤｏ", Make<COptionPageToDo>()},
        {COptionPageChart::kDialogId, L"チャート", Make<COptionPageChart>()},
        {COptionPageUserColumn::kDialogId, L"ユーザ定義列", Make<COptionPageUserColumn>()},
        {COptionPageUserColumn::kDialogId, L"ユーザ定義列2", Make<COptionPageUserColumn2>()},
        {COptionPagePrint::kDialogId, L"印刷", Make<COptionPagePrint>()},
        {COptionPageProp::kDialogId, L"プロパティウィンドウ", Make<COptionPageProp>()},
    }};
    return table;
}

// The children of the root "システム" in their tree order (page indices).
constexpr int kTreeChildren[] = {1, 3, 2, 4, 5, 6, 7, 8, 9, 10};

// The raw text, empty when absent (no defaults).
std::wstring Raw(const CProfile& store, const settings::Key& key)
{
    return store.GetStored(key);
}

} // namespace

CVornOption::CVornOption(OptionsHost& host, QWidget* parent)
    : QDialog(parent), host_(host), snapshot_(std::make_unique<CProfile>())
{
    setWindowTitle(QString::fromStdWString(base_caption_));
    auto* layout = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    tree_ = new QTreeWidget(this);
    tree_->setHeaderHidden(true);
    tree_->setColumnCount(1);
    tree_->setFixedWidth(180);
    stack_ = new QStackedWidget(this);
    body->addWidget(tree_);
    body->addWidget(stack_, 1);
    layout->addLayout(body, 1);

    auto* buttons = new QHBoxLayout;
    file_button_ = new QPushButton(QStringLiteral("設定ﾌｧｲﾙ 保存・読込"), this);
    file_button_->setCheckable(true);
    file_button_->setFlat(true);
    help_button_ = new QPushButton(QStringLiteral("ヘルプ"), this);
    auto* ok = ok_button_ = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = cancel_button_ = new QPushButton(QStringLiteral("キャンセル"), this);
    // OK is the default button: Enter presses it wherever the focus is,
    // except in an edit of several lines or a list that takes Enter itself,
    // and on another button with the focus, which Enter presses instead.
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    for (QPushButton* button : {cancel, help_button_, file_button_})
        button->setAutoDefault(true);
    buttons->addWidget(file_button_);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help_button_);
    layout->addLayout(buttons);
    resize(720, 480);

    idle_timer_ = new QTimer(this);
    idle_timer_->setInterval(0);
    connect(idle_timer_, &QTimer::timeout, this, [this] { IdlePass(); });
    connect(ok, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(help_button_, &QPushButton::clicked, this,
            [this] { host_.OpenHelp(0x20000u + static_cast<uint32_t>(current_page_id_)); });
    connect(file_button_, &QPushButton::clicked, this, [this] { OnSettingsFileButton(); });
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (!initialised_ || item == nullptr)
            return;
        SelectPage(item->data(0, Qt::UserRole).toInt());
    });
}

CVornOption::~CVornOption()
{
    DestroyPages();
    if (wait_cursor_)
        QApplication::restoreOverrideCursor();
}

int CVornOption::LastOptionPage() { return g_lastOptionPage; }
void CVornOption::SetLastOptionPage(int index) { g_lastOptionPage = index; }

void CVornOption::showEvent(QShowEvent* event)
{
    Initialise();
    QDialog::showEvent(event);
}

void CVornOption::Initialise()
{
    if (initialised_)
        return;
    setEnabled(false);
    if (!wait_cursor_) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        wait_cursor_ = true;
    }
    CProfile& live = host_.LiveStore();
    // The flag as the user left it: the colours written in now are no change
    // of theirs, so Cancel leaves nothing to save.
    saved_modified_ = live.IsModified();
    host_.SaveColorScheme(live);
    snapshot_->Clear();
    live.CopyTo(*snapshot_);
    BuildPages();
    initialised_ = true;
    StartIdle();
}

void CVornOption::BuildPages()
{
    DestroyPages();
    FillOptionFontList();
    const auto& table = PageTable();
    for (size_t i = 0; i < table.size(); ++i) {
        if (!table[i].make)
            continue;
        COptionPage* page = table[i].make(host_, stack_);
        page->setUpdatesEnabled(false);
        stack_->addWidget(page);
        page->setUpdatesEnabled(true);
        pages_[i] = page;
    }

    const bool wasInitialised = initialised_;
    initialised_ = false; // the tree's own selection changes are not the user's
    tree_->clear();
    auto* root = new QTreeWidgetItem(tree_, QStringList(QString::fromStdWString(table[0].label)));
    root->setData(0, Qt::UserRole, 0);
    for (int index : kTreeChildren) {
        if (pages_[static_cast<size_t>(index)] == nullptr)
            continue;
        auto* item = new QTreeWidgetItem(root, QStringList(QString::fromStdWString(table[static_cast<size_t>(index)].label)));
        item->setData(0, Qt::UserRole, index);
    }
    root->setExpanded(true);
    tree_->setFocus();
    initialised_ = wasInitialised;

    int first = g_lastOptionPage;
    if (requested_page_ != 0) {
        for (size_t i = 0; i < pages_.size(); ++i) {
            if (pages_[i] != nullptr && pages_[i]->DialogId() == requested_page_) {
                first = static_cast<int>(i);
                break;
            }
        }
    }
    if (first < 0 || first >= kPageCount || pages_[static_cast<size_t>(first)] == nullptr)
        first = 0;
    ShowPage(first, nullptr);
    OrderTabs();
}

void CVornOption::OrderTabs()
{
    // The last widget of the dialog's chain: the pages' widgets come last.
    QWidget* last = previousInFocusChain();
    QWidget* const buttons[] = {file_button_, ok_button_, cancel_button_, help_button_};
    for (QWidget* button : buttons)
        if (last == button)
            return;
    for (QWidget* button : buttons) {
        setTabOrder(last, button);
        last = button;
    }
}

void CVornOption::DestroyPages(bool save)
{
    for (COptionPage*& page : pages_) {
        if (page == nullptr)
            continue;
        if (save)
            page->Close();
        stack_->removeWidget(page);
        delete page;
        page = nullptr;
    }
    current_page_id_ = 0;
}

COptionPage* CVornOption::CurrentPage() const
{
    return current_page_id_ != 0 ? static_cast<COptionPage*>(stack_->currentWidget()) : nullptr;
}

void CVornOption::SelectPage(int index)
{
    if (index < 0 || index >= kPageCount || pages_[static_cast<size_t>(index)] == nullptr)
        return;
    QTreeWidgetItem* current = tree_->currentItem();
    // From the tree: its own item; otherwise the page's item is looked up
    // and selected.
    ShowPage(index, current != nullptr && current->data(0, Qt::UserRole).toInt() == index ? current : nullptr);
}

void CVornOption::ShowPage(int index, QTreeWidgetItem* item)
{
    if (initialised_)
        g_lastOptionPage = index;
    if (item == nullptr) {
        for (QTreeWidgetItemIterator it(tree_); *it != nullptr; ++it) {
            if ((*it)->data(0, Qt::UserRole).toInt() == index) {
                item = *it;
                break;
            }
        }
        if (item != nullptr && tree_->currentItem() != item) {
            const bool wasInitialised = initialised_;
            initialised_ = false;
            tree_->setCurrentItem(item);
            initialised_ = wasInitialised;
        }
    }
    if (item != nullptr) {
        current_label_ = item->text(0).toStdWString();
        setWindowTitle(QString::fromStdWString(base_caption_ + L" - " + current_label_));
    } else {
        setWindowTitle(QString::fromStdWString(base_caption_));
    }
    COptionPage* page = pages_[static_cast<size_t>(index)];
    if (page == nullptr || (stack_->currentWidget() == page && current_page_id_ != 0))
        return;
    stack_->setCurrentWidget(page);
    current_page_id_ = page->DialogId();
}

void CVornOption::StartIdle()
{
    idle_done_ = false;
    idle_timer_->start();
}

bool CVornOption::IdlePass()
{
    if (idle_done_)
        return false;
    for (COptionPage* page : pages_)
        if (page != nullptr && page->Idle())
            return true;
    FinishIdle();
    return false;
}

void CVornOption::FinishIdle()
{
    idle_done_ = true;
    idle_timer_->stop();
    setEnabled(true);
    // The tree took the focus while the dialog was still disabled, which a
    // disabled widget does not keep: it gets it now, unless the user already
    // moved into the dialog.
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr || !isAncestorOf(focus))
        tree_->setFocus(Qt::OtherFocusReason);
    if (wait_cursor_) {
        QApplication::restoreOverrideCursor();
        wait_cursor_ = false;
    }
}

std::wstring CVornOption::RestartNotice(const CProfile& before, const CProfile& after, std::wstring& caption)
{
    // The first OK writes every page's keys in the page's own form: a key
    // the store did not hold counts as the settings table's default, and a
    // flag is compared by its meaning ("0" and "false" alike). Only a real
    // change of a display setting needs the restart.
    const settings::Key display[] = {keys::AmbientFont, keys::AmbientFontSize, keys::AmbientHSize};
    bool changed = options::ReadFlag(before, keys::AmbientLargeIcon) !=
                   options::ReadFlag(after, keys::AmbientLargeIcon);
    for (const settings::Key& key : display)
        changed = changed || options::ReadText(before, key) != options::ReadText(after, key);
    if (changed) {
        caption = L"設定の変更";
        return L"一部の設定は再起動後に有効となります。";
    }
    if (Raw(before, keys::SystemUsers) != Raw(after, keys::SystemUsers)) {
        caption = L"グループ名またはユーザ名の変更";
        return L"グループ名またはユーザ名が変更されました。\n変更を有効にするにはVorn.5 "
               L"Professionalを再起動する必要があります。";
    }
    caption.clear();
    return {};
}

bool CVornOption::ValidatePages(COptionPage* only)
{
    COptionPage* current = CurrentPage();
    std::vector<int> order;
    for (size_t i = 0; i < pages_.size(); ++i) {
        COptionPage* page = pages_[i];
        if (page == nullptr || (only != nullptr && page != only))
            continue;
        if (page == current)
            order.insert(order.begin(), static_cast<int>(i));
        else
            order.push_back(static_cast<int>(i));
    }
    for (int index : order) {
        std::wstring message;
        QWidget* field = nullptr;
        if (pages_[static_cast<size_t>(index)]->CheckTyped(message, field))
            continue;
        SelectPage(index);
        ShowSystemMessageBox(L"", message, MsgIcon::Warning, MsgButtons::Ok);
        if (field != nullptr)
            field->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

void CVornOption::accept()
{
    if (ended_)
        return;
    // A value the user typed that cannot be taken keeps the dialog open on
    // it: nothing is stored in its place.
    if (!ValidatePages())
        return;
    ended_ = true;
    setUpdatesEnabled(false);
    DestroyPages();
    CProfile& live = host_.LiveStore();
    host_.SaveColorScheme(live);
    host_.ApplySessionAutostart(live);
    std::wstring caption;
    const std::wstring notice = initialised_ ? RestartNotice(*snapshot_, live, caption) : std::wstring();
    if (!notice.empty())
        ShowSystemMessageBox(caption, notice, MsgIcon::Information, MsgButtons::Ok);
    setUpdatesEnabled(true);
    AnnounceSettingsChanged(static_cast<const void*>(this));
    if (!idle_done_)
        FinishIdle();
    QDialog::accept();
}

void CVornOption::reject()
{
    if (ended_)
        return;
    ended_ = true;
    // Cancel takes nothing the pages hold, and checks none of it.
    DestroyPages(false);
    if (initialised_) {
        CProfile& live = host_.LiveStore();
        live.Clear();
        snapshot_->CopyTo(live);
        live.SetModified(saved_modified_);
        host_.LoadColorScheme(live);
    }
    if (!idle_done_)
        FinishIdle();
    QDialog::reject();
}

std::wstring CVornOption::ExportFileName(const std::wstring& pageLabel, bool all)
{
    const LocalDateTime now = LocalNow();
    wchar_t stamp[64];
    std::swprintf(stamp, 64, L"(%04d-%02d-%02d %02d%02d%02d)", now.year, now.month, now.day, now.hour, now.minute,
                  now.second);
    return (all ? std::wstring(L"Vorn設定") : L"Vorn" + pageLabel + L"設定") + stamp + L".vcfg";
}

void CVornOption::OnSettingsFileButton()
{
    if (CurrentPage() == nullptr) {
        file_button_->setChecked(false);
        return;
    }
    const QPoint corner = file_button_->mapToGlobal(QPoint(0, file_button_->height()));
    const int command = host_.RunSettingsFileMenu(corner, current_label_ + L"を書き出し", this);
    file_button_->setChecked(false);
    RunSettingsFileCommand(command);
}

void CVornOption::RunSettingsFileCommand(int command)
{
    COptionPage* current = CurrentPage();
    if (current == nullptr)
        return;
    CProfile temporary;
    if (command == kIdExportAll || command == kIdExportSelected) {
        // What is exported is what OK would store.
        if (!ValidatePages(command == kIdExportAll ? nullptr : current))
            return;
        if (command == kIdExportAll) {
            for (COptionPage* page : pages_)
                if (page != nullptr)
                    page->SaveToProfile(temporary);
        } else {
            current->SaveToProfile(temporary);
        }
        const std::wstring path = host_.ChooseExportPath(ExportFileName(current_label_, command == kIdExportAll), this);
        if (!path.empty())
            temporary.Save(path);
        return;
    }
    if (command != kIdImportSettings)
        return;
    const std::wstring path = host_.ChooseImportPath(this);
    if (path.empty())
        return;
    // A file that holds no key of a section (another kind of file read as
    // UTF-16 text, where a line with "=" reads as a key under no section; a
    // damaged one) holds no settings: it is refused, and so is one that is
    // not read, each with its reason.
    const bool read = temporary.Load(path);
    std::vector<std::wstring> sections;
    temporary.EnumSections(sections);
    const bool anyKey = std::any_of(sections.begin(), sections.end(), [&temporary](const std::wstring& section) {
        std::vector<std::wstring> keys;
        return !section.empty() && temporary.EnumKeys(section, keys) && !keys.empty();
    });
    if (!read || !anyKey) {
        ShowSystemMessageBox(L"",
                             L"設定ファイルを読み込めません。\n(" + path + L")\n\n" +
                                 (read ? L"ファイル形式が異なるか破損している為、読込が行なえません。"
                                       : L"ファイルを読み取れませんでした。"),
                             MsgIcon::Error, MsgButtons::Ok);
        return;
    }
    // The built-in keys and the service configuration come from the
    // distribution file alone; a settings file never carries them in.
    temporary.Delete(kServiceSettingsSection);
    DestroyPages();
    CProfile& live = host_.LiveStore();
    // Colours edited so far go into the store first, then the imported ones
    // reach the scheme, so that OK writes back what was imported.
    host_.SaveColorScheme(live);
    temporary.CopyTo(live);
    host_.LoadColorScheme(live);
    BuildPages();
    if (!wait_cursor_) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        wait_cursor_ = true;
    }
    StartIdle();
}

void CVornOption::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    const QRect page = stack_->geometry();
    if (page.isEmpty())
        return;
    QPainter painter(this);
    const int y = page.bottom() + 1;
    painter.setPen(palette().color(QPalette::Disabled, QPalette::WindowText));
    painter.drawLine(page.left(), y, page.right(), y);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(page.left(), y + 1, page.right(), y + 1);
}
