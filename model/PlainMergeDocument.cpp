/*
 * Carries out a merge's requests directly on the task tree, with dirty marks as the only trace.
 */
#include "model/PlainMergeDocument.h"

void PlainMergeDocument::NoteTaskChange(CTask* task)
{
    if (task)
        task->SetDirty();
}

TaskPtr PlainMergeDocument::NewTask(CTask* folder)
{
    return CTask::Create(folder, folder);
}

bool PlainMergeDocument::ReqTaskAttachmentDownload(int, CTask*, bool, bool)
{
    return false;
}
