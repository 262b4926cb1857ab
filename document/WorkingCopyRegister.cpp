#include "document/WorkingCopyRegister.h"

#include "document/AttachmentStore.h"
#include "document/DocumentLog.h"
#include "document/PathIdentity.h"
#include "document/VornDoc.h"
#include "foundation/app/AppFiles.h"
#include "foundation/app/AppFolders.h"
#include "foundation/crypto/Random.h"
#include "foundation/crypto/Sha1.h"
#include "foundation/io/FileApi.h"
#include "foundation/io/Paths.h"
#include "foundation/settings/IniFile.h"
#include "foundation/text/Base64.h"
#include "foundation/text/Unicode.h"
#include "model/AttachmentInfo.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace {

constexpr char kFolderPrefix[] = "wc-";
constexpr size_t kFolderKeyLength = 16;

std::wstring WithSlash(std::wstring folder)
{
    if (!folder.empty() && folder.back() != L'/')
        folder += L'/';
    return folder;
}

// A folder name as the register makes them: the prefix and sixteen
// lower-case Base32 characters. Nothing else in the one-time folder (the
// copies dragged out, folders of earlier versions, the transfers' files) is
// ever taken for a record's.
bool IsCopyFolderName(const std::string& name)
{
    if (name.size() != sizeof kFolderPrefix - 1 + kFolderKeyLength || name.rfind(kFolderPrefix, 0) != 0)
        return false;
    return std::all_of(name.begin() + sizeof kFolderPrefix - 1, name.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '2' && c <= '7'); });
}

// A folder of the layout earlier versions used: a task file's key, sixteen
// lower-case Base32 characters, with a folder per attachment in it. Those
// versions deleted it at their end, so one that is still there was left by
// a crash and may hold an edit nobody stored; it is never handed out (its
// name tells no file for sure), nor deleted.
bool IsEarlierCopyFolderName(const std::string& name)
{
    return name.size() == kFolderKeyLength && std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= '2' && c <= '7');
           });
}

// A folder the end of the program leaves unless the index says its copy
// holds nothing new.
bool MayHoldAnEdit(const std::string& name) { return IsCopyFolderName(name) || IsEarlierCopyFolderName(name); }

std::string NewFolderName()
{
    std::vector<uint8_t> bytes(10);
    FillRandomBytes(bytes.data(), bytes.size());
    std::string name = kFolderPrefix;
    for (const char c : Base32Encode(bytes))
        if (c != '=')
            name += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return name;
}

std::string Hex(const uint8_t* bytes, size_t count)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 15];
    }
    return out;
}

bool FromHex(const std::string& text, uint8_t* bytes, size_t count)
{
    if (text.size() != count * 2)
        return false;
    auto value = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    for (size_t i = 0; i < count; ++i) {
        const int high = value(text[2 * i]);
        const int low = value(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return true;
}

GUID GuidOf(const std::string& text)
{
    const std::wstring wide = WidePath(text);
    const GUID id = GuidFromText(wide);
    return GuidToWString(id) == wide ? id : GUID_NULL;
}

std::string TextOf(const GUID& id) { return Utf8FromWide(GuidToWString(id)); }

// Adds an id the attachment carries to a record's, once.
void AddId(std::vector<GUID>& ids, const GUID& id)
{
    if (!IsNullGuid(id) && std::find(ids.begin(), ids.end(), id) == ids.end())
        ids.push_back(id);
}

// The index's keys, one section per record (the index is no settings file:
// its keys are written and read here only).
constexpr char kNameKey[] = "name";
constexpr char kSizeKey[] = "size";
constexpr char kDigestKey[] = "sha1";
constexpr char kAttachmentKey[] = "attachment";
constexpr char kPlaceKey[] = "place"; // numbered from 1, the newest last

// The index as text: one section per record, named by its folder.
std::string IndexText(const std::vector<std::unique_ptr<WorkingCopyRegister::Copy>>& copies)
{
    app::inifile index;
    for (const auto& copy : copies) {
        const std::string& section = copy->folder;
        index.Set(section, kNameKey, Utf8FromWide(copy->name));
        // A write-back no saved file holds yet is no stored edit for the
        // next start (the run may end before the save): the index keeps
        // the bytes before it, so that the copy counts as an edit then.
        const bool unsaved = copy->written_unsaved;
        const auto& digest = unsaved ? copy->before_digest : copy->digest;
        index.Set(section, kSizeKey, std::to_string(unsaved ? copy->before_size : copy->size));
        index.Set(section, kDigestKey, Hex(digest.data(), digest.size()));
        std::string ids;
        for (const GUID& id : copy->attachment)
            ids += (ids.empty() ? "" : ",") + TextOf(id);
        index.Set(section, kAttachmentKey, ids);
        for (size_t i = 0; i < copy->places.size(); ++i) {
            const WorkingCopyRegister::Place& place = copy->places[i];
            index.Set(section, kPlaceKey + std::to_string(i + 1),
                      TextOf(place.file_id) + "|" + TextOf(place.task_id) + "|" + Utf8FromWide(place.path));
        }
    }
    std::string text;
    index.Serialize(text);
    return text;
}

// The records of the index text; what does not read as a record is left
// out (its folder then counts as nobody's).
std::vector<std::unique_ptr<WorkingCopyRegister::Copy>> ParseIndex(const std::string& text)
{
    app::inifile index;
    index.Parse(text);
    std::vector<std::unique_ptr<WorkingCopyRegister::Copy>> copies;
    std::vector<std::string> sections;
    index.EnumSections(sections);
    for (const std::string& section : sections) {
        if (!IsCopyFolderName(section))
            continue;
        auto copy = std::make_unique<WorkingCopyRegister::Copy>();
        copy->folder = section;
        copy->name = WidePath(index.GetString(section, kNameKey));
        if (!IsSafeAttachmentName(copy->name))
            continue;
        const std::string size = index.GetString(section, kSizeKey);
        if (size.empty() || size.find_first_not_of("0123456789") != std::string::npos || size.size() > 18)
            continue;
        copy->size = std::stoull(size);
        if (!FromHex(index.GetString(section, kDigestKey), copy->digest.data(), copy->digest.size()))
            continue;
        const std::string ids = index.GetString(section, kAttachmentKey);
        for (size_t pos = 0; pos < ids.size();) {
            size_t end = ids.find(',', pos);
            if (end == std::string::npos)
                end = ids.size();
            const GUID id = GuidOf(ids.substr(pos, end - pos));
            if (!IsNullGuid(id))
                copy->attachment.push_back(id);
            pos = end + 1;
        }
        for (size_t i = 1; i <= WorkingCopyRegister::kPlacesKept; ++i) {
            const std::string value = index.GetString(section, kPlaceKey + std::to_string(i));
            const size_t first = value.find('|');
            const size_t second = first == std::string::npos ? first : value.find('|', first + 1);
            if (second == std::string::npos)
                continue;
            WorkingCopyRegister::Place place;
            place.file_id = GuidOf(value.substr(0, first));
            place.task_id = GuidOf(value.substr(first + 1, second - first - 1));
            place.path = WidePath(value.substr(second + 1));
            if (!IsNullGuid(place.task_id) && !place.path.empty() && place.path.front() == L'/')
                copy->places.push_back(place);
        }
        copies.push_back(std::move(copy));
    }
    return copies;
}

bool ReadIndex(const std::wstring& folder, std::vector<std::unique_ptr<WorkingCopyRegister::Copy>>& copies,
               std::string& text)
{
    text.clear();
    copies.clear();
    constexpr uint64_t kIndexLimit = 16u * 1024 * 1024;
    if (!vt::ReadWholeFile(NativePath(folder) + WorkingCopyRegister::kIndexName, text, kIndexLimit))
        return errno == ENOENT;
    copies = ParseIndex(text);
    return true;
}

// Writes the index (0600, replaced whole); no record: no index.
bool WriteIndex(const std::wstring& folder, const std::string& text, bool empty)
{
    const std::string path = NativePath(folder) + WorkingCopyRegister::kIndexName;
    if (empty)
        return vt::RemoveFile(path) || errno == ENOENT;
    if (!EnsurePrivateFolder(folder))
        return false;
    vt::AtomicFileWriter writer;
    return writer.Open(path, 0600) && writer.Write(text) && writer.Commit();
}

// Whether the regular file at the native path holds other bytes than the
// digest and size tell; a file that is not there holds none.
bool FileDiffers(const std::string& native, const std::array<uint8_t, 20>& digest, uint64_t size)
{
    struct stat st {};
    if (!vt::PathStatus(native, st, false))
        return errno != ENOENT && errno != ENOTDIR;
    if (!S_ISREG(st.st_mode))
        return true;
    if (static_cast<uint64_t>(st.st_size) != size)
        return true;
    std::string bytes;
    if (!vt::ReadWholeFile(native, bytes, kAttachmentLimitBytes))
        return true;
    Sha1Hash sha(bytes.data(), bytes.size());
    return bytes.size() != size || std::memcmp(sha.Digest(), digest.data(), digest.size()) != 0;
}

// Removes the record's folder inside the one-time folder (never through a
// link).
void DeleteCopyFolder(const std::wstring& folder, const std::string& name)
{
    const std::string native = NativePath(folder) + name;
    struct stat st {};
    if (!vt::PathStatus(native, st, false))
        return;
    if (S_ISDIR(st.st_mode))
        VornApp::DeleteTempFolder(folder + WidePath(name), false);
    else
        vt::RemoveFile(native);
}

} // namespace

WorkingCopyRegister::WorkingCopyRegister(CVornDoc& doc) : doc_(doc) {}

WorkingCopyRegister::~WorkingCopyRegister() = default;

void WorkingCopyRegister::Sync()
{
    const std::wstring folder = WithSlash(folders::OneTimeFolder());
    if (loaded_ && folder == folder_)
        return;
    copies_.clear();
    written_.clear();
    folder_ = folder;
    loaded_ = true;
    if (folder_.empty())
        return;
    if (!ReadIndex(folder_, copies_, written_) && DocumentLog())
        DocumentLog()->write("working copies: the index does not read (%d)", errno);
    if (copies_.empty() || !doc_.root)
        return;
    for (const TaskPtr& node : doc_.root->children)
        FileOpened(node.get());
}

void WorkingCopyRegister::Save()
{
    if (folder_.empty())
        return;
    const std::string text = IndexText(copies_);
    if (text == written_)
        return;
    if (WriteIndex(folder_, text, copies_.empty()))
        written_ = text;
    else if (app::logfile* log = DocumentLog())
        log->write("working copies: the index was not written (%d)", errno);
}

const std::vector<std::unique_ptr<WorkingCopyRegister::Copy>>& WorkingCopyRegister::Copies()
{
    Sync();
    return copies_;
}

bool WorkingCopyRegister::InOpenFile(const CTask* task) const
{
    const CTask* root = doc_.root.get();
    if (task == nullptr || task == root)
        return false;
    for (const CTask* node = task; node != root; node = node->parent) {
        if (node == nullptr || node->parent == nullptr)
            return false;
        const std::vector<TaskPtr>& siblings = node->parent->children;
        if (std::none_of(siblings.begin(), siblings.end(), [node](const TaskPtr& s) { return s.get() == node; }))
            return false;
    }
    const CTask* node = doc_.GetFileNode(task);
    return node != nullptr && (doc_.CheckFileInfo(node) || node == doc_.GetRecycler());
}

CTask* WorkingCopyRegister::TaskOf(const Copy& copy) const
{
    for (auto it = copy.tasks.rbegin(); it != copy.tasks.rend(); ++it)
        if (InOpenFile(it->get()))
            return it->get();
    return nullptr;
}

bool WorkingCopyRegister::PlaceOf(const CTask* task, Place& place) const
{
    const CTask* node = doc_.GetFileNode(task);
    if (node == nullptr)
        return false;
    // The bin is known by its own file and id.
    const bool bin = node == doc_.GetRecycler();
    const auto record = doc_.file_infos.find(node);
    if (!bin && record == doc_.file_infos.end())
        return false;
    const std::wstring path = bin ? CVornDoc::RecyclerPath() : record->second.path;
    if (path.empty())
        return false;
    place.path = NormalizeAbsolutePath(path);
    place.file_id = bin ? kRecyclerFileId : record->second.id;
    place.task_id = task->id;
    return true;
}

const WorkingCopyRegister::Copy* WorkingCopyRegister::Find(const CTask* task, const AttachmentInfo& attachment)
{
    Sync();
    if (task == nullptr)
        return nullptr;
    for (const auto& copy : copies_) {
        if (TaskOf(*copy) != task)
            continue;
        for (const GUID& id : copy->attachment)
            if (id == attachment.id || id == attachment.origin)
                return copy.get();
    }
    return nullptr;
}

std::wstring WorkingCopyRegister::PathOf(const Copy& copy) const
{
    return folder_ + WidePath(copy.folder) + L"/" + copy.name;
}

CTask* WorkingCopyRegister::TaskOfPath(const std::wstring& workingPath, bool& known)
{
    Sync();
    known = false;
    for (const auto& copy : copies_) {
        const std::wstring folder = folder_ + WidePath(copy->folder) + L"/";
        if (!folder_.empty() && workingPath.rfind(folder, 0) == 0) {
            known = true;
            return TaskOf(*copy);
        }
    }
    return nullptr;
}

const WorkingCopyRegister::Copy* WorkingCopyRegister::Make(CTask* task, const AttachmentInfo& attachment)
{
    Sync();
    if (const Copy* known = Find(task, attachment))
        return known;
    Place place;
    if (folder_.empty() || !PlaceOf(task, place)) {
        errno = ENOENT;
        return nullptr;
    }
    if (!EnsurePrivateFolder(folder_))
        return nullptr;
    // A folder of its own: made here, so never one that was there before.
    std::string name;
    bool made = false;
    for (int attempt = 0; attempt < 16 && !made; ++attempt) {
        name = NewFolderName();
        made = vt::MakeFolder(NativePath(folder_) + name, 0700);
        if (!made && errno != EEXIST)
            return nullptr;
    }
    if (!made)
        return nullptr;
    auto copy = std::make_unique<Copy>();
    copy->folder = name;
    copy->name = attachment.name;
    AddId(copy->attachment, attachment.id);
    AddId(copy->attachment, attachment.origin);
    copy->places.push_back(place);
    copy->tasks.emplace_back(task);
    copies_.push_back(std::move(copy));
    // The index follows once the copy holds its bytes (Handed).
    return copies_.back().get();
}

void WorkingCopyRegister::Handed(const Copy& handed, const AttachmentInfo& attachment, const uint8_t* digest,
                                 uint64_t size)
{
    Copy& copy = const_cast<Copy&>(handed);
    copy.name = attachment.name;
    AddId(copy.attachment, attachment.id);
    AddId(copy.attachment, attachment.origin);
    std::memcpy(copy.digest.data(), digest, copy.digest.size());
    copy.size = size;
    copy.written_back = false;
    Save();
}

void WorkingCopyRegister::WrittenBack(const Copy& written, const AttachmentInfo& now)
{
    Copy& copy = const_cast<Copy&>(written);
    if (!copy.written_unsaved) {
        copy.written_unsaved = true;
        copy.before_digest = copy.digest;
        copy.before_size = copy.size;
    }
    Handed(written, now, now.hash, now.size);
    copy.written_back = true;
}

bool WorkingCopyRegister::HoldsWriteBack(const Copy& copy) const
{
    const CTask* task = TaskOf(copy);
    if (task == nullptr)
        return false;
    return std::any_of(task->attachments.begin(), task->attachments.end(), [&copy](const AttachmentInfo& a) {
        return std::find(copy.attachment.begin(), copy.attachment.end(), a.id) != copy.attachment.end() &&
               a.size == copy.size && std::memcmp(a.hash, copy.digest.data(), copy.digest.size()) == 0;
    });
}

void WorkingCopyRegister::Unwrite(Copy& copy)
{
    copy.digest = copy.before_digest;
    copy.size = copy.before_size;
    copy.written_unsaved = false;
    copy.written_back = false;
}

void WorkingCopyRegister::OnFileEvent(const FileEvent& event)
{
    switch (event.kind) {
    case FileEventKind::Opened:
        // Edits of working copies that an earlier run left for this file.
        FileOpened(event.node);
        break;
    case FileEventKind::Saved:
        // The working copies of its tasks are known by the file's new place
        // (for the next start, should this run not end well), and what they
        // wrote back is in the file now.
        FileSaved(event.node, event.anew);
        Persist();
        break;
    case FileEventKind::Declined:
        // An edit of a working copy written back into these changes goes
        // with them only from the file: the copy keeps it for the file's
        // next open.
        ChangesDeclined(event.node);
        break;
    case FileEventKind::Closing:
        // Working copies of its tasks that hold no edit go; the others let
        // go of the tasks and wait for the file's next open.
        FileClosing(event.node);
        break;
    case FileEventKind::Cleared:
        ReleaseTasks();
        break;
    case FileEventKind::Merged:
        break;
    }
}

void WorkingCopyRegister::FileSaved(const CTask* node, bool anew)
{
    for (const auto& copy : copies_) {
        const CTask* task = TaskOf(*copy);
        if (task == nullptr || doc_.GetFileNode(task) != node)
            continue;
        // Saved as another file, the tasks and their edits went along: the
        // file they were saved from keeps its tasks on disk as they were,
        // but no claim to the edits (Persist records the new place).
        if (anew)
            copy->places.clear();
        if (!copy->written_unsaved)
            continue;
        // What the task holds is in the file now (the bytes before it stay
        // known for an undo); a write-back it no longer holds (undone) is
        // an edit the file never got.
        if (HoldsWriteBack(*copy))
            copy->written_unsaved = false;
        else
            Unwrite(*copy);
    }
}

void WorkingCopyRegister::ChangesDeclined(const CTask* node)
{
    Sync();
    bool changed = false;
    for (const auto& copy : copies_) {
        const CTask* task = TaskOf(*copy);
        if (!copy->written_unsaved || task == nullptr || doc_.GetFileNode(task) != node)
            continue;
        Unwrite(*copy);
        changed = true;
    }
    if (changed)
        Save();
}

void WorkingCopyRegister::Remove(const Copy& copy)
{
    std::erase_if(copies_, [&copy](const std::unique_ptr<Copy>& c) { return c.get() == &copy; });
}

void WorkingCopyRegister::Discard(const Copy& copy)
{
    Sync();
    DeleteCopyFolder(folder_, copy.folder);
    Remove(copy);
    Save();
}

bool WorkingCopyRegister::Differs(const Copy& copy) const
{
    return !folder_.empty() && FileDiffers(NativePath(PathOf(copy)), copy.digest, copy.size);
}

std::vector<const WorkingCopyRegister::Copy*> WorkingCopyRegister::Changed(const CTask* node)
{
    Sync();
    std::vector<const Copy*> changed;
    for (const auto& copy : copies_) {
        const CTask* task = TaskOf(*copy);
        if (task == nullptr || (node != nullptr && doc_.GetFileNode(task) != node))
            continue;
        if (Differs(*copy))
            changed.push_back(copy.get());
    }
    return changed;
}

void WorkingCopyRegister::TasksCopied(const std::vector<CTask*>& tasks)
{
    Sync();
    for (const auto& copy : copies_) {
        copy->copied_as = GUID_NULL;
        const CTask* task = TaskOf(*copy);
        for (const CTask* top : tasks)
            if (task != nullptr && (task == top || task->IsDescendantOf(top)))
                copy->copied_as = task->id;
    }
}

void WorkingCopyRegister::TaskPasted(CTask* pasted)
{
    Sync();
    if (pasted == nullptr)
        return;
    std::vector<CTask*> tasks;
    pasted->CollectTasks(tasks, false);
    bool moved = false;
    for (const auto& copy : copies_) {
        if (IsNullGuid(copy->copied_as))
            continue;
        // A task still in an open file was copied, not cut: its edit stays
        // with it. One that is in the recycle bin now, or gone, was cut (or
        // deleted since): the pasted task takes its place.
        const CTask* task = TaskOf(*copy);
        if (task != nullptr && !doc_.IsInRecycler(task))
            continue;
        if (copy->tasks.empty() && !copy->places.empty())
            continue; // its file closed: it waits for that file
        for (CTask* t : tasks)
            if (t->id == copy->copied_as) {
                copy->tasks.emplace_back(t);
                copy->copied_as = GUID_NULL;
                moved = true;
                break;
            }
    }
    if (moved)
        Persist();
}

void WorkingCopyRegister::AttachmentStoredAnew(const CTask* task, const AttachmentInfo& was,
                                               const AttachmentInfo& now)
{
    Sync();
    for (const auto& copy : copies_) {
        if (TaskOf(*copy) != task)
            continue;
        const bool same = std::any_of(copy->attachment.begin(), copy->attachment.end(),
                                      [&was](const GUID& id) { return id == was.id || id == was.origin; });
        if (!same)
            continue;
        AddId(copy->attachment, now.id);
        AddId(copy->attachment, now.origin);
    }
    Save();
}

void WorkingCopyRegister::Bind(Copy& copy, CTask* node)
{
    Place here;
    if (!PlaceOf(node, here))
        return;
    // The newest place first: the file as this program last knew it.
    for (auto place = copy.places.rbegin(); place != copy.places.rend(); ++place) {
        if (place->file_id != here.file_id || place->path != here.path)
            continue;
        CTask* task = node->id == place->task_id ? node : node->FindChildById(place->task_id, -1);
        if (task != nullptr && task != node) {
            copy.tasks.emplace_back(task);
            return;
        }
    }
}

void WorkingCopyRegister::FileOpened(CTask* node)
{
    if (!loaded_ || folder_ != WithSlash(folders::OneTimeFolder())) {
        Sync(); // binds every open file, this one too
        return;
    }
    if (node == nullptr)
        return;
    for (const auto& copy : copies_)
        if (copy->tasks.empty())
            Bind(*copy, node);
}

void WorkingCopyRegister::FileClosing(const CTask* node)
{
    Sync();
    if (copies_.empty())
        return;
    Persist();
    std::vector<const Copy*> unchanged;
    for (const auto& copy : copies_) {
        const CTask* task = TaskOf(*copy);
        const bool closing = task != nullptr && doc_.GetFileNode(task) == node;
        // What the close's question left (an edit that could not be
        // stored) waits for the file's next open; the rest holds nothing.
        if (closing && !Differs(*copy))
            unchanged.push_back(copy.get());
        std::erase_if(copy->tasks,
                      [&](const TaskPtr& t) { return !InOpenFile(t.get()) || doc_.GetFileNode(t.get()) == node; });
    }
    for (const Copy* copy : unchanged) {
        DeleteCopyFolder(folder_, copy->folder);
        Remove(*copy);
    }
    Save();
}

void WorkingCopyRegister::Persist()
{
    if (!loaded_ && folders::OneTimeFolder().empty())
        return;
    Sync();
    for (const auto& copy : copies_) {
        // An undone write-back leaves the edit in the copy only.
        if (copy->written_back && TaskOf(*copy) != nullptr && !HoldsWriteBack(*copy))
            Unwrite(*copy);
        const CTask* task = TaskOf(*copy);
        Place place;
        if (task == nullptr || !PlaceOf(task, place))
            continue;
        if (!copy->places.empty() && copy->places.back() == place)
            continue;
        std::erase(copy->places, place);
        copy->places.push_back(place);
        if (copy->places.size() > kPlacesKept)
            copy->places.erase(copy->places.begin());
    }
    Save();
}

void WorkingCopyRegister::ReleaseTasks()
{
    for (const auto& copy : copies_)
        copy->tasks.clear();
}

bool WorkingCopyRegister::ClearOneTimeFolder(const std::wstring& oneTimeFolder)
{
    const std::wstring folder = WithSlash(oneTimeFolder);
    if (folder.empty())
        return true;
    std::vector<std::unique_ptr<Copy>> copies;
    std::string text;
    ReadIndex(folder, copies, text);
    // The edits nobody stored or declined stay, with the index that names
    // them; a record whose copy holds nothing new goes.
    std::vector<std::string> unchanged;
    std::erase_if(copies, [&folder, &unchanged](const std::unique_ptr<Copy>& copy) {
        const std::string native = NativePath(folder) + copy->folder + "/" + Utf8FromWide(copy->name);
        if (FileDiffers(native, copy->digest, copy->size))
            return false;
        unchanged.push_back(copy->folder);
        return true;
    });
    // A record's folder the index does not name (its index could not be
    // written), or a folder an earlier version left at a crash, may hold an
    // edit nobody can tell: it stays.
    std::vector<std::string> names;
    vt::ListFolder(NativePath(folder), names);
    const bool unknown = std::any_of(names.begin(), names.end(), [&unchanged](const std::string& name) {
        return MayHoldAnEdit(name) && std::find(unchanged.begin(), unchanged.end(), name) == unchanged.end();
    });
    if (copies.empty() && !unknown) {
        if (FileExists(folder))
            VornApp::DeleteTempFolder(folder, false);
        return true;
    }
    for (const std::string& name : unchanged)
        DeleteCopyFolder(folder, name);
    WriteIndex(folder, IndexText(copies), copies.empty());
    for (const std::string& name : names) {
        const bool kept = name == kIndexName ||
                          std::any_of(copies.begin(), copies.end(),
                                      [&name](const std::unique_ptr<Copy>& copy) { return copy->folder == name; });
        if (!kept && !MayHoldAnEdit(name))
            DeleteCopyFolder(folder, name);
    }
    if (app::logfile* log = DocumentLog())
        log->write("working copies kept with edits: %d", static_cast<int>(copies.size()));
    return false;
}
