// The recycle bin: a node beside the open files, kept in its own task file
// in the settings folder.
#include "document/VornDoc.h"

#include "document/DocumentLog.h"

#include "foundation/app/AppFolders.h"
#include "foundation/app/VornApp.h"
#include "foundation/io/FileApi.h"
#include "foundation/io/Paths.h"
#include "foundation/io/PrivateFile.h"
#include "foundation/text/Unicode.h"
#include "model/Calendar.h"
#include "model/TaskFile.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <unordered_set>
#include <vector>

std::wstring CVornDoc::RecyclerPath() { return folders::SettingsFolder() + L"recycler"; }

void CVornDoc::LoadRecycler()
{
    ScopeTrace trace(DocumentLog(), "CVornDoc::LoadRecycler");
    if (GetRecycler())
        return;
    TaskPtr bin = CTask::Create(root.get(), root->children.empty() ? nullptr : root->children.back().get(),
                                TaskNodeKind::File);
    bin->type = L"recycler";
    bin->name = L"ごみ箱";
    bin->EnsureIdentity();
    const std::wstring name = bin->name;
    const std::wstring type = bin->type;

    OpenFileInfo record;
    record.id = kRecyclerFileId;
    record.calendar = std::make_shared<CCalendar>();
    record.calendar->LoadDefault();
    file_infos[bin.get()] = record;

    // The file's own record is not used: the bin keeps the one above, with
    // where the stored files of its tasks' attachments lie. The tasks keep
    // their attachment records, so that a task restored from the bin takes
    // its stored files along.
    OpenFileRecord loaded;
    if (Load(RecyclerPath(), loaded, bin.get())) {
        OpenFileRecord& own = file_infos[bin.get()];
        own.attachment_stores = std::move(loaded.attachment_stores);
        own.disk_stamp = loaded.disk_stamp;
    }
    AnnounceFileEvent(FileEvent{FileEventKind::Opened, bin.get()});
    bin->name = name;
    bin->type = type;
    bin->SetDirty();
    bin->icon_index = 7;
    bin->folder = true;
    bin->open = false;
}

bool CVornDoc::SaveRecycler()
{
    ScopeTrace trace(DocumentLog(), "CVornDoc::SaveRecycler");
    CTask* bin = GetRecycler();
    if (!bin)
        return false;
    auto it = file_infos.find(bin);
    if (it == file_infos.end())
        return false;
    const std::wstring path = RecyclerPath();
    CreatePathFolder(path);
    // The deleted tasks are the user's alone, as the settings are; the
    // save's replacement keeps the file's bits.
    if (!vt::PreparePrivateFile(NativePath(path)) && DocumentLog() != nullptr)
        DocumentLog()->write("recycle bin not made private (%d)", errno);
    if (!Save(path, it->second, bin))
        return false;
    // The working copies of its tasks are known by what the bin on disk
    // holds now.
    working_copies.RecyclerSaved(bin);
    return true;
}

void CVornDoc::SaveRecyclerBesideAFile(CTask* saved)
{
    CTask* bin = GetRecycler();
    const auto record = bin != nullptr ? file_infos.find(bin) : file_infos.end();
    if (record == file_infos.end() || record->second.saved_changes == record->second.changes)
        return;
    // Only while every task the bin on disk holds still stands in the bin or
    // in the file just saved: one taken out into a file not saved yet stays
    // on disk in the bin until the end. A bin file that does not read tells
    // nothing, and stays.
    const std::wstring path = RecyclerPath();
    if (FileExists(path)) {
        VornApp::FileHandle handle = VornApp::CreateFileRetry(VornApp::kOpenExisting, VornApp::kFileAttributeNormal,
                                                              path, VornApp::kGenericRead, false);
        CTaskFile disk;
        disk.asks_user = false;
        disk.tells_format_error = false;
        if (!handle || !disk.Load(path.c_str(), handle))
            return;
        // The ids the bin on disk holds, each struck off where it stands
        // (most often none, or a few: the walk ends once all are found).
        std::vector<CTask*> held;
        disk.root->CollectTasks(held, false);
        std::unordered_set<GUID> unfound;
        for (auto task = held.begin() + 1; task < held.end(); ++task)
            unfound.insert((*task)->id);
        std::vector<const CTask*> pending{saved, bin};
        while (!unfound.empty() && !pending.empty()) {
            const CTask* task = pending.back();
            pending.pop_back();
            for (const TaskPtr& child : task->children) {
                unfound.erase(child->id);
                pending.push_back(child.get());
            }
        }
        if (!unfound.empty())
            return;
    }
    // The file's save went well whatever becomes of the bin's.
    const int fileError = save_error;
    if (SaveRecycler()) {
        OpenFileInfo& binRecord = GetFileInfo(bin);
        binRecord.saved_changes = binRecord.changes;
    }
    save_error = fileError;
}

namespace {

// Whether one of the record's images is of a task of the set, or hangs its
// task under one, or the record gives such a task back an id: putting it
// back would bring a destroyed task back.
bool RecordHoldsAny(const UndoRecord& record, const std::unordered_set<const CTask*>& tasks)
{
    for (const std::vector<TaskSnapshot>* images : {&record.before_images, &record.after_images})
        for (const TaskSnapshot& image : *images)
            if (tasks.count(image.GetTask()) || tasks.count(image.parent))
                return true;
    for (const RenewedId& renewed : record.renewed_ids)
        if (tasks.count(renewed.task.get()) || tasks.count(renewed.parent))
            return true;
    return false;
}

// Takes the tasks of the set out of the children lists of the record's
// images. Such an image is of a folder the step changed for another reason
// (its name, a sibling added): a task of the set is in its list only
// because it lay there then, and without it the image puts the folder back
// as it was, less what is destroyed.
void ForgetChildren(UndoRecord& record, const std::unordered_set<const CTask*>& tasks)
{
    for (std::vector<TaskSnapshot>* images : {&record.before_images, &record.after_images})
        for (TaskSnapshot& image : *images)
            std::erase_if(image.children, [&tasks](const TaskPtr& child) { return tasks.count(child.get()) != 0; });
}

} // namespace

bool CVornDoc::EmptyRecycler(size_t* droppedSteps)
{
    ScopeTrace trace(DocumentLog(), "CVornDoc::EmptyRecycler");
    CTask* bin = GetRecycler();
    if (!bin || bin->children.empty())
        return false;
    std::vector<CTask*> below;
    for (const TaskPtr& child : bin->children)
        child->CollectTasks(below, false);
    const std::unordered_set<const CTask*> destroyed(below.begin(), below.end());
    below.clear();
    // Only tasks of the bin go: the file the user worked in stays current.
    CTask* const current = current_file;
    DiscardTaskChange();
    // Only the steps that would bring a destroyed task back go; the others
    // (every open file's own edits, a rename of the folder that held a
    // destroyed task) stay undoable, without the destroyed tasks.
    const size_t dropped =
        DropHistorySteps([&](const UndoRecord& record) { return RecordHoldsAny(record, destroyed); });
    for (std::deque<UndoRecord>* history : {&undo_list, &redo_list})
        for (UndoRecord& record : *history)
            ForgetChildren(record, destroyed);
    if (droppedSteps)
        *droppedSteps = dropped;
    // The working copies of the destroyed tasks that hold nothing new go;
    // an edit the user did not settle (AskUnreachableWorkingCopies) stays,
    // and the next start names it.
    working_copies.RecyclerEmptying(bin);
    bin->RemoveAllChildren();
    ClearSelection();
    ClearModifiedTasks();
    // The emptied bin is on disk: it reads as saved.
    if (SaveRecycler()) {
        OpenFileInfo& record = GetFileInfo(bin);
        record.saved_changes = record.changes;
    }
    // The rows may still name the tasks that went: they are collected anew.
    ResetTaskCache();
    if (current != nullptr)
        SelectTask(current);
    return true;
}
