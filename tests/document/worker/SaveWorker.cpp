// A second program for the document tests: it opens one task file in a
// document of its own and saves it, so that the tests can run several savers
// at once or kill one in the middle of a save.
//
//   SaveWorker rounds <file> <settings folder> <index> <rounds> <seed> <log>
//     <rounds> times: one random edit of its own tasks (add, rename or
//     delete), then a save with merge. The log lists its tasks at the end:
//     "live <id> <name>" and "dead <id>", then "failures <n>".
//   SaveWorker loop <file> <settings folder> <fd>
//     adds a task and saves, forever; writes one byte to <fd> before the
//     first save (the parent kills it at some point).
//   SaveWorker attachment <file> <settings folder> <task name> <bytes>
//     the user of this program edits the first attachment of the task of
//     that name in its working copy (its own, below the settings folder),
//     stores the edit as 編集ファイル更新 does and saves.
//   SaveWorker delete <file> <settings folder> <task name>
//     the user of this program deletes the task of that name (with its
//     subtree) and saves.
//   SaveWorker move <file> <settings folder> <task name> <folder name>
//     the user of this program drags the task of that name into the folder
//     of that name of the same file and saves.
//   SaveWorker detach <file> <settings folder> <task name>
//     the user of this program deletes the first attachment of the task of
//     that name from its 添付 page (the task stays where it is) and saves.
//   SaveWorker attach <file> <settings folder> <source> <fd>
//     online, attaches <source> to the first task of the synchronised file
//     and saves it, which queues the attachment's upload (no thread takes
//     it up); writes one byte to <fd> once saved and waits to be killed.
#include "document/AttachmentFiles.h"
#include "document/AttachmentStore.h"
#include "document/DocumentHost.h"
#include "document/VornDoc.h"
#include "foundation/app/AppFolders.h"
#include "foundation/app/VornApp.h"
#include "foundation/base/Guid.h"
#include "foundation/io/FileApi.h"
#include "foundation/text/Unicode.h"
#include "model/AttachmentInfo.h"
#include "sync/JobQueue.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <unistd.h>

namespace {

std::string IdText(const GUID& id) { return Utf8FromWide(GuidToWString(id)); }

CTask* FileNode(CVornDoc& doc)
{
    for (const TaskPtr& child : doc.root->children)
        if (child->type == L"file")
            return child.get();
    return nullptr;
}

CTask* FindById(CTask* node, const GUID& id)
{
    if (node->id == id)
        return node;
    for (const TaskPtr& child : node->children)
        if (CTask* found = FindById(child.get(), id))
            return found;
    return nullptr;
}

int Rounds(const std::wstring& path, int index, int rounds, unsigned seed, const char* logPath)
{
    CVornDoc doc;
    bool opened = false;
    for (int attempt = 0; attempt < 100 && !opened; ++attempt)
        opened = doc.OnOpenDocument(path);
    if (!opened)
        return 3;
    CTask* file = FileNode(doc);
    if (!file)
        return 4;
    std::mt19937 random(seed);
    std::map<GUID, std::wstring> live; // own tasks and their last names
    std::map<GUID, bool> dead;
    int failures = 0;
    for (int round = 0; round < rounds; ++round) {
        const int op = static_cast<int>(random() % 10);
        if (live.empty() || op < 4) {
            doc.NoteTaskChange(file);
            TaskPtr task = CTask::Create(file, file->children.empty() ? nullptr : file->children.back().get());
            task->EnsureIdentity();
            task->name = L"w" + std::to_wstring(index) + L"-" + std::to_wstring(round);
            doc.NoteTaskChange(task.get());
            live[task->id] = task->name;
            doc.CommitTaskChange();
        } else {
            auto it = live.begin();
            std::advance(it, random() % live.size());
            CTask* task = FindById(file, it->first);
            if (!task) {
                ++failures; // an own task went missing
                live.erase(it);
                continue;
            }
            if (op >= 8) {
                const GUID id = task->id;
                CTask* parent = task->parent;
                doc.NoteTaskChange(parent);
                // A deletion wins only over versions older than its moment;
                // moments have whole seconds, so a task changed within this
                // second is deleted one second after its change.
                DateValue moment = DateValue::Now();
                if (!(task->mt < moment))
                    moment = task->mt + 1.0 / 86400.0;
                doc.GetFileInfo(file).deletions[id] = moment;
                CTask::RemoveChild(task, parent);
                doc.CommitTaskChange();
                live.erase(it);
                dead[id] = true;
            } else {
                doc.NoteTaskChange(task);
                task->name = L"w" + std::to_wstring(index) + L"-" + std::to_wstring(round) + L"-r";
                it->second = task->name;
                doc.CommitTaskChange();
            }
        }
        // The others hold the file while they save: a save that found it
        // busy through all its tries is simply tried again.
        bool saved = false;
        for (int attempt = 0; attempt < 100 && !saved; ++attempt)
            saved = doc.SaveDocument(file, L"");
        if (!saved)
            ++failures;
    }
    FILE* log = std::fopen(logPath, "w");
    if (!log)
        return 5;
    for (const auto& [id, name] : live)
        std::fprintf(log, "live %s %s\n", IdText(id).c_str(), Utf8FromWide(name).c_str());
    for (const auto& [id, flag] : dead)
        std::fprintf(log, "dead %s\n", IdText(id).c_str());
    std::fprintf(log, "failures %d\n", failures);
    std::fclose(log);
    return 0;
}

int Loop(const std::wstring& path, int fd)
{
    CVornDoc doc;
    if (!doc.OnOpenDocument(path))
        return 3;
    CTask* file = FileNode(doc);
    if (!file)
        return 4;
    const char byte = 1;
    if (::write(fd, &byte, 1) != 1)
        return 5;
    for (int round = 0;; ++round) {
        doc.NoteTaskChange(file);
        TaskPtr task = CTask::Create(file, nullptr);
        task->EnsureIdentity();
        task->name = L"k" + std::to_wstring(round);
        doc.CommitTaskChange();
        doc.SaveDocument(file, L"");
    }
}

// The program online.
class OnlineHost : public DocumentHost {
public:
    bool IsConnected() override { return true; }
};

int AttachAndWait(const std::wstring& path, const std::wstring& source, int fd)
{
    OnlineHost host;
    ScopedDocumentHost scoped(host);
    CVornDoc doc;
    CJobQueue queue;
    doc.job_queue = &queue;
    if (!doc.OnOpenDocument(path))
        return 3;
    CTask* file = FileNode(doc);
    if (!file || file->children.empty())
        return 4;
    CTask* task = file->children.front().get();
    doc.NoteTaskChange(task);
    AttachmentInfo record;
    if (StoreAttachmentFile(task, source, record, nullptr, nullptr, nullptr) != kAttachOk)
        return 5;
    task->AddAttachment(record);
    doc.CommitTaskChange();
    if (!doc.SaveDocument(file, L""))
        return 6;
    if (queue.GetAttachmentJobState(kJobUpload, record.id) != kJobQueued)
        return 7;
    const char byte = 1;
    if (::write(fd, &byte, 1) != 1)
        return 8;
    for (;;)
        ::pause();
}

CTask* FindByName(CTask* node, const std::wstring& name)
{
    if (node->name == name)
        return node;
    for (const TaskPtr& child : node->children)
        if (CTask* found = FindByName(child.get(), name))
            return found;
    return nullptr;
}

int StoreAttachment(const std::wstring& path, const std::wstring& name, const std::string& bytes)
{
    folders::SetWorkingCopyFolder(folders::SettingsFolder() + L"WorkingCopies/");
    CVornDoc doc;
    if (!doc.OnOpenDocument(path))
        return 3;
    CTask* file = doc.FindFileByPath(path);
    CTask* task = file ? FindByName(file, name) : nullptr;
    if (!task)
        return 4;
    std::wstring copy;
    if (!VornApp::MakeAttachmentWorkingCopy(task, 0, copy))
        return 5;
    vt::AtomicFileWriter edit;
    if (!edit.Open(NativePath(copy)) || !edit.Write(bytes) || !edit.Commit())
        return 5;
    doc.NoteTaskChange(task);
    if (!VornApp::UpdateAttachmentFiles(task, false, false))
        return 6;
    doc.CommitTaskChange();
    bool saved = false;
    for (int attempt = 0; attempt < 100 && !saved; ++attempt)
        saved = doc.SaveDocument(file, L"");
    return saved ? 0 : 7;
}

// Deletes the first attachment of the task of that name; then saves.
int Detach(const std::wstring& path, const std::wstring& name)
{
    CVornDoc doc;
    if (!doc.OnOpenDocument(path))
        return 3;
    CTask* file = doc.FindFileByPath(path);
    CTask* task = file ? FindByName(file, name) : nullptr;
    if (!task || task->attachments.empty())
        return 4;
    doc.NoteTaskChange(task);
    if (!task->RemoveAttachmentById(task->attachments.front().id))
        return 5;
    task->SetDirty();
    doc.CommitTaskChange();
    bool saved = false;
    for (int attempt = 0; attempt < 100 && !saved; ++attempt)
        saved = doc.SaveDocument(file, L"");
    return saved ? 0 : 7;
}

// Deletes the task of that name (into the bin of this program's own), or
// with `into` drags it into the folder of that name; then saves.
int DeleteOrMove(const std::wstring& path, const std::wstring& name, const std::wstring& into)
{
    folders::SetWorkingCopyFolder(folders::SettingsFolder() + L"WorkingCopies/");
    CVornDoc doc;
    if (!doc.OnOpenDocument(path))
        return 3;
    doc.LoadRecycler();
    CTask* file = doc.FindFileByPath(path);
    CTask* task = file ? FindByName(file, name) : nullptr;
    CTask* folder = file && !into.empty() ? FindByName(file, into) : nullptr;
    if (!task || (!into.empty() && !folder))
        return 4;
    doc.NoteTaskChange(task->parent);
    if (folder) {
        doc.NoteTaskChange(folder);
        if (!doc.MoveTask(folder, 0, task))
            return 5;
    } else if (!doc.MoveToRecycler(task)) {
        return 5;
    }
    doc.CommitTaskChange();
    bool saved = false;
    for (int attempt = 0; attempt < 100 && !saved; ++attempt)
        saved = doc.SaveDocument(file, L"");
    return saved ? 0 : 7;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    const std::string mode = argv[1];
    const std::wstring path = WidePath(argv[2]);
    folders::SetSettingsFolder(WidePath(argv[3]));
    CVornApp app;
    // Turns are short: a busy file is tried again after 5 ms, not 500.
    VornApp::SetSleepForTests([](uint32_t) { ::usleep(5000); });
    if (mode == "rounds" && argc == 8)
        return Rounds(path, std::atoi(argv[4]), std::atoi(argv[5]), static_cast<unsigned>(std::strtoul(argv[6], nullptr, 10)),
                      argv[7]);
    if (mode == "loop" && argc == 5)
        return Loop(path, std::atoi(argv[4]));
    if (mode == "attach" && argc == 6) {
        app.GetProfile().SetString(L"System", L"InternetAccess", L"true");
        return AttachAndWait(path, WidePath(argv[4]), std::atoi(argv[5]));
    }
    if (mode == "attachment" && argc == 6)
        return StoreAttachment(path, WidePath(argv[4]), argv[5]);
    if (mode == "delete" && argc == 5)
        return DeleteOrMove(path, WidePath(argv[4]), L"");
    if (mode == "detach" && argc == 5)
        return Detach(path, WidePath(argv[4]));
    if (mode == "move" && argc == 6)
        return DeleteOrMove(path, WidePath(argv[4]), WidePath(argv[5]));
    return 2;
}
