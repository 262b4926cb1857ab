#include "document/AttachmentTransfers.h"

#include "document/VornDoc.h"
#include "model/Task.h"

#include <vector>

namespace {

// Each selected task followed by its visible subtree (closed nodes keep
// their contents out); while nothing is selected, the file the title names.
std::vector<CTask*> SelectedTaskTree(CVornDoc& doc)
{
    std::vector<CTask*> list;
    for (CTask* task : doc.selection)
        task->CollectTasks(list, true);
    if (doc.selection.empty())
        if (CTask* file = doc.FileCommandTask())
            file->CollectTasks(list, true);
    return list;
}

} // namespace

namespace VornApp {

void TransferSelectedAttachments(bool upload)
{
    CVornDoc* doc = GetVornDoc();
    if (!doc)
        return;
    for (CTask* task : SelectedTaskTree(*doc)) {
        if (doc->IsInRecycler(task) || task->attachments.empty())
            continue;
        if (upload)
            doc->ReqTaskAttachmentUpload(-1, task, true);
        else
            doc->ReqTaskAttachmentDownload(-1, task, true, true);
    }
}

} // namespace VornApp
