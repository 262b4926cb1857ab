// The options dialog: a tree of page names on the left and one option page
// at a time on the right. The pages edit the live settings store in place;
// the dialog keeps a snapshot of the store (and of its modified flag) taken
// at opening, so that Cancel puts everything back, colours included. OK
// tells the user when a change needs a restart and announces the change
// once (a DocChange of the kind Settings). The settings-file button exports pages into ".vcfg" files and
// imports them; an import never carries the service section, and a file that
// is not read or holds no settings is refused with a box that says why.
//
// The pages' deferred work runs from a zero-time timer, one page per pass,
// while the dialog is disabled under the wait cursor; the timer stops once
// every page has reported that nothing is left.
#pragma once

#include <QDialog>

#include <array>
#include <memory>
#include <string>

class COptionPage;
class CProfile;
class OptionsHost;
class QPushButton;
class QStackedWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

class CVornOption : public QDialog {
public:
    static constexpr int kPageCount = 11;

    // `host` must outlive the dialog.
    explicit CVornOption(OptionsHost& host, QWidget* parent = nullptr);
    ~CVornOption() override;

    // The dialog id of the page to show first (0: the page the user chose
    // last in this run). Set before the dialog opens.
    void SetRequestedPage(int dialogId) { requested_page_ = dialogId; }

    // The opening: snapshot, pages and tree. Runs once, when the dialog is
    // first shown; tests may call it directly.
    void Initialise();
    // One pass of the deferred page work; false once every page is done.
    bool IdlePass();
    bool IsIdleDone() const { return idle_done_; }

    void accept() override;
    void reject() override;

    // The settings-file button's command (kIdExportAll, kIdExportSelected,
    // kIdImportSettings) as if chosen from its menu.
    void RunSettingsFileCommand(int command);
    // The whole button: the menu through the host, then the command.
    void OnSettingsFileButton();

    // Selects the page of that index as the tree does.
    void SelectPage(int index);

    // The page of that index (null when not built).
    COptionPage* Page(int index) const { return pages_.at(static_cast<size_t>(index)); }
    COptionPage* CurrentPage() const;
    int CurrentPageId() const { return current_page_id_; }
    const std::wstring& CurrentLabel() const { return current_label_; }
    QTreeWidget* Tree() const { return tree_; }
    QPushButton* FileButton() const { return file_button_; }
    QPushButton* HelpButton() const { return help_button_; }
    const CProfile& Snapshot() const { return *snapshot_; }

    // The page the user selected last in this run (index), 0 at start.
    static int LastOptionPage();
    static void SetLastOptionPage(int index);
    // The default name of an export ("Vorn設定" or "Vorn<label>設定", the
    // local time "(%Y-%m-%d %H%M%S)" and ".vcfg").
    static std::wstring ExportFileName(const std::wstring& pageLabel, bool all);
    // The notice OK shows for a change between the two stores (empty: none).
    static std::wstring RestartNotice(const CProfile& before, const CProfile& after, std::wstring& caption);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildPages();
    // Tab walks the page tree, the page shown, then the buttons from the
    // left: 設定ﾌｧｲﾙ 保存・読込, OK, キャンセル, ヘルプ (the pages are made
    // after the buttons, which would come first otherwise).
    void OrderTabs();
    // Deletes the pages; with `save` each writes itself into the live store
    // first (COptionPage::Close), without it what they hold is dropped.
    void DestroyPages(bool save = true);
    // Asks the pages (the one shown first) whether what the user typed may
    // be taken; the first that refuses is shown, having told why, and false
    // comes back. `only` limits the question to that page.
    bool ValidatePages(COptionPage* only = nullptr);
    void ShowPage(int index, QTreeWidgetItem* item);
    void StartIdle();
    void FinishIdle();

    OptionsHost& host_;
    std::wstring base_caption_ = L"オプション";
    std::wstring current_label_;
    int requested_page_ = 0;
    int current_page_id_ = 0;
    std::array<COptionPage*, kPageCount> pages_{};
    QTreeWidget* tree_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QPushButton* file_button_ = nullptr;
    QPushButton* ok_button_ = nullptr;
    QPushButton* cancel_button_ = nullptr;
    QPushButton* help_button_ = nullptr;
    QTimer* idle_timer_ = nullptr;
    std::unique_ptr<CProfile> snapshot_;
    bool saved_modified_ = false;
    bool initialised_ = false;
    bool idle_done_ = true;
    bool wait_cursor_ = false;
    bool ended_ = false;
};
