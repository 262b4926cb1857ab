// A property dialog of the property pane: a tab bar over one page per tab
// (each page directly in the dialog or in its scroll host) and, behind the
// pages, the tab "＋" that opens the options at the property-window page.
// The dialog lays out its tabs from [Property] "Tab" (PropertyTabs), rebuilds
// them only when that mask changes, and passes every broadcast to all its
// pages, the hidden ones included. A page is made when its tab is first
// shown on screen or it is first asked for (EntryAt, PageAt): until then there is
// nothing for a broadcast to change, and a page made later loads what it
// shows from the document's state of that moment. CPropertyTask and CPropertyFile choose the
// page table and may make the pages of their own classes.
#pragma once

#include "panes/PropertyTabs.h"
#include "shell/AppWindow.h"

#include <QWidget>

#include <map>
#include <vector>

class CPropPage;
class CVornDoc;
class QTabBar;

class CProperty : public QWidget, public frame::AppWindow {
public:
    // `doc` (may be null) must outlive the dialog.
    CProperty(property::Kind kind, CVornDoc* doc, QWidget* parent = nullptr);
    ~CProperty() override;

    // The dialog's initialisation: the tab font, then the first build.
    void Init();
    // Rebuilds the pages when the mask of [Property] "Tab" changed; returns
    // whether it did.
    bool Rebuild();
    // Makes the page at the index the current tab (see the file comment).
    void SelectTab(int index);

    property::Kind Kind() const { return kind_; }
    CVornDoc* Document() const { return doc_; }
    QTabBar* Tabs() const { return tabs_; }
    uint32_t TabMask() const { return tab_mask_; }
    // The tab of a page bit, -1 when the bit was not built.
    int TabOfBit(uint32_t bit) const;
    int PageCount() const { return static_cast<int>(entries_.size()); }
    // The window of a tab's entry: the page or its scroll host. Both make
    // the page when it is not made yet.
    QWidget* EntryAt(int index) const;
    CPropPage* PageAt(int index) const;
    // Whether the tab's page has been made (tests and diagnostics).
    bool IsPageBuilt(int index) const;
    // The area below the tabs where the pages lie.
    QRect DisplayArea() const;

    // UM_FOCUS_PROPERTY and UM_FOCUS_PROPERTY_PAGE move the focus,
    // UM_PROPERTY_REBUILD rebuilds, every other broadcast (WM_APP+0 to +24)
    // goes to every page in tab order; 0 for all.
    intptr_t OnAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    void OnDocChange(const DocChange& change) override;

protected:
    // Makes the page of one table entry; pages whose class is not built yet
    // hold their place with CPropPagePending.
    virtual CPropPage* CreatePage(const property::PageSpec& spec);

    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Entry {
        property::PageSpec spec;
        QWidget* window = nullptr;            // the page or its host; null until made
        frame::AppWindow* target = nullptr;   // where the messages go
        CPropPage* page = nullptr;
    };
    void BuildPages(uint32_t mask);
    // Makes the page of an entry when it is not made yet.
    void EnsurePage(Entry& entry) const;
    void ClearPages();
    void LayoutPages();
    void MoveFocus(bool nextPage);
    void OnTabChanged(int index);
    // Shows the page of the tab (made when the dialog is on screen) and
    // hides the others; the window shown, or null.
    QWidget* ShowTab(int index);

    property::Kind kind_;
    CVornDoc* doc_;
    QTabBar* tabs_;
    // Mutable: asking for a page (a const question) may make it.
    mutable std::vector<Entry> entries_;
    uint32_t tab_mask_ = 0;
    std::map<uint32_t, int> tab_of_bit_;
    int previous_tab_ = 0;
    int current_tab_ = -1;
    bool building_ = false;
};
