// Test helpers of the document tests: a recording fake of the document host
// that also answers the message boxes (it is the UI services too) and hears
// the document's change notices, and a fixture that builds a document with a
// few files.
#pragma once

#include "document/DocChange.h"
#include "document/DocumentHost.h"
#include "document/ProgramState.h"
#include "document/VornDoc.h"
#include "foundation/app/AppFolders.h"
#include "foundation/app/VornApp.h"
#include "foundation/base/Clock.h"
#include "foundation/text/TextHelpers.h"
#include "model/Calendar.h"
#include "model/UserNameList.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

// Records every call of the document and answers as scripted. Message boxes
// reach it through the UiServices side (FakeUiServices); the change notices
// announced while it exists are recorded in `notices`.
class FakeDocumentHost : public DocumentHost, public testsupport::FakeUiServices, public DocChangeListener {
public:
    struct Notice {
        const void* sender;
        DocChangeKind kind;
    };

    FakeDocumentHost() { SubscribeDocChanges(this); }
    ~FakeDocumentHost() override { UnsubscribeDocChanges(this); }
    FakeDocumentHost(const FakeDocumentHost&) = delete;
    FakeDocumentHost& operator=(const FakeDocumentHost&) = delete;
    void OnDocChange(const DocChange& change) override { notices.push_back({change.sender, change.kind}); }

    // DocumentHost and UiServices both ask for the main window.
    bool HasMainWindow() override { return main_window; }

    void HideSplash() override { ++splash_hides; }
    bool HasPendingEvents() override { return pending_events > 0; }
    void PumpOneEvent() override
    {
        --pending_events;
        ++pumped_events;
    }
    void UpdateStatus(const std::wstring& text) override { statuses.push_back(text); }
    void RepaintMainWindow() override { ++repaints; }
    void UpdateSyncProgress() override { ++progress_updates; }
    void AddRecentFile(const std::wstring& path) override { recent_files.push_back(path); }
    std::wstring ChooseSavePath(const std::wstring& suggested) override
    {
        suggested_paths.push_back(suggested);
        return chosen_path;
    }
    std::wstring ChooseKeepPath(const std::wstring& suggested) override
    {
        keep_suggested.push_back(suggested);
        if (keep_paths.empty())
            return {};
        const std::wstring chosen = keep_paths.front();
        keep_paths.pop_front();
        return chosen;
    }
    std::wstring ChooseKeepFolder(const std::wstring& suggested) override
    {
        keep_suggested.push_back(suggested);
        return keep_folder;
    }
    bool IsFirstStart() override { return first_start; }
    bool IsUpdated() override { return updated; }
    bool IsPortable() override { return portable; }
    bool IsConnected() override { return connected; }
    bool IsSplashCancelled() override { return splash_cancelled; }
    const UserNameList* GetCurrentUserNames() override { return users; }
    void ResetTimerForSave(bool armed) override { timer_resets.push_back(armed); }
    void UpdateTitle(const std::wstring& title) override { titles.push_back(title); }
    void CloseDocumentWindows() override { ++window_closes; }
    uint32_t GetIdleTime() override { return idle_ms; }
    bool CopyTextToClipboard(const std::wstring& text) override
    {
        clipboard.push_back(text);
        return true;
    }
    void CollectShownTasks(std::vector<CTask*>& out, int tab, CTask* parent) override
    {
        shown_requests.push_back({tab, parent});
        out = shown_tasks;
    }
    bool IsFillHolidayOn() override { return fill_holiday; }
    bool IsAutoSaving() override { return auto_saving; }
    bool OpenWithDesktop(const std::wstring& path) override
    {
        desktop_opens.push_back(path);
        return desktop_open_works;
    }
    void ShowWorkProgress(const std::wstring& text, uint64_t done, uint64_t total) override
    {
        work_steps.push_back({text, done, total});
    }

    int splash_hides = 0;
    int pending_events = 0;
    int pumped_events = 0;
    std::vector<std::wstring> statuses;
    std::vector<Notice> notices;
    int repaints = 0;
    int progress_updates = 0;
    std::vector<std::wstring> recent_files;
    std::vector<std::wstring> suggested_paths;
    std::wstring chosen_path; // the Save As answer (empty: cancelled)
    std::vector<std::wstring> keep_suggested;
    std::deque<std::wstring> keep_paths; // the keeping file chooser's answers in turn (none: cancelled)
    std::wstring keep_folder;             // the keeping folder chooser's answer (empty: cancelled)
    bool first_start = false;
    bool updated = false;
    bool portable = false;
    bool connected = false;
    bool splash_cancelled = false;
    const UserNameList* users = nullptr;
    std::vector<bool> timer_resets;
    std::vector<std::wstring> titles;
    int window_closes = 0;
    uint32_t idle_ms = 0;
    std::vector<std::wstring> clipboard;
    struct ShownRequest {
        int tab;
        CTask* parent;
    };
    std::vector<ShownRequest> shown_requests;
    std::vector<CTask*> shown_tasks; // what CollectShownTasks answers
    bool fill_holiday = true;
    bool auto_saving = false; // the main window's idle auto-save is running
    std::vector<std::wstring> desktop_opens; // paths given to the desktop's opener
    bool desktop_open_works = true;
    struct WorkStep {
        std::wstring text;
        uint64_t done;
        uint64_t total; // 0: the display ends
    };
    std::vector<WorkStep> work_steps; // ShowWorkProgress, in order
};

// Whether the recorded steps of ShowWorkProgress are one display of the
// work the text names: from 0 done to all of `total`, never back, and ended
// once, at the end.
inline ::testing::AssertionResult IsOneWorkDisplay(const std::vector<FakeDocumentHost::WorkStep>& steps,
                                                   const std::wstring& text, uint64_t total)
{
    if (steps.size() < 3)
        return ::testing::AssertionFailure() << steps.size() << " steps";
    uint64_t done = 0;
    for (size_t i = 0; i + 1 < steps.size(); ++i) {
        const FakeDocumentHost::WorkStep& step = steps[i];
        if (step.text != text || step.total != total || step.done < done || step.done > total)
            return ::testing::AssertionFailure() << "step " << i << ": " << step.done << " of " << step.total;
        done = step.done;
    }
    if (steps.front().done != 0 || done != total)
        return ::testing::AssertionFailure() << "from " << steps.front().done << " to " << done;
    if (steps.back().total != 0)
        return ::testing::AssertionFailure() << "not ended";
    return ::testing::AssertionSuccess();
}

// A user name list of interned names.
inline UserNameList MakeUsers(std::initializer_list<const wchar_t*> names, OwnerMode mode = kOwnerInherit)
{
    UserNameList list;
    for (const wchar_t* name : names)
        list.names.push_back(InternString(name));
    list.owner_mode = mode;
    return list;
}

// A document with the fake host, the UI services, an application object for
// the settings and a fixed clock (2024-05-10 09:00 UTC, TZ UTC).
class VornDocTest : public ::testing::Test {
protected:
    VornDocTest() : tz_("UTC0"), clock_(1715331600000), scoped_clock_(clock_), ui_(host_), doc_host_(host_)
    {
        // The recycle bin's file lives in the settings folder.
        folders::SetSettingsFolder(settings_.Wide());
    }
    ~VornDocTest() override { folders::Reset(); }

    void SetUp() override { doc_ = std::make_unique<CVornDoc>(); }
    void TearDown() override { doc_.reset(); }

    // A file node attached to the root, with a record (a path when given).
    CTask* AddFile(const std::wstring& name, const std::wstring& path = L"")
    {
        TaskPtr node = doc_->NewFileNode(L"file", name, true);
        node->folder = true;
        OpenFileInfo record;
        record.path = path;
        record.calendar = std::make_shared<CCalendar>();
        doc_->file_infos[node.get()] = record;
        return node.get();
    }
    // The recycle bin node.
    CTask* AddRecycler()
    {
        TaskPtr bin = doc_->NewFileNode(L"recycler", L"ごみ箱", true);
        return bin.get();
    }
    // A task (or folder) under the parent, with an id.
    CTask* AddTask(CTask* parent, const std::wstring& name, bool folder = false)
    {
        TaskPtr task = CTask::Create(parent);
        task->name = name;
        task->folder = folder;
        task->EnsureIdentity();
        return task.get();
    }
    // The first node of that name in the document, looked for depth first
    // from the root; null without one.
    CTask* FindNamed(const std::wstring& name) { return FindNamedIn(doc_->root.get(), name); }
    static CTask* FindNamedIn(CTask* node, const std::wstring& name)
    {
        if (node->name == name)
            return node;
        for (const TaskPtr& child : node->children)
            if (CTask* found = FindNamedIn(child.get(), name))
                return found;
        return nullptr;
    }
    OpenFileInfo& Record(CTask* file) { return doc_->file_infos[file]; }
    // What a save does to the counters.
    void MarkSaved(CTask* file) { Record(file).saved_changes = Record(file).changes; }
    bool Modified(CTask* file) { return Record(file).changes != Record(file).saved_changes; }
    // Notes, renames and commits one task.
    void Rename(CTask* task, const std::wstring& name)
    {
        doc_->NoteTaskChange(task);
        task->name = name;
        ASSERT_TRUE(doc_->CommitTaskChange());
    }

    testsupport::TempDir settings_;
    testsupport::ScopedTimeZone tz_;
    ManualClock clock_;
    ScopedClock scoped_clock_;
    FakeDocumentHost host_;
    ScopedUiServices ui_;
    ScopedDocumentHost doc_host_;
    CVornApp app_;
    std::unique_ptr<CVornDoc> doc_;
};
