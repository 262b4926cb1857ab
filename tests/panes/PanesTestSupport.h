// Shared pieces of the panes tests: a property page that records what its
// base hands it, and a message target that records what it receives.
#pragma once

#include "panes/PropPage.h"
#include "shell/AppWindow.h"

#include <QLineEdit>
#include <QVBoxLayout>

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
    void OnModifiedTask(uintptr_t) override
    {
        calls.push_back(UM_TASKS_MODIFIED);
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

private:
    std::string name_;
    std::vector<Received>& log_;
};

} // namespace panestest
