// A merge document for merges that run outside an open document: it applies
// what the merge asks for and records nothing (no undo notes, no downloads).
// Used where the model merges on its own, for example when a task file was
// replaced on disk while it was open.
#pragma once

#include "model/TaskMergeDocument.h"

class PlainMergeDocument : public TaskMergeDocument {
public:
    // Marks the task changed.
    void NoteTaskChange(CTask* task) override;
    // A new task at the start of the folder; the merge orders it afterwards.
    TaskPtr NewTask(CTask* folder) override;
    // Nothing to download into: false.
    bool ReqTaskAttachmentDownload(int index, CTask* task, bool force, bool overwrite) override;
};
