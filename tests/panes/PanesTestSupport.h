// Shared pieces of the panes tests: a property page that records what its
// base hands it, a message target that records what it receives, and for
// the To-Do and shortcut panes a main window that records its messages and
// the document's change notices and passes them back to one pane, and a
// pane host that records the commands and answers menus.
#pragma once

#include "document/DocChange.h"
#include "panes/PaneHost.h"
#include "panes/PropPage.h"
#include "shell/AppWindow.h"

#include "foundation/app/AppMessages.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

#include <map>
#include <string>
#include <vector>

namespace panestest {

struct Received {
    std::string who;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    bool operator==(const Received&) const = default;
};

// A change notice as the recorders log it among the messages, so that the
// order of both shows: this number, the sender as the wParam, the kind as
// the lParam.
inline constexpr uint32_t kDocChangeLogged = 0xD0C;
inline Received LoggedChange(std::string who, const DocChange& change)
{
    return {std::move(who), kDocChangeLogged, reinterpret_cast<uintptr_t>(change.sender),
            static_cast<intptr_t>(change.kind)};
}

// A page that follows the base's rule (a hidden page marks itself stale)
// and counts its reloads; it holds one edit control.
class RecordingPage : public CPropPage {
public:
    explicit RecordingPage(QSize size = QSize(200, 120), QWidget* parent = nullptr)
        : CPropPage(9000, size, nullptr, parent), edit(new QLineEdit(this))
    {
        edit->setObjectName(QStringLiteral("edit"));
        edit->setGeometry(4, 4, 100, 20);
    }
    int updates = 0;
    std::vector<uint32_t> calls; // the virtual calls, as their messages
    QLineEdit* edit;

    // Exposes the protected calls for the tests.
    void RunRefreshOrMarkStale() { RefreshOrMarkStale(); }

protected:
    void OnModifiedTask(const void*) override
    {
        calls.push_back(kDocChangeLogged);
        RefreshOrMarkStale();
    }
    void OnSelchangeTask(uintptr_t) override
    {
        calls.push_back(UM_SELECTION_CHANGED);
        RefreshOrMarkStale();
    }
    void OnCursorMoved(uintptr_t) override { calls.push_back(UM_CURSOR_MOVED); }
    void OnSettingsChanged() override { calls.push_back(UM_SETTINGS_CHANGED); }
    void OnDocumentSaved() override { calls.push_back(UM_DOCUMENT_SAVED); }
    void UpdatePage() override { ++updates; }
};

// Appends every message to a shared log under its name.
class RecordingTarget : public frame::AppWindow {
public:
    RecordingTarget(std::string name, std::vector<Received>& log) : name_(std::move(name)), log_(log) {}
    intptr_t OnAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        log_.push_back({name_, message, wParam, lParam});
        return 0;
    }
    void OnDocChange(const DocChange& change) override { log_.push_back(LoggedChange(name_, change)); }

private:
    std::string name_;
    std::vector<Received>& log_;
};

// The main window for a pane under test: records every message and change
// notice and passes the broadcasts (selection and settings changes, the
// notices) to the pane, as the frame's router does. Installed and
// subscribed while it lives.
class RoutingMainWindow : public AppMessageTarget, public DocChangeListener {
public:
    explicit RoutingMainWindow(frame::AppWindow* pane = nullptr) : pane_(pane)
    {
        SetMainWindowTarget(this);
        SubscribeDocChanges(this);
    }
    ~RoutingMainWindow() override
    {
        UnsubscribeDocChanges(this);
        SetMainWindowTarget(nullptr);
    }
    void SetPane(frame::AppWindow* pane) { pane_ = pane; }
    intptr_t SendAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        sent.push_back({"main", message, wParam, lParam});
        const bool broadcast = message == UM_SELECTION_CHANGED || message == UM_SETTINGS_CHANGED;
        return broadcast && pane_ != nullptr ? pane_->OnAppMessage(message, wParam, lParam) : 0;
    }
    void OnDocChange(const DocChange& change) override
    {
        if (change.kind == DocChangeKind::Settings)
            SendAppMessage(UM_SETTINGS_CHANGED, reinterpret_cast<uintptr_t>(change.sender), 0);
        sent.push_back(LoggedChange("main", change));
        changes.push_back(change);
        if (pane_ != nullptr)
            pane_->OnDocChange(change);
    }
    void PostAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        posted.push_back({"main", message, wParam, lParam});
    }
    size_t Count(uint32_t message) const
    {
        size_t n = 0;
        for (const Received& r : sent)
            n += r.message == message ? 1 : 0;
        return n;
    }
    std::vector<Received> sent;
    std::vector<Received> posted;
    std::vector<DocChange> changes;

private:
    frame::AppWindow* pane_;
};

// Records the commands a pane gives the main window; a menu is answered
// with `menu_answer` after its items' texts and states are noted.
class FakePaneHost : public PaneHost {
public:
    struct ItemState {
        bool enabled;
        bool checked;
    };
    const CTaskFilterSet* GetFilterSet() override { return filters; }
    void SendCommand(int command) override { sent.push_back(command); }
    void PostCommand(int command) override { posted.push_back(command); }
    int RunMenu(QMenu& menu, const QPoint&) override
    {
        ++menus;
        items.clear();
        Note(menu);
        return menu_answer;
    }
    void UpdateFrameCommand(QAction& item) override
    {
        const auto found = frame_states.find(item.data().toInt());
        if (found != frame_states.end()) {
            item.setEnabled(found->second.first);
            item.setText(found->second.second);
        }
    }
    const CTaskFilterSet* filters = nullptr;
    // The frame's state of its commands: enabled and text.
    std::map<int, std::pair<bool, QString>> frame_states;
    std::vector<int> sent;
    std::vector<int> posted;
    int menus = 0;
    int menu_answer = 0;
    std::map<int, ItemState> items; // by command, of the last menu
    std::vector<QString> texts;

private:
    void Note(QMenu& menu)
    {
        for (QAction* action : menu.actions()) {
            if (action->menu() != nullptr)
                Note(*action->menu());
            else if (!action->isSeparator()) {
                items[action->data().toInt()] = {action->isEnabled(), action->isChecked()};
                texts.push_back(action->text());
            }
        }
    }
};

} // namespace panestest
