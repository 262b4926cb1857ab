#include "document/VornDoc.h"

#include "document/DocChange.h"
#include "document/AttachmentStore.h"
#include "document/DocumentLog.h"

#include "document/DocumentHost.h"
#include "document/PathIdentity.h"
#include "document/ProgramState.h"
#include "document/SampleTaskFile.h"
#include "foundation/app/AppFolders.h"
#include "foundation/app/VornApp.h"
#include "foundation/io/Paths.h"
#include "foundation/text/TextHelpers.h"
#include "model/Calendar.h"

#include <cstdio>
#include <cwctype>

namespace {

CVornDoc* g_document = nullptr;

// {11111111-2222-3333-A354-7EAF5AE71648}
constexpr GUID kRootId{0x11111111, 0x2222, 0x3333, {0xA3, 0x54, 0x7E, 0xAF, 0x5A, 0xE7, 0x16, 0x48}};

// "false" or "0", letter case ignored.
bool IsFalseText(const std::wstring& text) { return EqualsNoCaseAscii(text, L"false") || text == L"0"; }

// The digits at the start of the text as a number; 0 when there are none.
int LeadingNumber(const std::wstring& text)
{
    int value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            break;
        value = value * 10 + (c - L'0');
        if (value > 1000000)
            break;
    }
    return value;
}

} // namespace

CVornDoc* GetVornDoc() { return g_document; }

CVornDoc::CVornDoc()
{
    visible_columns.reset();
    attachment_copy = &DefaultAttachmentCopy();
    g_document = this;
    root = CTask::Create(nullptr, nullptr, TaskNodeKind::Root);
    root->name = L"~root";
    root->id = kRootId;
    root->dirty = true;
    OpenFileInfo record;
    record.calendar = std::make_shared<CCalendar>();
    file_infos.emplace(nullptr, std::move(record));
    AddFileEventListener(&working_copies);
    AddFileEventListener(&history_follower_);
    SetModelHost(this);
}

CVornDoc::~CVornDoc()
{
    ScopeTrace trace(DocumentLog(), "CVornDoc::~CVornDoc");
    Clear();
    root.reset();
    if (GetModelHost() == this)
        SetModelHost(nullptr);
    if (g_document == this)
        g_document = nullptr;
}

void CVornDoc::Init()
{
    ScopeTrace trace(DocumentLog(), "CVornDoc::Init");
    ResetTaskCache();
    DiscardTaskChange();
    undo_list.clear();
    redo_list.clear();
    ClearModifiedTasks();
    ClearSelection();
    path_name_.clear();
    title_ = L"Untitled";
    LoadRecycler();
}

bool CVornDoc::Clear()
{
    ScopeTrace trace(DocumentLog(), "CVornDoc::Clear");
    ResetTaskCache();
    DiscardTaskChange();
    undo_list.clear();
    redo_list.clear();
    ClearModifiedTasks();
    ClearSelection();
    path_name_.clear();
    scratch_pad = ScratchPad();
    AnnounceFileEvent(FileEvent{FileEventKind::Cleared});
    if (root) {
        for (TaskPtr& child : root->children)
            child->parent = nullptr;
        root->children.clear();
    }
    return true;
}

bool CVornDoc::OnNewDocument()
{
    ScopeTrace trace(DocumentLog(), "CVornDoc::OnNewDocument");
    Init();
    if (CCalendar* calendar = CurrentFileInfo().calendar.get())
        calendar->LoadDefault();
    LoadRecycler();
    // The first call at start-up only prepares the document; every later one
    // is the user's New command: one document holds all files, so New adds
    // an untitled file beside the open ones instead of emptying it.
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
        record.saved_changes = 0;
        record.changes = 1; // never saved: it counts as modified
        record.size = 0;
        file_infos[node.get()] = std::move(record);
        SelectTask(node.get());
    }
    PlaceRecycler();
    open_attempted = true;
    return true;
}

std::wstring CVornDoc::ProfileText(const std::wstring& section, const std::wstring& key, const std::wstring& def)
{
    return GetProfileString(section, key, def);
}

std::wstring CVornDoc::ProfileText(const settings::Key& key)
{
    return GetProfileString(key.section(), key.name(), key.DefaultText());
}

std::wstring CVornDoc::ProfileText(const std::wstring& section, const settings::Key& key)
{
    return GetProfileString(section, key.name(), key.DefaultText());
}

// ---- start-up ---------------------------------------------------------------------------------

std::vector<std::wstring> CVornDoc::CollectStartupFiles()
{
    DocumentHost* host = GetDocumentHost();
    std::vector<std::wstring> paths;
    if (host->IsFirstStart()) {
        std::wstring sample = VornApp::CreateSampleTaskFile();
        if (!sample.empty())
            paths.push_back(std::move(sample));
    }
    const std::wstring exeFolder = ::GetExeFolder();
    if (host->IsUpdated())
        paths.push_back(exeFolder + L"ReadMe.xhc5");
    if (!IsFalseText(ProfileText(keys::RestoreEnable))) {
        int count = LeadingNumber(ProfileText(keys::RestoreCount));
        if (count > kRestoreLimit)
            count = kRestoreLimit;
        for (int i = 0; i < count; ++i) {
            wchar_t key[16];
            std::swprintf(key, 16, L"%02d", i);
            std::wstring value = ProfileText(L"Restore", key, L"");
            if (value.empty())
                continue;
            if (GetPathFolder(value).empty())
                value = exeFolder + value;
            else if (host->IsPortable())
                value = MakeExeAbsolutePath(value);
            paths.push_back(std::move(value));
        }
    }
    return paths;
}

void CVornDoc::OpenStartup()
{
    ScopeTrace trace(DocumentLog(), "CVornDoc::OpenStartup");
    DocumentHost* host = GetDocumentHost();
    // A file the command line opened before stays the current one: each
    // open below empties the selection and names its own file.
    const CTask* named = selection.empty() ? nullptr : GetFileNode(selection.front());
    const uint32_t generation = cache_generation;
    startup_open_active = true;
    const std::vector<std::wstring> paths = CollectStartupFiles();
    if (!paths.empty()) {
        for (const std::wstring& path : paths) {
            if (host->HasMainWindow())
                host->UpdateStatus(L"自動読込中...    (" + path + L")");
            OnOpenDocument(path);
            while (host->HasPendingEvents())
                host->PumpOneEvent();
        }
        if (root->children.size() > 2 && !IsFalseText(ProfileText(keys::ChartAutoCloseTop))) {
            for (const std::wstring& path : paths)
                if (CTask* node = FindFileByPath(path))
                    node->open = false;
        }
        if (!IsFalseText(ProfileText(keys::ChartAutoCloseAll))) {
            for (const std::wstring& path : paths)
                if (CTask* node = FindFileByPath(path))
                    SetTreeOpen(node, false);
        }
        if (host->IsUpdated() && root->children.size() >= 2)
            root->children[1]->open = true;
        // The loading text goes, whether the last file opened or not; the
        // selection's own text follows with the change notice below.
        if (host->HasMainWindow())
            host->UpdateStatus(L"");
    }
    // What the end of the last session could not save comes back as files
    // never saved.
    const int reopened = ReopenKeptFiles();
    CTask* current = nullptr;
    for (const TaskPtr& child : root->children)
        if (named && child.get() == named)
            current = child.get();
    // Without a file of its own the start ends on a file all the same: the
    // one the kept files made current, else the first open file. The
    // title, the rows, the panes and the file commands then name it.
    if (!current && current_file && CheckFileInfo(current_file) && !IsInRecycler(current_file))
        current = current_file;
    for (const TaskPtr& child : root->children)
        if (!current && child->type != L"recycler" && CheckFileInfo(child.get()))
            current = child.get();
    if (current) {
        ClearSelection();
        current_file = nullptr; // the title and the path are its own again
        SelectTask(current);
    }
    if (delayed_sync_queue.empty())
        SetProgramReady();
    startup_open_active = false;
    // The opens leave no change under way and no history. The caches start
    // afresh before the windows hear of the files, so that what they work
    // out for the notice (the rows, the folders' sums) is kept, not worked
    // out again once the start is over. A start that opened nothing and
    // changed no task keeps them: they hold what the windows worked out for
    // the file opened before (a large plan's folders are not summed twice).
    if (paths.empty() && reopened == 0 && cache_generation == generation && pending_change.before_images.empty()) {
        host->ResetTimerForSave(true);
        pending_change.Clear();
    } else {
        DiscardTaskChange();
    }
    undo_list.clear();
    redo_list.clear();
    if (host->HasMainWindow()) {
        AnnounceTasksChanged();
        if (current)
            host->NotifySelectionChangedEx(nullptr, 1);
    }
}

// ---- caches and calendars -----------------------------------------------------------------

namespace {

// CTask::InvalidateCache over the node's subtree; the number of own
// calendars met under it is returned.
size_t InvalidateCounting(CTask& node)
{
    node.wait_state = -1;
    if (node.calendar)
        node.calendar->UpdateToday();
    size_t count = 0;
    for (const TaskPtr& child : node.children)
        count += (child->calendar ? 1 : 0) + InvalidateCounting(*child);
    return count;
}

} // namespace

OpenFileInfo& CVornDoc::CurrentFileInfo()
{
    // current_file is a file node or null, so its record is found by the key
    // alone, without walking a node that may have left the tree.
    auto it = file_infos.find(current_file);
    if (it == file_infos.end())
        it = file_infos.find(nullptr);
    return it->second;
}

void CVornDoc::ResetTaskCache()
{
    if (CCalendar* calendar = CurrentFileInfo().calendar.get())
        calendar->UpdateToday();
    root->wait_state = -1;
    if (root->calendar)
        root->calendar->UpdateToday();
    task_calendars_ = 0;
    for (TaskPtr& child : root->children)
        task_calendars_ += InvalidateCounting(*child);
    for (auto& [node, record] : file_infos)
        if (record.calendar)
            record.calendar->UpdateToday();
    task_cache.clear();
    reminder_cache.clear();
    parameter_cache.Clear();
    ++cache_generation;
    // No known change ends here: its tasks are let go.
    known_change_ = KnownChange();
}

bool CVornDoc::UpdateDayValue(const std::vector<DayValue>& rules)
{
    ScopeTrace trace(DocumentLog(), "CVornDoc::UpdateDayValue");
    OpenFileInfo& current = CurrentFileInfo();
    bool written = false;
    if (current.calendar) {
        current.calendar->SetRules(&rules);
        written = current.calendar->SaveFile();
    }
    for (auto& [node, record] : file_infos)
        if (record.calendar && record.calendar != current.calendar)
            record.calendar->LoadDefault();
    return written;
}

CCalendar* CVornDoc::GetDefaultCalendar() { return file_infos[nullptr].calendar.get(); }

CCalendar* CVornDoc::GetFileCalendar(const CTask* fileNode)
{
    auto it = file_infos.find(fileNode);
    return (it != file_infos.end() && fileNode) ? it->second.calendar.get() : nullptr;
}

CCalendar* CVornDoc::GetCalendar(CTask* task, bool fileOnly)
{
    if (!fileOnly && task) {
        for (CTask* node = task; node; node = node->parent)
            if (node->calendar)
                return node->calendar.get();
    }
    if (!task)
        return CurrentFileInfo().calendar.get();
    return GetFileInfo(GetFileNode(task)).calendar.get();
}

// ---- nodes and records ------------------------------------------------------------------

TaskPtr CVornDoc::NewFileNode(const std::wstring& type, const std::wstring& name, bool attach)
{
    std::wstring candidate = name;
    for (int i = 1; i <= kNameSuffixLimit; ++i) {
        bool taken = false;
        for (const TaskPtr& child : root->children)
            if (child->name == candidate) {
                taken = true;
                break;
            }
        if (!taken)
            break;
        candidate = name + L"(" + std::to_wstring(i) + L")";
    }
    TaskPtr node = CTask::Create(attach ? root.get() : nullptr, nullptr, TaskNodeKind::File);
    node->name = candidate;
    node->dirty = true;
    node->type = type;
    PlaceRecycler();
    return node;
}

void CVornDoc::PlaceRecycler()
{
    CTask* bin = FindTaskByType(L"recycler");
    if (bin && root->children.size() > 1 && IsFalseText(ProfileText(keys::RecyclerTop))) {
        // A plain move: the bin's place is a setting, not a change of tasks,
        // so it leaves no image in the pending change (an undo of the next
        // commit would otherwise move the top-level nodes back).
        if (bin->GetNextSibling())
            CTask::InsertChild(bin, root->children.back().get(), root.get());
    }
    root->EnsureIdentity();
}

CTask* CVornDoc::GetFileNode(const CTask* task) const
{
    for (const CTask* node = task; node; node = node->parent)
        if (node->parent == root.get())
            return const_cast<CTask*>(node);
    return nullptr;
}

OpenFileRecord& CVornDoc::GetFileInfo(const CTask* task)
{
    auto it = file_infos.find(GetFileNode(task));
    if (it == file_infos.end())
        it = file_infos.find(nullptr);
    return it->second;
}

OpenFileRecord* CVornDoc::OwnRecord(const CTask* node)
{
    const auto it = file_infos.find(node);
    return it == file_infos.end() ? nullptr : &it->second;
}

CTask* CVornDoc::FindFileByPath(const std::wstring& path)
{
    for (auto& [node, record] : file_infos)
        if (node && IsSameFilePath(record.path, path))
            return const_cast<CTask*>(node);
    return nullptr;
}

CTask* CVornDoc::FindTaskByType(std::wstring_view type) const { return root ? root->FindChildByType(type) : nullptr; }

bool CVornDoc::OpenParent(CTask* task)
{
    ScopeTrace trace(DocumentLog(), "CVornDoc::OpenParent");
    bool opened = false;
    for (CTask* node = task ? task->parent : nullptr; node && node != root.get(); node = node->parent) {
        if (!node->open) {
            node->open = true;
            opened = true;
        }
    }
    return opened;
}

void CVornDoc::SetTreeOpen(CTask* node, bool open)
{
    node->open = open;
    for (TaskPtr& child : node->children)
        if (child->folder)
            SetTreeOpen(child.get(), open);
}

bool CVornDoc::IsInternetSyncAvailable()
{
    return GetDocumentHost()->IsConnected() && !IsFalseText(ProfileText(keys::SystemInternetAccess));
}

const UserNameList* CVornDoc::GetCurrentUserNames() { return GetDocumentHost()->GetCurrentUserNames(); }
