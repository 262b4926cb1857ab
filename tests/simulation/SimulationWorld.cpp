/*
 * Flattens a task tree into the rows of a FileView, depth first, each parent ahead of its
 * children. The same walk serves an open document and a file read afresh, so that their rows can
 * be compared field by field. Only a given document adds restriction, working copies and the
 * write-back check.
 */
#include "tests/simulation/SimulationWorld.h"

#include "document/AttachmentFiles.h"
#include "document/VornDoc.h"
#include "foundation/base/Guid.h"
#include "foundation/io/FileApi.h"
#include "foundation/io/Paths.h"
#include "model/AttachmentInfo.h"
#include "model/Task.h"

#include <algorithm>

namespace simulation {

namespace {

std::string OwnersText(const UserNameList& owners)
{
    // Only inherited ownership without names gives a bare "-"; no names under another mode, say 2,
    // gives "-/2", and two names give "a+b/2".
    if (owners.names.empty() && owners.owner_mode == kOwnerInherit)
        return "-";
    std::string text;
    for (const wchar_t* name : owners.names)
        text += (text.empty() ? "" : "+") + Utf8FromWide(name);
    return Dash(text) + "/" + std::to_string(owners.owner_mode);
}

void AddTasks(const CTask* node, int depth, const std::string& parent, CVornDoc* doc, FileView& view)
{
    for (const TaskPtr& child : node->children) {
        CTask* task = child.get();
        TaskView t;
        t.depth = depth;
        t.label = LabelOf(task->name);
        t.name = Utf8FromWide(task->name);
        t.parent = parent;
        t.folder = task->folder;
        t.priority = task->priority;
        t.owners = OwnersText(task->owners);
        t.version = std::to_string(task->mt.Value()) + "/" + std::to_string(task->ms);
        t.done = !task->IsNotEnded();
        t.limit = task->res_del_over_limit;
        t.generated = task->res_auto;
        t.id = Utf8FromWide(GuidToBase64(task->id));
        std::vector<std::string> atts;
        std::vector<std::string> copies;
        for (const AttachmentInfo& a : task->attachments) {
            atts.push_back(Utf8FromWide(a.name) + "=" + ShortDigest(a.hash));
            // Without a document the row keeps its digests, and copies ends as "-".
            if (!doc)
                continue;
            const WorkingCopyRegister::Copy* copy = doc->working_copies.Find(task, a);
            if (!copy)
                continue;
            std::string bytes;
            const std::string path = NativePath(doc->working_copies.PathOf(*copy));
            const bool read = vt::ReadWholeFile(path, bytes, 1 << 24);
            std::string state = Utf8FromWide(a.name) + ":";
            // Differs decides first: a differing copy that can't be read is "edit=unreadable",
            // while "gone" means unreadable but not reported as differing.
            if (doc->working_copies.Differs(*copy))
                state += "edit=" + (read ? DigestOfBytes(bytes) : std::string("unreadable"));
            else
                state += read ? "same" : "gone";
            copies.push_back(state);
        }
        // Sorted, so that a mere change in attachment order doesn't show as a difference.
        std::sort(atts.begin(), atts.end());
        std::sort(copies.begin(), copies.end());
        for (const std::string& a : atts)
            t.atts += (t.atts.empty() ? "" : ",") + a;
        t.atts = Dash(t.atts);
        std::string copyText;
        for (const std::string& c : copies)
            copyText += (copyText.empty() ? "" : ",") + c;
        t.copies = Dash(copyText);
        if (doc) {
            t.restricted = doc->IsTaskRestricted(task);
            // The tests short-circuit: the write-back check runs only for a task with attachments
            // that is neither read-only nor in the recycler.
            t.check_write_back = !task->attachments.empty() && !doc->IsTaskReadOnly(task) &&
                                 !doc->IsInRecycler(task) && VornApp::UpdateAttachmentFiles(task, true, true);
        }
        // Must precede the recursion: ReadActorView finds a row's parent from the rows before it.
        view.tasks.push_back(t);
        AddTasks(task, depth + 1, t.label, doc, view);
    }
}

} // namespace

FileView ViewOfTree(const CTask* fileNode, CVornDoc* doc)
{
    FileView view;
    // Depth starts at 1 because ReadActorView indexes parents by depth - 1; a null node gives an
    // empty view.
    if (fileNode)
        AddTasks(fileNode, 1, "", doc, view);
    return view;
}

} // namespace simulation
