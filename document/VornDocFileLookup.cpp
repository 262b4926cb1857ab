/*
 * Finds a top-level file by the id in its record; the first match wins.
 */
#include "document/VornDoc.h"

CTask* CVornDoc::FindFileByGuid(const GUID& fileId) const
{
    if (!root)
        return nullptr;
    for (const TaskPtr& child : root->children) {
        // A child without a record is skipped.
        const auto found = file_infos.find(child.get());
        if (found != file_infos.end() && found->second.id == fileId)
            return child.get();
    }
    return nullptr;
}
