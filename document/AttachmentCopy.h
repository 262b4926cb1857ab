// What the task operations need of the attachment store when tasks reach
// another file (a paste from another file, a move across files, a move out
// of the recycle bin): where an attachment's stored file lies, storing a
// file anew into the store of the receiving file, and the error box of a
// failed store. The attachment layer installs an implementation on the
// document (CVornDoc::attachment_copy). Without one, attachments that cross
// files cannot be stored again and are dropped, as when their stored files
// are missing.
#pragma once

#include "model/AttachmentInfo.h"

#include <string>

class CTask;

class AttachmentCopy {
public:
    virtual ~AttachmentCopy() = default;
    // The path of the stored file of the task's attachment; empty when the
    // task's file has no attachment store (it was never saved).
    virtual std::wstring StoredPath(CTask* task, const AttachmentInfo& attachment) = 0;
    // The path of the attachment's stored file in the store of the task file
    // at taskFilePath (where a task in the recycle bin left it); empty for
    // an empty path.
    virtual std::wstring StoredPathInFile(const std::wstring& taskFilePath, const AttachmentInfo& attachment) = 0;
    // Copies the stored file at sourcePath (a path StoredPath or
    // StoredPathInFile gave) into the attachment store of the task's file
    // under a new id and fills `stored` (id, name, digest, size, file
    // times). The stored file is read without following a link inside its
    // store (kAttachLinkRefused, AttachmentStore.h, when one is met). 0 on
    // success, else an error code of the attachment functions; `stored` is
    // then unspecified.
    virtual int Store(CTask* task, const std::wstring& sourcePath, AttachmentInfo& stored) = 0;
    // The attachment functions' error box for the code and the file.
    virtual void ShowError(int code, const std::wstring& path) = 0;
};
