// The step kinds: for each, a generator (driver side), an applier (program
// side, the frame's or view's command on the document) or a world action
// (driver side), and the table that names them. See SimulationSteps.h; how
// to add one is said in SimulationTest.cpp.
#include "tests/simulation/SimulationSteps.h"

#include "document/AttachmentFiles.h"
#include "document/AttachmentStore.h"
#include "document/VornDoc.h"
#include "foundation/io/Paths.h"
#include "foundation/base/Guid.h"
#include "model/AttachmentInfo.h"
#include "model/ReservationRule.h"
#include "model/UserNameList.h"
#include "tests/document/TaskFileWriting.h"
#include "tests/simulation/SimulationActor.h"
#include "tests/simulation/SimulationDriver.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace simulation {

namespace {

// ---- what the generators see -------------------------------------------------------------------

Actor& Me(Pick& pick) { return pick.sequence.ActorAt(pick.actor); }

// A task (not the file node) of an open file that passes the test: its file
// key and label into the step; false when none.
template <typename Test>
bool PickTask(Pick& pick, Step& step, Test test)
{
    const Actor& me = Me(pick);
    if (!me.alive)
        return false;
    std::vector<std::pair<std::string, const TaskView*>> found;
    for (const FileView& file : me.view.files) {
        std::set<std::string> doubled;
        const auto tasks = file.ByLabel(&doubled);
        for (const TaskView& t : file.tasks)
            if (!doubled.count(t.label) && test(file, t))
                found.push_back({file.key, &t});
    }
    if (found.empty())
        return false;
    // Users come back to what they worked on: half the time a task of the
    // last few, when one fits.
    std::vector<std::pair<std::string, const TaskView*>> again;
    for (const auto& item : found)
        if (std::find(me.recent.begin(), me.recent.end(), item.second->label) != me.recent.end())
            again.push_back(item);
    const auto& [key, task] = !again.empty() && pick.Chance(50) ? pick.Any(again) : pick.Any(found);
    step.args.push_back(key);
    step.args.push_back(task->label);
    Actor& self = Me(pick);
    self.recent.erase(std::remove(self.recent.begin(), self.recent.end(), task->label), self.recent.end());
    self.recent.push_back(task->label);
    if (self.recent.size() > 3)
        self.recent.erase(self.recent.begin());
    return true;
}

bool AnyTask(Pick& pick, Step& step)
{
    return PickTask(pick, step, [](const FileView&, const TaskView&) { return true; });
}

bool Alive(Pick& pick) { return Me(pick).alive; }

// A folder of the file (or "/" for the file node itself).
std::string PickFolder(Pick& pick, const FileView& file, const std::string& avoid = "")
{
    std::vector<std::string> folders = {"/"};
    for (const TaskView& t : file.tasks)
        if (t.folder && t.label != avoid)
            folders.push_back(t.label);
    return pick.Any(folders);
}

const FileView* OpenFile(Pick& pick)
{
    const Actor& me = Me(pick);
    if (!me.alive || me.view.files.empty())
        return nullptr;
    return &me.view.files[static_cast<size_t>(pick.Below(static_cast<int>(me.view.files.size())))];
}

std::vector<std::string> AttachmentNames(const TaskView& t)
{
    std::vector<std::string> names;
    if (t.atts == "-")
        return names;
    size_t start = 0;
    while (start < t.atts.size()) {
        size_t end = t.atts.find(',', start);
        if (end == std::string::npos)
            end = t.atts.size();
        const std::string item = t.atts.substr(start, end - start);
        names.push_back(item.substr(0, item.find('=')));
        start = end + 1;
    }
    return names;
}

const TaskView* TaskOf(Pick& pick, const std::string& key, const std::string& label)
{
    const FileView* file = Me(pick).view.File(key);
    if (!file)
        return nullptr;
    for (const TaskView& t : file->tasks)
        if (t.label == label)
            return &t;
    return nullptr;
}

std::string Word(Pick& pick, int yes, int no)
{
    const int roll = pick.Below(100);
    return roll < yes ? "y" : roll < yes + no ? "n" : "c";
}

// ---- what the appliers use --------------------------------------------------------------------

// The task of the step's file key and label, or null after saying skip.
CTask* Target(ActorProgram& p, const Step& step, size_t keyArg = 0, size_t labelArg = 1)
{
    const std::string& key = step.Arg(keyArg);
    const std::string& label = step.Arg(labelArg);
    if (label == "/") {
        CTask* file = p.File(key);
        if (!file)
            p.Skip(key + " is not open");
        return file;
    }
    CTask* task = p.Find(key, label);
    if (!task)
        p.Skip(label + " is not in " + key);
    return task;
}

bool Commit(ActorProgram& p, bool changed)
{
    if (changed && p.Doc().CommitTaskChange())
        return true;
    p.Doc().DiscardTaskChange();
    p.Skip("nothing changed");
    return false;
}

std::string NameWithLabel(const std::string& label, const std::wstring& old)
{
    const std::string text = Utf8FromWide(old);
    const size_t tilde = text.find('~');
    return label + (tilde == std::string::npos ? "" : text.substr(tilde));
}

int AttachmentIndex(CTask* task, const std::string& name)
{
    for (size_t i = 0; i < task->attachments.size(); ++i)
        if (Utf8FromWide(task->attachments[i].name) == name)
            return static_cast<int>(i);
    return -1;
}

// ---- the first program makes the files ------------------------------------------------------

TaskPtr NewNode(CTask* parent, CTask* after, const std::string& name, bool folder)
{
    TaskPtr task = CTask::Create(parent, after);
    task->name = WideFromUtf8(name);
    task->folder = folder;
    task->EnsureIdentity();
    return task;
}

// A file node with top-level folders, each with its tasks.
TaskPtr MakeTree(const std::wstring& title, const std::vector<std::pair<std::string, std::vector<std::string>>>& folders,
                 const std::vector<std::string>& loose)
{
    TaskPtr root = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
    root->type = L"file";
    root->name = title;
    root->folder = true;
    root->EnsureIdentity();
    CTask* last = nullptr;
    for (const std::string& name : loose)
        last = NewNode(root.get(), last, name, false).get();
    for (const auto& [folder, tasks] : folders) {
        TaskPtr f = NewNode(root.get(), last, folder, true);
        last = f.get();
        CTask* inner = nullptr;
        for (const std::string& name : tasks)
            inner = NewNode(f.get(), inner, name, false).get();
    }
    return root;
}

void ApplySetup(ActorProgram& p, const Step&)
{
    CVornDoc& doc = p.Doc();
    const auto write = [&](const std::string& key, const TaskPtr& tree) {
        OpenFileInfo record;
        record.RenewIds(true);
        return testsupport::WriteTaskTree(WideFromUtf8(p.PathOfKey(key)), tree, record);
    };
    // A folder with a rule that makes a task every day.
    TaskPtr plan = MakeTree(L"予定", {{"F1~個人", {"T1~資料の印刷", "T2~会議室の予約", "T3~旅費精算"}},
                                      {"F2~仕事", {"T4~見積書", "T5~議事録", "T6~発注"}},
                                      {"F5~定例", {}}},
                           {});
    ReservationRule daily;
    daily.id = NewRandomGuid();
    daily.name = L"daily";
    // Each day's task has a label of its own ("T50-0511"): the model tells
    // the days' tasks apart.
    daily.tn = L"T50-[$M][$D]~日報";
    daily.dm = 0;
    daily.w = -1;
    daily.next = DateValue::Now() + 1.0;
    plan->children.back()->SetReservationRule(-1, daily);
    if (!write("P", plan) ||
        !write("O", MakeTree(L"other", {{"F3~共有", {"T7~備品", "T8~名簿"}}}, {"T9~連絡"})) ||
        !write("Q", MakeTree(L"同期", {{"F4~同期フォルダ", {"T12~報告"}}}, {"T10~タスク甲", "T11~タスク乙"})) ||
        !write("K", MakeTree(L"spare", {}, {"T90~古い予定"}))) {
        p.Skip("files not written");
        return;
    }
    for (const char* key : {"P", "O", "Q"})
        if (!doc.OnOpenDocument(WideFromUtf8(p.PathOfKey(key)))) {
            p.Skip(std::string(key) + " did not open");
            return;
        }
    // The synchronised file: the own server of the sequence.
    CTask* q = p.File("Q");
    testsupport::DescriptorFields fields;
    fields.host = L"127.0.0.1";
    fields.user = L"vorn";
    fields.password = L"secret";
    fields.port = std::to_wstring(p.Setup().ftp_port);
    fields.folder = WideFromUtf8(p.Setup().ftp_folder);
    fields.ftps = L"0";
    OpenFileInfo& record = doc.file_infos[q];
    record.inet = true;
    record.server = p.Service().Descriptor(fields);
    doc.NoteAttachmentsDueForUpload(q);
    doc.CountFileChange(q);
    // A few attachments.
    const std::vector<std::tuple<std::string, std::string, std::string>> attachments = {
        {"P", "T1", "beta note.txt"}, {"P", "T4", "alpha.txt"}, {"O", "T7", "list.txt"},
        {"Q", "T10", "alpha.txt"},    {"Q", "T12", "memo.txt"}};
    for (const auto& [key, label, name] : attachments) {
        CTask* task = p.Find(key, label);
        const std::string source = p.HomePath("src/" + name);
        std::ofstream(source, std::ios::binary) << "first " << key << " " << label << " " << name << "\n";
        p.Select(task);
        doc.NoteTaskChange(task);
        if (!VornApp::AddAttachmentFile(WideFromUtf8(source), false, task)) {
            p.Skip("attachment not added");
            return;
        }
        doc.CommitTaskChange();
    }
    for (const char* key : {"P", "O", "Q"})
        if (!doc.SaveDocument(p.File(key), L"")) {
            p.Skip(std::string(key) + " not saved");
            return;
        }
    doc.ClearUndo();
    p.RunAttachmentJobs();
}

// ---- changes of fields ---------------------------------------------------------------------------

bool GenRename(Pick& pick, Step& step)
{
    if (!AnyTask(pick, step))
        return false;
    step.args.push_back("r" + std::to_string(pick.Below(1000)));
    return true;
}

void ApplyRename(ActorProgram& p, const Step& step)
{
    CTask* task = Target(p, step);
    if (!task)
        return;
    CVornDoc& doc = p.Doc();
    p.Select(task);
    // The list's cell edit: refused for a read-only task.
    if (!doc.CanRenameTask() || doc.IsColumnReadOnly(task, 0))
        return p.Skip("rename refused");
    // The editor writes through the document, which takes no name the
    // task has already: no step then.
    doc.NoteTaskChange(task);
    Commit(p, doc.SetColumnText(0, task, WideFromUtf8(step.Arg(1) + "~" + step.Arg(2))));
}

bool GenPriority(Pick& pick, Step& step)
{
    if (!AnyTask(pick, step))
        return false;
    step.args.push_back(std::to_string(1 + pick.Below(5)));
    return true;
}

void ApplyPriority(ActorProgram& p, const Step& step)
{
    CTask* task = Target(p, step);
    if (!task)
        return;
    CVornDoc& doc = p.Doc();
    p.Select(task);
    if (!doc.CanSetPriority())
        return p.Skip("priority refused");
    // The priority command does nothing for the priority the task has.
    if (task->priority == step.Number(2))
        return p.Skip("priority unchanged");
    doc.NoteTaskChange(task);
    task->priority = step.Number(2);
    task->SetDirty();
    Commit(p, true);
}

// ---- the days' tasks and the room for them ---------------------------------------------------------

// A task the day check made from a folder's rule (or a copy of one).
bool IsDaysTask(const TaskView& t) { return !t.folder && t.generated; }

bool GenFinish(Pick& pick, Step& step)
{
    return PickTask(pick, step, [](const FileView&, const TaskView& t) { return IsDaysTask(t) && !t.done; });
}

void ApplyFinish(ActorProgram& p, const Step& step)
{
    // 完了: the task's actual end is today.
    CTask* task = Target(p, step);
    if (!task)
        return;
    CVornDoc& doc = p.Doc();
    p.Select(task);
    if (doc.IsTaskReadOnly(task) || !task->IsNotEnded())
        return p.Skip("finish refused");
    doc.NoteTaskChange(task);
    Commit(p, doc.SetTaskEndAct(DateValue::Today(), false, task));
}

// The folder of the daily rule gets an own limit of tasks, small enough to
// be reached within a sequence (the property page offers 10 and more; a
// file holds any limit from 1); its days' tasks are finished, the night
// passes and the day check comes: it moves the oldest finished task to the
// bin to make room for the day's new one.
bool GenLimit(Pick& pick, Step& step)
{
    if (!PickTask(pick, step, [](const FileView&, const TaskView& t) { return t.folder && t.label == "F5"; }))
        return false;
    step.args.push_back(std::to_string(1 + pick.Below(3)));
    if (const FileView* file = Me(pick).view.File(step.args[0]))
        for (const TaskView& t : file->tasks)
            if (t.parent == step.args[1] && IsDaysTask(t) && !t.done && pick.Chance(80))
                pick.sequence.Plan(Step{"finish", pick.actor, {step.args[0], t.label}});
    pick.sequence.Plan(Step{"midnight", pick.actor, {}});
    pick.sequence.Plan(Step{"newday", pick.actor, {}});
    return true;
}

void ApplyLimit(ActorProgram& p, const Step& step)
{
    // The property page's 自動削除 of a folder.
    CTask* folder = Target(p, step);
    if (!folder)
        return;
    CVornDoc& doc = p.Doc();
    p.Select(folder);
    const int32_t limit = static_cast<int32_t>(step.Number(2));
    if (!folder->folder || folder->rules.empty() || doc.IsTaskReadOnly(folder))
        return p.Skip("limit refused");
    if (folder->res_del_over_limit == limit)
        return p.Skip("limit unchanged");
    doc.NoteTaskChange(folder);
    folder->res_del_over_limit = limit;
    folder->SetDirty();
    Commit(p, true);
}

// ---- new tasks, deletion, moves ------------------------------------------------------------------

bool GenNew(Pick& pick, Step& step)
{
    const FileView* file = OpenFile(pick);
    if (!file)
        return false;
    const bool folder = pick.Chance(25);
    step.args = {file->key, PickFolder(pick, *file), pick.sequence.NewLabel(folder), folder ? "1" : "0"};
    return true;
}

void ApplyNew(ActorProgram& p, const Step& step)
{
    CTask* at = Target(p, step);
    if (!at)
        return;
    CVornDoc& doc = p.Doc();
    p.Select(at);
    const bool folder = step.Arg(3) == "1";
    if (!(folder ? doc.CanNewFolder() : doc.CanNewTask()))
        return p.Skip("new refused");
    doc.NoteTaskChange(doc.GetInsertParent(at));
    const std::wstring name = WideFromUtf8(step.Arg(2) + "~新規");
    TaskPtr task = doc.NewTask(at, &name);
    if (!task)
        return (void)Commit(p, false);
    task->folder = folder;
    Commit(p, true);
}

bool GenDelete(Pick& pick, Step& step) { return AnyTask(pick, step); }

void ApplyDelete(ActorProgram& p, const Step& step)
{
    CTask* task = Target(p, step);
    if (!task)
        return;
    CVornDoc& doc = p.Doc();
    p.Select(task);
    if (!doc.CanDeleteSelection())
        return p.Skip("delete refused");
    Commit(p, doc.MoveSelectionToRecycler());
}

bool GenMoveStep(Pick& pick, Step& step) { return AnyTask(pick, step); }

void ApplyMoveStep(ActorProgram& p, const Step& step, bool up)
{
    CTask* task = Target(p, step);
    if (!task)
        return;
    CVornDoc& doc = p.Doc();
    p.Select(task);
    if (!(up ? doc.CanMoveUp() : doc.CanMoveDown()) || doc.IsFileReadOnly(task))
        return p.Skip("move refused");
    CTask* target = up ? task->GetPrevious() : task->GetNextSibling();
    if (up && target == task->parent)
        target = nullptr;
    if (!target)
        return p.Skip("no neighbour");
    Commit(p, doc.MoveTask(target, up ? -1 : 1, task));
}

void ApplyUp(ActorProgram& p, const Step& step) { ApplyMoveStep(p, step, true); }
void ApplyDown(ActorProgram& p, const Step& step) { ApplyMoveStep(p, step, false); }

bool GenMove(Pick& pick, Step& step)
{
    if (!AnyTask(pick, step))
        return false;
    // Into a folder of the same file mostly, sometimes of another file.
    const FileView* file = pick.Chance(70) ? Me(pick).view.File(step.args[0]) : OpenFile(pick);
    if (!file)
        return false;
    step.args.push_back(file->key);
    step.args.push_back(PickFolder(pick, *file, step.args[1]));
    return true;
}

void ApplyMove(ActorProgram& p, const Step& step)
{
    CTask* task = Target(p, step);
    if (!task)
        return;
    CTask* target = Target(p, step, 2, 3);
    if (!target)
        return;
    CVornDoc& doc = p.Doc();
    if (!doc.CanDragTask(task))
        return p.Skip("drag refused");
    Commit(p, doc.MoveTask(target, 0, task));
}

// ---- the clipboard -------------------------------------------------------------------------------

void ApplyCopy(ActorProgram& p, const Step& step)
{
    CTask* task = Target(p, step);
    if (!task)
        return;
    p.Select(task);
    if (!p.Doc().CanCopy() || !p.Doc().Copy())
        return p.Skip("copy refused");
    p.NotePad(false, p.Doc().GetFileNode(task));
}

void ApplyCut(ActorProgram& p, const Step& step)
{
    CTask* task = Target(p, step);
    if (!task)
        return;
    CVornDoc& doc = p.Doc();
    p.Select(task);
    if (!doc.CanCopy() || !doc.CanDeleteSelection() || doc.RemovalRestriction(task))
        return p.Skip("cut refused");
    doc.CopyTasks({task});
    p.NotePad(true);
    Commit(p, doc.MoveSelectionToRecycler());
}

bool GenPaste(Pick& pick, Step& step)
{
    const FileView* file = OpenFile(pick);
    if (!file)
        return false;
    step.args = {file->key, PickFolder(pick, *file), pick.sequence.NewLabel(false)};
    return true;
}

void Relabel(CTask* task, const std::string& label)
{
    task->name = WideFromUtf8(NameWithLabel(label, task->name));
    int n = 0;
    for (const TaskPtr& child : task->children)
        Relabel(child.get(), label + "." + std::to_string(++n));
}

void ApplyPaste(ActorProgram& p, const Step& step)
{
    CTask* at = Target(p, step);
    if (!at)
        return;
    CVornDoc& doc = p.Doc();
    p.Select(at);
    if (!doc.CanPaste() || doc.FolderRestriction(doc.GetInsertParent(at)))
        return p.Skip("paste refused");
    CTask* parent = doc.GetInsertParent(at);
    const std::vector<TaskPtr> before = parent->children;
    doc.NoteTaskChange(parent);
    if (!doc.Paste())
        return (void)Commit(p, false);
    // A copy is another task than its original, wherever that stands now
    // (in an open file, or in one closed since): it takes a label of its
    // own, in the same step, so that it is never taken for the original
    // (whose unstored edits stay with the original). A cut task is the same
    // task moved, and keeps its label, unless an open file holds it (a file
    // saved as another and the one it was saved from, or a cut undone).
    int n = 0;
    for (const TaskPtr& child : parent->children) {
        if (std::find(before.begin(), before.end(), child) != before.end())
            continue;
        bool original = !p.PadCut();
        for (const TaskPtr& file : doc.root->children)
            if (file->type != L"recycler" && p.CountLabel(file.get(), LabelOf(child->name), child.get()) > 0)
                original = true;
        if (!original)
            continue;
        const std::string label = LabelOf(child->name);
        // A copy whose original left the open files since (the user
        // deleted it into the bin, or another program's deletion merged in
        // took it while its file stayed open) is pasted as a cut one would
        // be: the program hands the original's working copies to the
        // pasted task. (An original whose file closed since waits for it.)
        std::vector<std::pair<std::string, CTask*>> taken;
        if (!p.PadCut()) {
            std::vector<CTask*> below;
            child->CollectTasks(below, false);
            for (CTask* t : below) {
                const std::string was = LabelOf(t->name);
                bool open = false;
                for (const TaskPtr& file : doc.root->children)
                    if (file->type != L"recycler" && p.CountLabel(file.get(), was, t) > 0)
                        open = true;
                if (!open && (p.FindInBin(was) || p.PadFileOpen()))
                    taken.push_back({was, t});
            }
        }
        std::vector<CTask*> subtree;
        child->CollectTasks(subtree, false);
        std::vector<std::string> labels;
        for (const CTask* t : subtree)
            labels.push_back(LabelOf(t->name));
        Relabel(child.get(), step.Arg(2) + (n++ ? "." + std::to_string(n) : ""));
        // Each task of the paste, under the label it had and the one it
        // took: another program's merge of the file may meet it as the
        // task it had (the one task brought in that holds an attachment of
        // a task the merge took away).
        for (size_t i = 0; i < subtree.size() && i < labels.size(); ++i)
            p.Say("pasted " + labels[i] + " " + LabelOf(subtree[i]->name) + " " + Step::Escape(step.Arg(0)));
        for (const auto& [was, t] : taken)
            p.Say("taken " + was + " " + LabelOf(t->name) + " " + Step::Escape(step.Arg(0)));
        // The model follows a cut task to its new label (a file saved as
        // another, open beside the one it was saved from, holds its label).
        p.Say("relabel " + label + " " + LabelOf(child->name) + " " + Step::Escape(step.Arg(0)));
    }
    // The attachments a pasted task could not take along (their stored
    // file gone, say): its copies' records went with it all the same, so
    // the model follows their edits to it, not to the cut's original.
    const std::vector<TaskPtr>& pad = doc.scratch_pad.tasks->children;
    size_t index = 0;
    for (const TaskPtr& child : parent->children) {
        if (std::find(before.begin(), before.end(), child) != before.end())
            continue;
        if (index >= pad.size())
            break;
        std::vector<CTask*> pasted;
        std::vector<CTask*> copied;
        child->CollectTasks(pasted, false);
        pad[index++]->CollectTasks(copied, false);
        for (size_t i = 0; i < pasted.size() && i < copied.size(); ++i)
            for (const AttachmentInfo& had : copied[i]->attachments)
                if (std::none_of(pasted[i]->attachments.begin(), pasted[i]->attachments.end(),
                                 [&had](const AttachmentInfo& a) { return a.name == had.name; }))
                    p.Say("unattached " + LabelOf(pasted[i]->name) + " " + Step::Escape(Utf8FromWide(had.name)) + " " +
                          Step::Escape(step.Arg(0)));
    }
    Commit(p, true);
}

// A task that another running program holds an unstored edit of (the
// edit is handed out and edited there); it deletes it, saves, and the
// other saves too, so that the deletion meets the edit.
bool GenDeleteEdited(Pick& pick, Step& step)
{
    std::set<std::string> edited;
    std::map<std::string, int> editor;
    for (const Actor& other : pick.sequence.Actors()) {
        if (other.index == pick.actor || !other.alive)
            continue;
        for (const CopyEdit& e : other.edits)
            if (!e.named) {
                edited.insert(e.label);
                editor[e.label] = other.index;
            }
    }
    if (edited.empty() ||
        !PickTask(pick, step, [&](const FileView&, const TaskView& t) { return edited.count(t.label) > 0; }))
        return false;
    pick.sequence.Plan(Step{"save", pick.actor, {step.args[0]}});
    pick.sequence.Plan(Step{"save", editor[step.args[1]], {step.args[0]}});
    return true;
}

// A task with an edited working copy, cut and pasted into another open
// file (two steps of the user's), then one of the two files closed.
bool GenCutPaste(Pick& pick, Step& step)
{
    if (Me(pick).view.files.size() < 2 ||
        !PickTask(pick, step, [](const FileView&, const TaskView& t) { return t.copies.find(":edit=") != std::string::npos; }))
        return false;
    std::vector<const FileView*> others;
    for (const FileView& f : Me(pick).view.files)
        if (f.key != step.args[0])
            others.push_back(&f);
    const FileView* into = pick.Any(others);
    step.args.push_back(into->key);
    step.args.push_back(PickFolder(pick, *into));
    step.args.push_back(pick.sequence.NewLabel(false));
    static const char* const kWords[] = {"y", "n", "c"};
    pick.sequence.Plan(Step{"close", pick.actor,
                            {pick.Chance(50) ? step.args[0] : into->key, kWords[pick.Below(3)], kWords[pick.Below(3)]}});
    return true;
}

// A task with an edited working copy, cut and pasted into another folder of
// its file or into another open file (the edit not yet stored), and then
// the program ends: the exit with its questions, or a kill in the middle of
// it; then it starts again. The edit goes with its task into the file that
// holds the task at the end, or waits for the file on disk that still holds
// it, and the next start offers it there (or names it).
bool GenCutPasteExit(Pick& pick, Step& step)
{
    if (!PickTask(pick, step,
                  [](const FileView&, const TaskView& t) { return t.copies.find(":edit=") != std::string::npos; }))
        return false;
    std::vector<const FileView*> others;
    for (const FileView& f : Me(pick).view.files)
        if (f.key != step.args[0])
            others.push_back(&f);
    const FileView* into = !others.empty() && pick.Chance(60) ? pick.Any(others) : Me(pick).view.File(step.args[0]);
    if (!into)
        return false;
    step.args.push_back(into->key);
    step.args.push_back(PickFolder(pick, *into, step.args[1]));
    step.args.push_back(pick.sequence.NewLabel(false));
    const std::string copies = Word(pick, 45, 40);
    const std::string save = Word(pick, 50, 40);
    if (pick.Chance(30))
        pick.sequence.Plan(Step{"kill", pick.actor, {std::to_string(1 + pick.Below(40)), "exit", copies, save}});
    else
        pick.sequence.Plan(Step{"exit", pick.actor, {copies, save}});
    pick.sequence.Plan(Step{"restart", pick.actor, {}});
    return true;
}

// A task with an edited working copy cut and pasted into another open
// file, its edit stored there (編集ファイル更新) and that file saved, the
// copy handed out and edited again, the task dragged into another folder of
// that file; then the file closed (はい to the copies, いいえ to its changes)
// and opened again, or the session ended and the program started again.
// The cut original stays in the bin beside the pasted task, under the same
// label: the new edit is the file's task's, never the bin's.
bool GenCutStore(Pick& pick, Step& step)
{
    if (Me(pick).view.files.size() < 2 ||
        !PickTask(pick, step,
                  [](const FileView&, const TaskView& t) { return t.copies.find(":edit=") != std::string::npos; }))
        return false;
    const TaskView* task = TaskOf(pick, step.args[0], step.args[1]);
    if (!task)
        return false;
    // The attachment whose copy holds the edit ("name:edit=digest,...").
    const size_t mark = task->copies.find(":edit=");
    const size_t comma = task->copies.rfind(',', mark);
    const size_t start = comma == std::string::npos ? 0 : comma + 1;
    const std::string name = task->copies.substr(start, mark - start);
    std::vector<const FileView*> others;
    for (const FileView& f : Me(pick).view.files)
        if (f.key != step.args[0])
            others.push_back(&f);
    const FileView* into = pick.Any(others);
    const std::string key = into->key;
    const std::string label = step.args[1];
    const std::string folder = PickFolder(pick, *into);
    std::string next = PickFolder(pick, *into);
    if (next == folder)
        next = folder == "/" ? PickFolder(pick, *into) : "/";
    step.args.push_back(key);
    step.args.push_back(folder);
    step.args.push_back(pick.sequence.NewLabel(false));
    pick.sequence.Plan(Step{"writeback", pick.actor, {key, label}});
    pick.sequence.Plan(Step{"save", pick.actor, {key}});
    pick.sequence.Plan(Step{"edit", pick.actor, {key, label, name, std::to_string(pick.Below(100000))}});
    pick.sequence.Plan(Step{"move", pick.actor, {key, label, key, next}});
    if (pick.Chance(50)) {
        pick.sequence.Plan(Step{"close", pick.actor, {key, "y", "n"}});
        pick.sequence.Plan(Step{"open", pick.actor, {key}});
    } else {
        pick.sequence.Plan(Step{"sessionend", pick.actor, {}});
        pick.sequence.Plan(Step{"restart", pick.actor, {}});
    }
    return true;
}

// A task with an edited working copy dragged between two folders of its
// file several times in a row (each drag gives it new ids); then, half the
// time, the program ended with はい to the copies and いいえ to the files
// (none of the drags on disk), and started again.
bool GenDrags(Pick& pick, Step& step)
{
    if (!PickTask(pick, step,
                  [](const FileView&, const TaskView& t) { return t.copies.find(":edit=") != std::string::npos; }))
        return false;
    const FileView* file = Me(pick).view.File(step.args[0]);
    if (!file)
        return false;
    const std::string first = PickFolder(pick, *file, step.args[1]);
    std::string second = PickFolder(pick, *file, step.args[1]);
    if (second == first)
        second = first == "/" ? PickFolder(pick, *file, step.args[1]) : "/";
    step.args.push_back(file->key);
    step.args.push_back(first);
    const int more = 3 + pick.Below(3);
    for (int i = 0; i < more; ++i)
        pick.sequence.Plan(Step{"move", pick.actor, {file->key, step.args[1], file->key, i % 2 ? first : second}});
    if (pick.Chance(50)) {
        pick.sequence.Plan(Step{"exit", pick.actor, {"y", "n"}});
        pick.sequence.Plan(Step{"restart", pick.actor, {}});
    }
    return true;
}

void ApplyCutPaste(ActorProgram& p, const Step& step)
{
    ApplyCut(p, Step{"cut", step.actor, {step.Arg(0), step.Arg(1)}});
    for (const std::string& line : p.Said())
        if (line.rfind("skip", 0) == 0)
            return;
    ApplyPaste(p, Step{"paste", step.actor, {step.Arg(2), step.Arg(3), step.Arg(4)}});
}

// ---- history ----------------------------------------------------------------------------------

void ApplyUndo(ActorProgram& p, const Step&)
{
    if (p.Doc().undo_list.empty())
        return p.Skip("nothing to undo");
    p.Doc().Undo();
}

void ApplyRedo(ActorProgram& p, const Step&)
{
    if (p.Doc().redo_list.empty())
        return p.Skip("nothing to redo");
    p.Doc().Redo();
}

bool GenHistory(Pick& pick, Step&) { return Alive(pick); }

// ---- order ------------------------------------------------------------------------------------

bool GenSort(Pick& pick, Step& step)
{
    const FileView* file = OpenFile(pick);
    if (!file)
        return false;
    step.args = {file->key, PickFolder(pick, *file), pick.Chance(50) ? "name" : "reverse"};
    return true;
}

void ApplySort(ActorProgram& p, const Step& step)
{
    CTask* folder = Target(p, step);
    if (!folder)
        return;
    CVornDoc& doc = p.Doc();
    p.Select(folder);
    if (!doc.CanSortFolder(folder))
        return p.Skip("sort refused");
    doc.NoteTaskChange(folder);
    Commit(p, doc.SortTask(CVornDoc::SortScope::All(),
                           step.Arg(2) == "name" ? CVornDoc::kSortByName : CVornDoc::kSortReverse));
}

// ---- restriction ------------------------------------------------------------------------------

bool GenRestrict(Pick& pick, Step& step)
{
    return PickTask(pick, step, [](const FileView&, const TaskView& t) { return !t.restricted; });
}

void ApplyRestrict(ActorProgram& p, const Step& step)
{
    CTask* task = Target(p, step);
    if (!task)
        return;
    CVornDoc& doc = p.Doc();
    if (doc.IsTaskReadOnly(task) || task->owners.owner_mode == kOwnerRestrictEdit)
        return p.Skip("restriction refused");
    doc.NoteTaskChange(task);
    ClearPrivilege(task->owners);
    EnsurePrivilegeAccess(doc.GetCurrentUserNames(), task->owners);
    task->owners.owner_mode = kOwnerRestrictEdit;
    task->SetDirty();
    Commit(p, true);
}

bool GenLift(Pick& pick, Step& step)
{
    const std::string me = "user" + std::string(1, ActorLetter(pick.actor));
    return PickTask(pick, step, [&](const FileView&, const TaskView& t) {
        return !t.restricted && t.owners.rfind(me, 0) == 0;
    });
}

void ApplyLift(ActorProgram& p, const Step& step)
{
    CTask* task = Target(p, step);
    if (!task)
        return;
    CVornDoc& doc = p.Doc();
    if (doc.IsTaskReadOnly(task) || task->owners.owner_mode != kOwnerRestrictEdit)
        return p.Skip("lift refused");
    doc.NoteTaskChange(task);
    ClearPrivilege(task->owners);
    task->SetDirty();
    Commit(p, true);
}

// ---- attachments ------------------------------------------------------------------------------

bool GenAttach(Pick& pick, Step& step)
{
    if (!AnyTask(pick, step))
        return false;
    static const char* const kNames[] = {"alpha.txt", "beta note.txt", "plan.txt", "図.txt"};
    step.args.push_back(kNames[pick.Below(4)]);
    step.args.push_back(std::to_string(pick.Below(100000)));
    return true;
}

void ApplyAttach(ActorProgram& p, const Step& step)
{
    CTask* task = Target(p, step);
    if (!task)
        return;
    CVornDoc& doc = p.Doc();
    const std::string& name = step.Arg(2);
    p.Select(task);
    if (AttachmentIndex(task, name) >= 0 || !doc.CanAttachFile(task))
        return p.Skip("attach refused");
    const std::string source = p.HomePath("src/" + name);
    std::ofstream(source, std::ios::binary | std::ios::trunc)
        << "attached by " << ActorLetter(step.actor) << " " << step.Arg(3) << "\n";
    doc.NoteTaskChange(task);
    Commit(p, VornApp::AddAttachmentFile(WideFromUtf8(source), false, task));
}

bool GenWithAttachment(Pick& pick, Step& step)
{
    if (!PickTask(pick, step, [](const FileView&, const TaskView& t) { return t.atts != "-"; }))
        return false;
    const TaskView* t = TaskOf(pick, step.args[0], step.args[1]);
    step.args.push_back(pick.Any(AttachmentNames(*t)));
    return true;
}

void ApplyDetach(ActorProgram& p, const Step& step)
{
    CTask* task = Target(p, step);
    if (!task)
        return;
    CVornDoc& doc = p.Doc();
    const int index = AttachmentIndex(task, step.Arg(2));
    if (index < 0 || doc.IsTaskReadOnly(task) || doc.IsInRecycler(task))
        return p.Skip("detach refused");
    doc.NoteTaskChange(task);
    const bool removed = task->RemoveAttachmentById(task->attachments[static_cast<size_t>(index)].id);
    if (removed)
        task->SetDirty();
    Commit(p, removed);
}

bool GenEditCopy(Pick& pick, Step& step)
{
    if (!GenWithAttachment(pick, step))
        return false;
    step.args.push_back(std::to_string(pick.Below(100000)));
    return true;
}

void ApplyEditCopy(ActorProgram& p, const Step& step)
{
    CTask* task = Target(p, step);
    if (!task)
        return;
    CVornDoc& doc = p.Doc();
    const int index = AttachmentIndex(task, step.Arg(2));
    if (index < 0)
        return p.Skip("no such attachment");
    // The double-click: the copy opens in the desktop's program, watched
    // when the setting says so and the task may change.
    const bool watch = p.Setup().watch && !doc.IsTaskReadOnly(task);
    p.Ui().desktop_opens.clear();
    if (!VornApp::OpenAttachmentWorkingCopy(task, index, watch) || p.Ui().desktop_opens.empty())
        return p.Skip("the copy did not open");
    const std::wstring path = p.Ui().desktop_opens.back();
    // The user's editor writes the file.
    const std::string digest = p.WriteCopy(path, "edited by " + std::string(1, ActorLetter(step.actor)) + " " +
                                                     step.Arg(3) + "\n");
    if (digest.empty())
        return p.Skip("the copy could not be written");
    p.Say("edit " + step.Arg(1) + " " + Step::Escape(step.Arg(2)) + " " + digest + " " + Step::Escape(step.Arg(0)));
}

bool GenWriteBack(Pick& pick, Step& step)
{
    return PickTask(pick, step, [](const FileView&, const TaskView& t) { return t.check_write_back; }) ||
           PickTask(pick, step, [](const FileView&, const TaskView& t) { return t.atts != "-"; });
}

void ApplyWriteBack(ActorProgram& p, const Step& step)
{
    // 編集ファイル更新 on the selected task.
    CTask* task = Target(p, step);
    if (!task)
        return;
    CVornDoc& doc = p.Doc();
    p.Select(task);
    if (doc.IsTaskReadOnly(task) || doc.IsInRecycler(task) || !VornApp::UpdateAttachmentFiles(task, true, false))
        return p.Skip("nothing to write back");
    doc.NoteTaskChange(task);
    Commit(p, VornApp::UpdateAttachmentFiles(task, false, false));
}

// Another running program that has the file open or may open it: the same
// file on the shared folder, or the synchronised file through the server.
std::vector<int> SharersOf(Pick& pick, const FileView& file)
{
    std::vector<int> sharers;
    for (const Actor& other : pick.sequence.Actors()) {
        if (other.index == pick.actor || !other.alive)
            continue;
        const auto path = other.setup.files.find(file.key);
        if (path == other.setup.files.end())
            continue;
        const FileView* open = other.view.File(file.key);
        if (path->second == file.path || (file.synced && (!open || open->synced)))
            sharers.push_back(other.index);
    }
    return sharers;
}

// A working copy handed out, edited in the user's editor and written back
// with 編集ファイル更新 on a task of a file another running program shares;
// then this program saves the file, and the other saves it too (its merge),
// or opens it (and saves a synchronised one, whose open reads its own copy).
bool GenSharedWriteBack(Pick& pick, Step& step)
{
    if (!PickTask(pick, step, [&pick](const FileView& f, const TaskView& t) {
            return t.atts != "-" && !SharersOf(pick, f).empty();
        }))
        return false;
    const FileView* file = Me(pick).view.File(step.args[0]);
    const TaskView* t = TaskOf(pick, step.args[0], step.args[1]);
    if (!file || !t)
        return false;
    step.args.push_back(pick.Any(AttachmentNames(*t)));
    step.args.push_back(std::to_string(pick.Below(100000)));
    const int other = pick.Any(SharersOf(pick, *file));
    pick.sequence.Plan(Step{"save", pick.actor, {file->key}});
    if (pick.sequence.ActorAt(other).view.File(file->key)) {
        pick.sequence.Plan(Step{"save", other, {file->key}});
    } else {
        pick.sequence.Plan(Step{"open", other, {file->key}});
        if (file->synced)
            pick.sequence.Plan(Step{"save", other, {file->key}});
    }
    return true;
}

void ApplySharedWriteBack(ActorProgram& p, const Step& step)
{
    ApplyEditCopy(p, step);
    for (const std::string& line : p.Said())
        if (line.rfind("skip", 0) == 0)
            return;
    ApplyWriteBack(p, Step{"writeback", step.actor, {step.Arg(0), step.Arg(1)}});
}

bool GenWatchdog(Pick& pick, Step&) { return Alive(pick); }

void ApplyWatchdog(ActorProgram& p, const Step&)
{
    CVornDoc& doc = p.Doc();
    if (doc.attachment_watch_list.empty())
        return p.Skip("nothing watched");
    // Two passes of the idle watchdog, its interval apart.
    doc.ProcAttachmentWachdog();
    p.Clock().Advance(4000);
    doc.ProcAttachmentWachdog();
}

bool GenTransfer(Pick& pick, Step& step)
{
    return PickTask(pick, step, [](const FileView& f, const TaskView& t) { return f.synced && t.atts != "-"; });
}

void ApplyUpload(ActorProgram& p, const Step& step)
{
    CTask* task = Target(p, step);
    if (!task)
        return;
    if (!p.Doc().ReqTaskAttachmentUpload(-1, task, true))
        p.Skip("upload refused");
}

void ApplyDownload(ActorProgram& p, const Step& step)
{
    CTask* task = Target(p, step);
    if (!task)
        return;
    if (!p.Doc().ReqTaskAttachmentDownload(-1, task, true, true))
        p.Skip("download refused");
}

// ---- saves and files --------------------------------------------------------------------------

bool GenFile(Pick& pick, Step& step)
{
    const FileView* file = OpenFile(pick);
    if (!file)
        return false;
    step.args = {file->key};
    return true;
}

void ApplySave(ActorProgram& p, const Step& step)
{
    CTask* file = p.File(step.Arg(0));
    if (!file)
        return p.Skip(step.Arg(0) + " is not open");
    if (!p.Doc().DoFileSave(file))
        p.Say("save failed");
}

void ApplyAutoSave(ActorProgram& p, const Step&)
{
    // The frame's idle auto-save: every changed file that has a path.
    CVornDoc& doc = p.Doc();
    p.Ui().auto_saving = true;
    bool any = false;
    for (CTask* node : doc.ChangedFiles()) {
        if (node->type == L"recycler" || doc.GetFileInfo(node).path.empty())
            continue;
        any = true;
        doc.SaveDocument(node, L"");
    }
    p.Ui().auto_saving = false;
    if (!any)
        p.Skip("nothing to save");
}

bool GenSaveAs(Pick& pick, Step& step)
{
    if (!GenFile(pick, step))
        return false;
    Actor& me = Me(pick);
    if (pick.Chance(40) && !me.view.File("K")) {
        step.args.push_back("K");
    } else {
        step.args.push_back(me.Name() + "S" + std::to_string(++me.save_as));
    }
    return true;
}

void ApplySaveAs(ActorProgram& p, const Step& step)
{
    CTask* file = p.File(step.Arg(0));
    if (!file)
        return p.Skip(step.Arg(0) + " is not open");
    const std::string& key = step.Arg(1);
    std::string path = p.PathOfKey(key);
    if (path.empty()) {
        path = p.HomePath(key + ".xhc5");
        p.NoteFile(key, path);
    }
    p.Ui().chosen_path = WideFromUtf8(path);
    if (!p.Doc().OnFileSaveAs(file))
        return p.Skip("save as failed");
    p.Say("savedas " + step.Arg(0) + " " + key + " " + path);
}

bool GenClose(Pick& pick, Step& step)
{
    if (!GenFile(pick, step))
        return false;
    step.args.push_back(Word(pick, 45, 35));
    step.args.push_back(Word(pick, 45, 35));
    return true;
}

// The edits of working copies a close with いいえ throws away, as the driver
// names them.
std::vector<std::string> EditsOf(ActorProgram& p, const CTask* node)
{
    std::vector<std::string> edits;
    for (const WorkingCopyRegister::Copy* copy : p.Doc().working_copies.Changed(node)) {
        const CTask* task = p.Doc().working_copies.TaskOf(*copy);
        const CTask* file = task ? p.Doc().GetFileNode(task) : nullptr;
        const std::string key = file && file != p.Doc().GetRecycler() ? p.KeyOf(file) : std::string();
        edits.push_back((task ? LabelOf(task->name) : std::string("?")) + " " +
                        Step::Escape(Utf8FromWide(copy->name)) + " " + (key.empty() ? "-" : Step::Escape(key)));
    }
    return edits;
}

void ApplyClose(ActorProgram& p, const Step& step)
{
    CTask* file = p.File(step.Arg(0));
    if (!file)
        return p.Skip(step.Arg(0) + " is not open");
    p.Ui().words = {{"copies", step.Arg(1)[0]}, {"save", step.Arg(2)[0]}};
    const std::vector<std::string> edits = EditsOf(p, file);
    if (!p.CloseFile(file))
        return p.Say("close cancelled");
    if (step.Arg(1) == "n")
        for (const std::string& edit : edits)
            p.Say("dropped " + edit);
}

bool GenOpen(Pick& pick, Step& step)
{
    const Actor& me = Me(pick);
    if (!me.alive)
        return false;
    std::vector<std::string> closed;
    for (const auto& [key, path] : me.setup.files)
        if (!me.view.File(key) && key != "K")
            closed.push_back(key);
    if (closed.empty())
        return false;
    step.args = {pick.Any(closed)};
    return true;
}

void ApplyOpen(ActorProgram& p, const Step& step)
{
    const std::string path = p.PathOfKey(step.Arg(0));
    if (path.empty() || p.File(step.Arg(0)))
        return p.Skip("nothing to open");
    if (!p.Doc().OnOpenDocument(WideFromUtf8(path)))
        p.Say("open failed");
}

bool GenExit(Pick& pick, Step& step)
{
    if (!Alive(pick))
        return false;
    step.args = {Word(pick, 45, 40), Word(pick, 50, 40)};
    return true;
}

void ApplyExit(ActorProgram& p, const Step& step)
{
    // (Two or more letters answer the files' questions in turn: "nc" is
    // いいえ to the first file and キャンセル to the next.)
    p.Ui().words = {{"copies", step.Arg(0)[0]}, {"save", step.Arg(1)[0]}};
    p.Ui().save_words = step.Arg(1).size() > 1 ? step.Arg(1) : std::string();
    const std::vector<std::string> edits = EditsOf(p, nullptr);
    if (!p.CloseWindow())
        return p.Say("exit cancelled");
    if (step.Arg(0) == "n")
        for (const std::string& edit : edits)
            p.Say("dropped " + edit);
}

void ApplySessionEnd(ActorProgram& p, const Step&) { p.EndSession(); }

// ---- the bin and the store ----------------------------------------------------------------------

void ApplyEmptyBin(ActorProgram& p, const Step&)
{
    CVornDoc& doc = p.Doc();
    CTask* bin = doc.GetRecycler();
    if (!bin || bin->children.empty())
        return p.Skip("the bin is empty");
    // The view's command: edits of working copies of the bin's tasks are
    // named first, answered by the user's word for them (キャンセル leaves
    // the bin as it is).
    const std::vector<WorkingCopyRegister::Unreachable> edits = doc.working_copies.EditsBelow(bin);
    p.Ui().words["lost"] = p.Setup().keep;
    if (!edits.empty() &&
        doc.AskUnreachableWorkingCopies(edits, L"ごみ箱を空にします。", L"ごみ箱を空にしません。") == MsgAnswer::Cancel)
        return p.Say("emptybin cancelled");
    size_t dropped = 0;
    if (!doc.EmptyRecycler(&dropped))
        p.Skip("the bin is empty");
}

bool GenRestore(Pick& pick, Step& step)
{
    const Actor& me = Me(pick);
    if (!me.alive || me.view.bin.tasks.empty() || me.view.files.empty())
        return false;
    std::vector<std::string> top;
    for (const TaskView& t : me.view.bin.tasks)
        if (t.depth == 1)
            top.push_back(t.label);
    if (top.empty())
        return false;
    const FileView* file = OpenFile(pick);
    step.args = {pick.Any(top), file->key, PickFolder(pick, *file), pick.sequence.NewLabel(false)};
    return true;
}

void NoteSubtree(CVornDoc& doc, CTask* task)
{
    for (const TaskPtr& child : task->children) {
        doc.NoteTaskChange(child.get());
        NoteSubtree(doc, child.get());
    }
}

void ApplyRestore(ActorProgram& p, const Step& step)
{
    CTask* task = p.FindInBin(step.Arg(0));
    if (!task)
        return p.Skip(step.Arg(0) + " is not in the bin");
    CTask* target = Target(p, step, 1, 2);
    if (!target)
        return;
    CVornDoc& doc = p.Doc();
    if (!doc.MoveTask(target, 0, task))
        return (void)Commit(p, false);
    // A task cut and pasted keeps its label where it was pasted; the one
    // the cut left in the bin, brought back, is a task of its own and takes
    // a label of its own in the same step, as a pasted copy does: when a
    // file holds the label, or the bin holds it on another task still (the
    // tasks several cuts of one task left there, the last deleted).
    bool twice = false;
    for (const TaskPtr& file : doc.root->children)
        if (p.CountLabel(file.get(), step.Arg(0), task) > 0)
            twice = true;
    if (twice) {
        NoteSubtree(doc, task);
        std::vector<CTask*> subtree;
        task->CollectTasks(subtree, false);
        std::vector<std::string> labels;
        for (const CTask* t : subtree)
            labels.push_back(LabelOf(t->name));
        Relabel(task, step.Arg(3).empty() ? step.Arg(0) + "r" : step.Arg(3));
        // The model follows an edit the restored task or a task below it
        // offers to its new label (the bin's task it was, when a merge
        // brought another program's version of it into the file).
        for (size_t i = 0; i < subtree.size() && i < labels.size(); ++i)
            p.Say("restored " + labels[i] + " " + LabelOf(subtree[i]->name) + " " + Step::Escape(step.Arg(1)));
    }
    Commit(p, true);
}

void ApplyOptimize(ActorProgram& p, const Step& step)
{
    CTask* file = p.File(step.Arg(0));
    if (!file)
        return p.Skip(step.Arg(0) + " is not open");
    p.Select(file);
    std::vector<std::wstring> sharing;
    if (!p.Doc().OptimizeFile(&sharing))
        p.Say("optimize refused");
}

// ---- the world ----------------------------------------------------------------------------------

// The steps a kill may cut short.
const std::vector<std::string>& KillableKinds()
{
    static const std::vector<std::string> kinds = {"save",  "autosave",  "writeback",  "watchdog",
                                                   "close", "exit",      "sessionend", "saveas",
                                                   "edit",  "optimize",  "emptybin",   "rename",
                                                   "newday"};
    return kinds;
}

bool GenKill(Pick& pick, Step& step)
{
    if (!Alive(pick))
        return false;
    const StepKind* inner = FindStepKind(pick.Any(KillableKinds()));
    Step what{inner->name, pick.actor, {}};
    if (!inner->generate(pick, what))
        return false;
    step.args = {std::to_string(1 + pick.Below(40)), what.kind};
    step.args.insert(step.args.end(), what.args.begin(), what.args.end());
    return true;
}

void WorldKill(Sequence& s, const Step& step)
{
    Actor& actor = s.ActorAt(step.actor);
    if (!actor.alive)
        return;
    Step inner{step.Arg(1), step.actor, std::vector<std::string>(step.args.begin() + 2, step.args.end())};
    std::vector<std::string> said;
    ActorView view;
    const std::string at = std::to_string(s.Now()) + "\t";
    s.Send(actor, at + "!arm " + step.Arg(0), said, view);
    std::vector<std::string> innerSaid;
    const bool answered = s.Send(actor, at + inner.Text(), innerSaid, view);
    actor.said = innerSaid;
    actor.said.push_back(answered ? "killed after the step" : "killed in the step");
    actor.answered_before_kill = answered ? view : ActorView();
    // The program is killed whatever it was doing.
    s.Kill(actor);
    actor.view = ActorView();
}

bool GenRestart(Pick& pick, Step&) { return !Me(pick).alive; }

void WorldRestart(Sequence& s, const Step& step)
{
    Actor& actor = s.ActorAt(step.actor);
    if (actor.alive)
        return;
    actor.said = {"started"};
    if (!s.StartActor(actor, actor.restore_keys))
        actor.said = {"did not start"};
}

void WorldReboot(Sequence& s, const Step& step)
{
    // The computer of a program that is not running starts again: the
    // runtime folder (logind's, emptied when the last session ends) is gone.
    Actor& actor = s.ActorAt(step.actor);
    if (actor.alive)
        return;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(actor.root + "/runtime", ec))
        std::filesystem::remove_all(entry.path(), ec);
    actor.said = {"rebooted"};
}

bool GenCoworker(Pick& pick, Step& step)
{
    step.args = {std::to_string(pick.Below(1000))};
    return true;
}

void WorldCoworker(Sequence& s, const Step& step)
{
    // A co-worker puts links into the shared store: a folder of the form of
    // an attachment's that leads outside, and a task file that does.
    const std::string store = s.Shared() + "/予定(attachment)";
    std::error_code ec;
    std::filesystem::create_directories(store, ec);
    char name[64];
    std::snprintf(name, sizeof name, "0000%04d-1111-2222-3333-444455556666", step.Number(0) % 10000);
    std::filesystem::create_directory_symlink(s.Outside() + "/papers", store + "/" + name, ec);
    std::filesystem::create_symlink(s.Outside() + "/secret.txt", s.Shared() + "/共有リンク.xhc5", ec);
    s.ActorAt(step.actor).said = {"links planted"};
}

bool GenSaveOver(Pick& pick, Step& step)
{
    // Not while the program has the file open: its next save would meet a
    // file of another id at its path, which is another story.
    if (Me(pick).alive && Me(pick).view.File("K"))
        return false;
    step.args = {"K"};
    return true;
}

void WorldSaveOver(Sequence& s, const Step& step)
{
    // Another user saves a file of their own over the program's spare file
    // while the program does not have it open.
    Actor& actor = s.ActorAt(step.actor);
    const std::string& path = actor.setup.files[step.Arg(0)];
    if (path.empty() || (actor.alive && actor.view.File(step.Arg(0)))) {
        actor.said = {"not saved over"};
        return;
    }
    OpenFileInfo record;
    record.RenewIds(true);
    if (!testsupport::WriteTaskTree(WideFromUtf8(path), MakeTree(L"spare", {}, {"T91~別の予定"}), record)) {
        actor.said = {"not saved over"};
        return;
    }
    for (CopyEdit& edit : actor.edits)
        if (edit.file == step.Arg(0) && !edit.in_bin && !edit.written && !edit.named)
            edit.file_saved_over = true;
    actor.said = {"saved over"};
}

void WorldTamper(Sequence& s, const Step& step)
{
    // A stranger writes into the folder outside every program: what the
    // rules must see (the simulation's own test).
    std::ofstream(s.Outside() + "/papers/plan.txt", std::ios::app) << "changed\n";
    s.ActorAt(step.actor).said = {"outside changed"};
}

void ApplyForgetBin(ActorProgram& p, const Step&)
{
    // A fault of the program's own making: it lets go of the edits of the
    // bin's tasks unasked (the simulation's own test; never generated).
    // Every copy of a bin's task goes, also one a file on disk still holds
    // the task of.
    CVornDoc& doc = p.Doc();
    std::vector<WorkingCopyRegister::Unreachable> edits;
    for (const auto& copy : doc.working_copies.Copies())
        if (doc.IsInRecycler(doc.working_copies.TaskOf(*copy)))
            edits.push_back({copy->folder, {}, {}});
    if (edits.empty())
        return p.Skip("no edit in the bin");
    for (const WorkingCopyRegister::Unreachable& edit : edits)
        doc.working_copies.Forget(edit);
}

bool GenMidnight(Pick& pick, Step&) { return pick.Chance(30); }

void WorldMidnight(Sequence& s, const Step& step)
{
    // The night passes: every program's next step is on the next day.
    s.NextDay();
    s.ActorAt(step.actor).said = {"the next day"};
}

void ApplyNewDay(ActorProgram& p, const Step&)
{
    // The idle pass's day check: the recurring tasks of every open file,
    // each file saved.
    p.Doc().OnNewDate();
}

bool Never(Pick&, Step&) { return false; }

} // namespace

const std::vector<StepKind>& StepKinds()
{
    using C = StepClass;
    static const std::vector<StepKind> kinds = {
        // name        class        weight generator       applier          world
        {"setup", C::Load, 0, Never, ApplySetup, nullptr},
        {"rename", C::Edit, 10, GenRename, ApplyRename, nullptr},
        {"priority", C::Edit, 4, GenPriority, ApplyPriority, nullptr},
        {"new", C::Edit, 6, GenNew, ApplyNew, nullptr},
        {"delete", C::Edit, 4, GenDelete, ApplyDelete, nullptr},
        {"deleteedited", C::Edit, 3, GenDeleteEdited, ApplyDelete, nullptr},
        {"up", C::Edit, 4, GenMoveStep, ApplyUp, nullptr},
        {"down", C::Edit, 3, GenMoveStep, ApplyDown, nullptr},
        {"move", C::Edit, 8, GenMove, ApplyMove, nullptr},
        {"drags", C::Edit, 2, GenDrags, ApplyMove, nullptr},
        {"copy", C::Look, 2, AnyTask, ApplyCopy, nullptr},
        {"cut", C::Edit, 3, AnyTask, ApplyCut, nullptr},
        {"paste", C::Edit, 4, GenPaste, ApplyPaste, nullptr},
        {"cutpaste", C::Edit, 3, GenCutPaste, ApplyCutPaste, nullptr},
        {"cutpasteexit", C::Edit, 2, GenCutPasteExit, ApplyCutPaste, nullptr},
        {"cutstore", C::Edit, 2, GenCutStore, ApplyCutPaste, nullptr},
        {"undo", C::History, 7, GenHistory, ApplyUndo, nullptr},
        {"redo", C::History, 3, GenHistory, ApplyRedo, nullptr},
        {"sort", C::Edit, 3, GenSort, ApplySort, nullptr},
        {"restrict", C::Edit, 3, GenRestrict, ApplyRestrict, nullptr},
        {"lift", C::Edit, 2, GenLift, ApplyLift, nullptr},
        {"attach", C::Edit, 4, GenAttach, ApplyAttach, nullptr},
        {"detach", C::Edit, 1, GenWithAttachment, ApplyDetach, nullptr},
        {"edit", C::Look, 8, GenEditCopy, ApplyEditCopy, nullptr},
        {"writeback", C::Edit, 4, GenWriteBack, ApplyWriteBack, nullptr},
        {"sharedwriteback", C::Edit, 3, GenSharedWriteBack, ApplySharedWriteBack, nullptr},
        {"watchdog", C::Edit, 4, GenWatchdog, ApplyWatchdog, nullptr},
        {"upload", C::Look, 1, GenTransfer, ApplyUpload, nullptr},
        {"download", C::Load, 1, GenTransfer, ApplyDownload, nullptr},
        {"save", C::Save, 12, GenFile, ApplySave, nullptr},
        {"autosave", C::Save, 3, GenHistory, ApplyAutoSave, nullptr},
        {"saveas", C::Save, 1, GenSaveAs, ApplySaveAs, nullptr},
        {"close", C::Save, 3, GenClose, ApplyClose, nullptr},
        {"open", C::Load, 4, GenOpen, ApplyOpen, nullptr},
        {"exit", C::Save, 2, GenExit, ApplyExit, nullptr},
        {"sessionend", C::Save, 1, GenHistory, ApplySessionEnd, nullptr},
        {"emptybin", C::Edit, 1, GenHistory, ApplyEmptyBin, nullptr},
        {"restore", C::Edit, 2, GenRestore, ApplyRestore, nullptr},
        {"optimize", C::Look, 1, GenFile, ApplyOptimize, nullptr},
        {"midnight", C::World, 1, GenMidnight, nullptr, WorldMidnight},
        {"newday", C::Save, 2, GenHistory, ApplyNewDay, nullptr},
        {"finish", C::Edit, 2, GenFinish, ApplyFinish, nullptr},
        {"limit", C::Edit, 1, GenLimit, ApplyLimit, nullptr},
        {"kill", C::World, 2, GenKill, nullptr, WorldKill},
        {"restart", C::World, 30, GenRestart, nullptr, WorldRestart},
        {"reboot", C::World, 3, GenRestart, nullptr, WorldReboot},
        {"coworker", C::World, 1, GenCoworker, nullptr, WorldCoworker},
        {"tamper", C::World, 0, Never, nullptr, WorldTamper},
        {"saveover", C::World, 1, GenSaveOver, nullptr, WorldSaveOver},
        {"forgetbin", C::Look, 0, Never, ApplyForgetBin, nullptr},
    };
    return kinds;
}

const StepKind* FindStepKind(const std::string& name)
{
    for (const StepKind& kind : StepKinds())
        if (name == kind.name)
            return &kind;
    return nullptr;
}

} // namespace simulation
