// What a merge of two task file copies needs of the document that holds our
// copy: the document implements it (PlainMergeDocument for files without one).
#pragma once

#include "model/Task.h"

class TaskMergeDocument {
public:
    virtual ~TaskMergeDocument() = default;
    // Records the task's state before a change (for undo) and marks it dirty.
    virtual void NoteTaskChange(CTask* task) = 0;
    // Creates a task in the folder; an empty handle when none was made.
    virtual TaskPtr NewTask(CTask* folder) = 0;
    // Asks for the download of one of the task's attachments.
    virtual bool ReqTaskAttachmentDownload(int index, CTask* task, bool force, bool overwrite) = 0;
    // Both copies hold a version of one task (by id): ours and theirs, told
    // before the merge changes ours; `oursKept` says which of the two the
    // merge keeps. Nothing by default.
    virtual void MeetTwoVersions(const CTask& ours, const CTask& theirs, bool oursKept)
    {
        (void)ours;
        (void)theirs;
        (void)oursKept;
    }
    // Both copies hold a version of one task (by id), and ours is as new as
    // theirs or newer: whether ours gives way to theirs all the same (ours
    // holds no change of a user's). False by default.
    virtual bool GivesWay(const CTask& ours, const CTask& theirs) const
    {
        (void)ours;
        (void)theirs;
        return false;
    }
    // Our task has just taken their version's data (it stays in our tree,
    // maybe moved into another folder); told once per take, so possibly
    // more than once a merge. Nothing by default.
    virtual void TheirVersionTaken(CTask& ours) { (void)ours; }
    // Our task has just left our tree with its subtree: they deleted it
    // after our last change. It stays alive until the merge ends. Nothing
    // by default.
    virtual void OursRemoved(CTask& ours) { (void)ours; }
    // Both copies changed the order of the folder's children (each its own
    // way) since the copy they grew from: the merge takes theirs. Told
    // before the folder's children move. Nothing by default.
    virtual void MeetTwoOrders(const CTask& folder) { (void)folder; }
    // Their copy records the id as deleted at a moment ours does not (a
    // deletion new to us, also of a task we deleted or moved ourselves);
    // told once per id before the deletions merge. Nothing by default.
    virtual void TheyDeleted(const GUID& id) { (void)id; }
};
