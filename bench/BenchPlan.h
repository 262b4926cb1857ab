// What the document benchmarks share: settings in a folder of their own, a
// plan file in the document, and tasks of the kind a real plan holds.
#pragma once

#include "document/VornDoc.h"
#include "foundation/app/AppFolders.h"
#include "foundation/app/VornApp.h"
#include "foundation/io/FileApi.h"
#include "foundation/text/Unicode.h"
#include "model/Calendar.h"
#include "model/TaskFile.h"

#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace bench {

inline const DateValue& Today()
{
    static const DateValue today = DateValue::Today();
    return today;
}

// Points the settings at a fresh folder "/tmp/<prefix>-XXXXXX" and makes the
// application object.
inline std::unique_ptr<CVornApp> StartApp(const char* prefix)
{
    std::string tmpl = std::string("/tmp/") + prefix + "-XXXXXX";
    const char* folder = ::mkdtemp(tmpl.data());
    folders::SetSettingsFolder(WidePath(folder ? folder : "/tmp") + L"/");
    return std::make_unique<CVornApp>();
}

// A file of the document with a calendar of its own; Saturdays and Sundays
// off when asked.
inline CTask* AddPlanFile(CVornDoc& doc, const std::wstring& title, bool weekendsOff = false)
{
    TaskPtr node = doc.NewFileNode(L"file", title, true);
    node->folder = true;
    OpenFileInfo record;
    record.calendar = std::make_shared<CCalendar>();
    if (weekendsOff) {
        for (int weekday : {0, 6}) {
            DayValue rule;
            rule.week = weekday;
            rule.value = 0.0;
            record.calendar->AddRule(rule);
        }
    }
    doc.file_infos[node.get()] = record;
    return node.get();
}

// Planned within two months of today for up to two weeks; a quarter started.
inline void PlanAroundToday(CTask* task, std::mt19937& rng)
{
    const double offset = static_cast<double>(static_cast<int>(rng() % 120) - 60);
    task->begin = Today() + offset;
    task->end = Today() + offset + static_cast<double>(rng() % 15);
    if (rng() % 4 == 0)
        task->begin_act = task->begin;
}

// As above, and a tenth finished, one in fifty stopped, a third with a
// progress of their own.
inline void PlanWithProgress(CTask* task, std::mt19937& rng)
{
    PlanAroundToday(task, rng);
    if (rng() % 10 == 0)
        task->end_act = task->end;
    if (rng() % 50 == 0)
        task->stop = task->begin;
    if (rng() % 3 == 0) {
        task->p = true;
        task->deg = static_cast<double>(rng() % 100);
    }
}

// Adds `tasks` tasks in folders of `perFolder` tasks, the folders going to
// `files` in turn; `fill(task, index)` gives each task its name and values.
template <class Fill>
void FillFolders(const std::vector<CTask*>& files, int tasks, int perFolder, Fill&& fill)
{
    CTask* folderTask = nullptr;
    for (int i = 0; i < tasks; ++i) {
        if (i % perFolder == 0) {
            CTask* file = files[static_cast<size_t>(i / perFolder) % files.size()];
            TaskPtr f = CTask::Create(file, file->children.empty() ? nullptr : file->children.back().get());
            f->folder = true;
            f->name = L"フォルダ " + std::to_wstring(i / perFolder);
            folderTask = f.get();
        }
        TaskPtr t = CTask::Create(folderTask, folderTask->children.empty() ? nullptr
                                                                          : folderTask->children.back().get());
        fill(t.get(), i);
    }
}

// Writes a plan file of `tasks` tasks named "タスク <n>" in folders of 99
// (flat: every task directly in the file), planned with progress
// (PlanWithProgress, from `seed`); the last task is named `lastName` when one
// is given. False when it could not be written.
inline bool WritePlanFile(const std::wstring& path, int tasks, unsigned seed, const std::wstring& lastName = {},
                          bool flat = false)
{
    TaskPtr root = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
    root->type = L"file";
    root->name = L"plan";
    root->folder = true;
    root->EnsureIdentity();
    std::mt19937 rng(seed);
    const auto fill = [&](CTask* task, int index) {
        task->name = index + 1 == tasks && !lastName.empty() ? lastName : L"タスク " + std::to_wstring(index);
        PlanWithProgress(task, rng);
    };
    if (flat) {
        for (int i = 0; i < tasks; ++i)
            fill(CTask::Create(root.get(), root->children.empty() ? nullptr : root->children.back().get()).get(), i);
    } else {
        FillFolders({root.get()}, tasks, 99, fill);
    }
    std::vector<CTask*> all;
    root->CollectTasks(all, false);
    for (CTask* task : all)
        task->EnsureIdentity();
    OpenFileInfo record;
    record.RenewIds(true);
    CTaskFile file;
    file.SetContent(root, record);
    VornApp::FileHandle handle = VornApp::CreateFileRetry(VornApp::kCreateAlways, VornApp::kFileAttributeNormal, path,
                                                          VornApp::kGenericRead | VornApp::kGenericWrite, false);
    return handle && file.Save(handle, false, path.c_str());
}

} // namespace bench
