// The shortcut pane: three tabs ("ファイル", "ブックマーク", "最近の更新") above
// a list of the open files, the bookmarked tasks or the tasks changed in the
// last seven days. Selecting a row selects its task in the document (and
// opens a closed folder); the row selection follows the document's. Driven
// by the program's messages (OnAppMessage); the view's drop of tasks on the
// list ends with SetTab(1). UI thread only.
#pragma once

#include "panes/PaneHost.h"
#include "panes/ShortcutEntries.h"
#include "shell/AppWindow.h"

#include <QWidget>

#include <memory>
#include <vector>

class CBarShortcutCtrl;
class CVornDoc;
class QTabBar;

class CBarShortcut : public QWidget, public frame::AppWindow {
public:
    // `doc` may be null and must outlive the pane.
    explicit CBarShortcut(CVornDoc* doc, QWidget* parent = nullptr);

    void SetHost(std::unique_ptr<PaneHost> host);
    PaneHost& Host() { return *host_; }

    intptr_t OnAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

    void OnDocChange(const DocChange& change) override;

    // Shows the tab (when it differs from the current one): [Shortcut] "Tab"
    // is written, the list rebuilt and synced.
    void SetTab(int index);
    int CurrentTab() const { return current_tab_; }
    // The entries of the current tab (none without a document).
    std::vector<ShortcutEntry> CollectEntries() const;
    void Rebuild();
    void SyncSelection();
    // A row of the list became selected by the user.
    void OnListItemChanged(int row);

    CBarShortcutCtrl* List() const { return list_; }
    QTabBar* Tabs() const { return tabs_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnTabChanged(int index);
    void WriteTab();
    void Layout();

    CVornDoc* doc_;
    std::unique_ptr<PaneHost> host_;
    CBarShortcutCtrl* list_ = nullptr;
    QTabBar* tabs_ = nullptr;
    int current_tab_ = -1;
    bool initialised_ = false;
    bool changing_tab_ = false;
};
