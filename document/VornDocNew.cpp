// The New command of the document: an untitled file beside the open files.
#include "document/VornDoc.h"

#include "document/DocumentLog.h"

#include "foundation/base/DateValue.h"
#include "model/Calendar.h"
#include "model/Task.h"

bool CVornDoc::OnNewDocument()
{
    ScopeTrace trace(DocumentLog(), "CVornDoc::OnNewDocument");
    Init();
    // The application calendar: the default record's (no file is current
    // after Init).
    if (CCalendar* calendar = GetFileInfo(current_file).calendar.get())
        calendar->LoadDefault();
    LoadRecycler();
    // The first call (at start-up, before any file was opened) makes no file.
    if (open_attempted) {
        ClearSelection();
        TaskPtr node = NewFileNode(L"file", L"無題ファイル", true);
        node->EnsureIdentity();
        node->folder = true;
        node->icon_index = 4;
        node->dirty = true;
        OpenFileInfo record;
        record.RenewIds(false);
        record.ct = record.mt = DateValue::Now();
        record.calendar = std::make_shared<CCalendar>();
        record.calendar->LoadDefault();
        // A new file counts as modified.
        record.saved_changes = 0;
        record.changes = 1;
        record.size = 0;
        file_infos[node.get()] = record;
        // Selected once its record is in place, so the document takes the
        // file's modified state.
        SelectTask(node.get());
    }
    PlaceRecycler();
    open_attempted = true;
    return true;
}
