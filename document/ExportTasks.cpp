#include "document/ExportTasks.h"

#include "document/DocumentHost.h"
#include "model/Task.h"

void CollectExportTasks(std::vector<CTask*>& list, CTask* base)
{
    list.push_back(base);
    std::vector<CTask*> shown;
    GetDocumentHost()->CollectShownTasks(shown, -1, base);
    for (size_t i = 0; i < shown.size(); ++i) {
        CTask* task = shown[i];
        // A folder closing the list holds nothing that is shown.
        if (task->folder && i + 1 == shown.size())
            continue;
        list.push_back(task);
    }
}
