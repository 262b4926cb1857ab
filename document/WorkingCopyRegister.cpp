#include "document/WorkingCopyRegister.h"

#include "document/AttachmentFiles.h"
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
#include "model/TaskFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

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
// The numbers of the places no file on disk holds (comma-separated); an
// index without it (written before places were told apart) holds them all.
constexpr char kUnheldKey[] = "unheld";
// "1" for an edit whose task is gone (named at each start until settled).
constexpr char kLostKey[] = "lost";
// A write-back no saved task file holds ("size:sha1"), against whose bytes
// before it the copy holds an edit: a task that holds it (the bin's task a
// cut left, which the bin's own file holds) holds no edit in the copy.
constexpr char kWrittenKey[] = "written";
// "1" beside it: the write-back is in its file on disk, written at the end
// of a session before the server copy's merge, which no save has made
// since (a kill, an unreachable server, the file closed first).
constexpr char kDueKey[] = "due";
// The place the bin's task waited at in a file the start left closed, and
// the older task's the start gave the copy to (a place each): that file's
// open takes the copy back, also in a later run.
constexpr char kGivenFromKey[] = "givenfrom";
constexpr char kGivenToKey[] = "givento";
// Places a record keeps at most: one per file that holds its task and the
// newest; far more than any task has.
constexpr size_t kPlaceLimit = 64;

// A place as the index holds it: "file id|task id|path".
std::string PlaceText(const WorkingCopyRegister::Place& place)
{
    return TextOf(place.file_id) + "|" + TextOf(place.task_id) + "|" + Utf8FromWide(place.path);
}

// The place of the index's text; false for what does not read as one.
bool ReadPlace(const std::string& value, WorkingCopyRegister::Place& place)
{
    const size_t first = value.find('|');
    const size_t second = first == std::string::npos ? first : value.find('|', first + 1);
    if (second == std::string::npos)
        return false;
    place.file_id = GuidOf(value.substr(0, first));
    place.task_id = GuidOf(value.substr(first + 1, second - first - 1));
    place.path = WidePath(value.substr(second + 1));
    return !IsNullGuid(place.task_id) && !place.path.empty() && place.path.front() == L'/';
}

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
        // So for one whose file on disk holds it before the server copy's
        // merge: should that merge put another version over it, the copy
        // holds that edit.
        const bool due = copy->server_copy_due && !copy->written_unsaved && (copy->written_back || copy->unwritten);
        const bool unsaved = copy->written_unsaved || (due && copy->written_back);
        const auto& digest = unsaved ? copy->before_digest : copy->digest;
        index.Set(section, kSizeKey, std::to_string(unsaved ? copy->before_size : copy->size));
        index.Set(section, kDigestKey, Hex(digest.data(), digest.size()));
        std::string ids;
        for (const GUID& id : copy->attachment)
            ids += (ids.empty() ? "" : ",") + TextOf(id);
        index.Set(section, kAttachmentKey, ids);
        std::string unheld;
        for (size_t i = 0; i < copy->places.size(); ++i) {
            const WorkingCopyRegister::Place& place = copy->places[i];
            index.Set(section, kPlaceKey + std::to_string(i + 1), PlaceText(place));
            if (!place.held)
                unheld += (unheld.empty() ? "" : ",") + std::to_string(i + 1);
        }
        if (!unheld.empty())
            index.Set(section, kUnheldKey, unheld);
        if (copy->lost)
            index.Set(section, kLostKey, "1");
        if (!IsNullGuid(copy->given_over_from.file_id)) {
            index.Set(section, kGivenFromKey, PlaceText(copy->given_over_from));
            index.Set(section, kGivenToKey, PlaceText(copy->given_over_to));
        }
        // The write-back no saved task file holds (nor the bytes the copy
        // counts as its own then): a task that holds it has it written back.
        // (So too one waiting for the server copy's merge, which its file
        // on disk holds.)
        const bool unstored = !unsaved && copy->unwritten && (!copy->unwritten_on_disk || due);
        if (unsaved || unstored) {
            const auto& written = unsaved ? copy->digest : copy->unwritten_digest;
            index.Set(section, kWrittenKey,
                      std::to_string(unsaved ? copy->size : copy->unwritten_size) + ":" +
                          Hex(written.data(), written.size()));
            if (due)
                index.Set(section, kDueKey, "1");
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
        const std::string unheld = "," + index.GetString(section, kUnheldKey) + ",";
        for (size_t i = 1; i <= kPlaceLimit; ++i) {
            WorkingCopyRegister::Place place;
            place.held = unheld.find("," + std::to_string(i) + ",") == std::string::npos;
            if (ReadPlace(index.GetString(section, kPlaceKey + std::to_string(i)), place))
                copy->places.push_back(place);
        }
        copy->lost = index.GetString(section, kLostKey) == "1";
        WorkingCopyRegister::Place from;
        WorkingCopyRegister::Place to;
        if (ReadPlace(index.GetString(section, kGivenFromKey), from) && !IsNullGuid(from.file_id) &&
            ReadPlace(index.GetString(section, kGivenToKey), to)) {
            copy->given_over_from = from;
            copy->given_over_to = to;
        }
        // The write-back counts as one the task took away: a task that
        // holds it (under an id the copy knows) has it written back again,
        // over the bytes before it, which the copy counts as its own.
        const std::string written = index.GetString(section, kWrittenKey);
        const size_t colon = written.find(':');
        if (colon != std::string::npos && colon > 0 && colon <= 18 &&
            written.find_first_not_of("0123456789") == colon &&
            FromHex(written.substr(colon + 1), copy->unwritten_digest.data(), copy->unwritten_digest.size())) {
            copy->unwritten = true;
            copy->unwritten_size = std::stoull(written.substr(0, colon));
            copy->unwritten_on_disk = false;
            copy->before_digest = copy->digest;
            copy->before_size = copy->size;
            copy->server_copy_due = index.GetString(section, kDueKey) == "1";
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

// Whether no file lies at the path while the folder it lay in is there and
// holds something: another user deleted it or moved it away. A folder that
// cannot be reached (a share not mounted, a folder without access), or an
// empty one (the mount point of a share not mounted), tells nothing of the
// file.
bool FileGoneFrom(const std::wstring& path)
{
    struct stat st {};
    if (path.empty() || vt::PathStatus(NativePath(path), st) || errno != ENOENT)
        return false;
    const std::wstring folder = GetPathFolder(path);
    if (folder.empty() || !vt::PathStatus(NativePath(folder), st) || !S_ISDIR(st.st_mode))
        return false;
    std::vector<std::string> names;
    return vt::ListFolder(NativePath(folder), names) && !names.empty();
}

// Removes the entry of the folder, and what it holds (never through a link).
void DeleteEntry(const std::wstring& folder, const std::string& name)
{
    const std::string native = NativePath(folder) + name;
    struct stat st {};
    if (!vt::PathStatus(native, st, false))
        return;
    if (S_ISDIR(st.st_mode))
        VornApp::DeleteFolderInside(folder + WidePath(name), folder, false);
    else
        vt::RemoveFile(native);
}

// Removes a folder of the register's form in the folder; nothing else.
void DeleteCopyFolder(const std::wstring& folder, const std::string& name)
{
    if (MayHoldAnEdit(name))
        DeleteEntry(folder, name);
}

// The files a folder of the register's form in the folder holds, but the
// notice the program puts there (read without following a link); empty
// for a link or what is no folder.
std::vector<std::string> FilesIn(const std::wstring& folder, const std::string& name)
{
    std::vector<std::string> files;
    const int fd = vt::OpenFolderBelow(NativePath(folder), name);
    if (fd < 0)
        return files;
    std::vector<std::string> names;
    vt::ListOpenFolder(fd, names);
    const std::string notice = Utf8FromWide(kWorkingCopyNotice);
    for (const std::string& entry : names)
        if (entry != notice)
            files.push_back(entry);
    vt::CloseFile(fd);
    std::sort(files.begin(), files.end());
    return files;
}

// The folders of the register's form in the folder that no record names
// and that hold a file: an edit nobody can tell (a damaged index, a crash
// of an earlier version between the copy and its record).
std::vector<WorkingCopyRegister::Unreachable> UnnamedEdits(
    const std::wstring& folder, const std::vector<std::unique_ptr<WorkingCopyRegister::Copy>>& copies)
{
    std::vector<WorkingCopyRegister::Unreachable> found;
    std::vector<std::string> names;
    vt::ListFolder(NativePath(folder), names);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (!IsCopyFolderName(name) ||
            std::any_of(copies.begin(), copies.end(), [&name](const auto& copy) { return copy->folder == name; }))
            continue;
        for (const std::string& file : FilesIn(folder, name))
            found.push_back(WorkingCopyRegister::Unreachable{name, WidePath(file), std::wstring()});
    }
    return found;
}

// Moves the record's folder `name` from the folder `from` (open) into the
// folder `to` (open; native path `toPath`): renamed when both lie on one
// file system, else made anew there with the copy's file (and the notice)
// copied (the old one stays for the logout to clear: an editor may still
// hold its file open). Only a folder itself is taken, never a
// link, nor a link inside it. False when nothing could be moved.
bool MoveCopyFolder(int from, int to, const std::string& toPath, const std::string& name,
                    const std::wstring& file)
{
    struct stat st {};
    if (!vt::EntryStatusIn(from, name, st) || !S_ISDIR(st.st_mode))
        return false;
    if (vt::RenameEntryIn(from, name, to, name))
        return true;
    if (errno != EXDEV || !vt::MakeFolder(toPath + name, 0700))
        return false;
    bool copied = false;
    for (const std::wstring& entry : {file, std::wstring(kWorkingCopyNotice)}) {
        const int fd = vt::OpenFileForReadingBelow(from, name + "/" + Utf8FromWide(entry), kAttachmentLimitBytes);
        if (fd < 0)
            continue;
        const bool done = vt::CopyOpenFileToNewFile(fd, toPath + name + "/" + Utf8FromWide(entry), true);
        vt::CloseFile(fd);
        copied = copied || (done && entry == file);
    }
    return copied;
}

// Earlier versions kept the records in the one-time folder (`from`),
// which a logout empties: the ones its index names move to the working
// copies' folder (`to`), once, where this version offers them. What the
// index does not name stays where it is (the end of the program takes
// care of it, as before).
void MoveEarlierRecords(const std::wstring& from, const std::wstring& to,
                        std::vector<std::unique_ptr<WorkingCopyRegister::Copy>>& copies)
{
    if (from.empty() || from == to)
        return;
    const int source = vt::OpenFolderBelow(NativePath(from), "");
    if (source < 0)
        return;
    std::vector<std::unique_ptr<WorkingCopyRegister::Copy>> earlier;
    std::string text;
    const int index = vt::OpenFileForReadingIn(source, WorkingCopyRegister::kIndexName, 16u * 1024 * 1024);
    if (index >= 0) {
        if (vt::ReadWholeDescriptor(index, text, 16u * 1024 * 1024))
            earlier = ParseIndex(text);
        vt::CloseFile(index);
    }
    if (earlier.empty() || !EnsurePrivateFolder(to)) {
        vt::CloseFile(source);
        return;
    }
    const int target = vt::OpenFolderBelow(NativePath(to), "");
    if (target < 0) {
        vt::CloseFile(source);
        return;
    }
    std::vector<std::unique_ptr<WorkingCopyRegister::Copy>> left;
    bool moved = false;
    for (auto& copy : earlier) {
        const bool known = std::any_of(copies.begin(), copies.end(),
                                       [&copy](const auto& c) { return c->folder == copy->folder; });
        if (known) // moved by a start that ended before the old index was written
            continue;
        if (!MoveCopyFolder(source, target, NativePath(to), copy->folder, copy->name)) {
            left.push_back(std::move(copy));
            continue;
        }
        // Its task is found as before, by the places the record kept.
        copy->tasks.clear();
        copies.push_back(std::move(copy));
        moved = true;
    }
    vt::CloseFile(target);
    vt::CloseFile(source);
    // The new index names them before the old one lets go of them.
    if (moved && !WriteIndex(to, IndexText(copies), copies.empty()))
        return;
    WriteIndex(from, IndexText(left), left.empty());
    if (app::logfile* log = DocumentLog())
        log->write("working copies moved from the one-time folder: %d", static_cast<int>(earlier.size() - left.size()));
}

} // namespace

WorkingCopyRegister::WorkingCopyRegister(CVornDoc& doc) : doc_(doc) {}

WorkingCopyRegister::~WorkingCopyRegister() = default;

void WorkingCopyRegister::Sync()
{
    const std::wstring folder = WithSlash(folders::WorkingCopyFolder());
    if (loaded_ && folder == folder_)
        return;
    copies_.clear();
    written_.clear();
    declined_.clear();
    declined_files_.clear();
    unreachable_.clear();
    folder_ = folder;
    loaded_ = true;
    closed_files_read_ = false;
    named_waiting_.clear();
    if (folder_.empty())
        return;
    const bool read = ReadIndex(folder_, copies_, written_);
    if (!read && DocumentLog())
        DocumentLog()->write("working copies: the index does not read (%d)", errno);
    if (read)
        MoveEarlierRecords(WithSlash(folders::OneTimeFolder()), folder_, copies_);
    // What an earlier run left that no task can take: the edits whose task
    // was gone then, and the folders no record names that hold a file (an
    // index that could not be read names nobody for sure: nothing then).
    for (const auto& copy : copies_)
        if (copy->lost && Differs(*copy))
            unreachable_.push_back(EditOf(*copy, std::wstring()));
    LoseFilesGone();
    if (read)
        for (Unreachable& edit : UnnamedEdits(folder_, copies_))
            unreachable_.push_back(std::move(edit));
    if (copies_.empty() || !doc_.root)
        return;
    for (const TaskPtr& node : doc_.root->children)
        FileOpened(node.get());
}

void WorkingCopyRegister::LoseFilesGone()
{
    bool changed = false;
    for (const auto& copy : copies_) {
        if (copy->lost || !copy->tasks.empty())
            continue;
        // The places a file's next open binds it at (Bind): the newest, and
        // the one it waits for. The bin's file is the program's own.
        const Place* waiting = WaitingPlace(*copy);
        const Place* newest = copy->places.empty() ? nullptr : &copy->places.back();
        if (waiting == nullptr && newest == nullptr)
            continue;
        const bool gone = std::all_of(copy->places.begin(), copy->places.end(), [&](const Place& place) {
            if (&place != waiting && &place != newest)
                return true;
            return place.file_id != kRecyclerFileId && FileGoneFrom(place.path);
        });
        if (!gone)
            continue;
        // Its file will never open again: an edit is named once (and at each
        // start until the user settles it); a copy never edited stays for
        // the end's clean-up (an editor may still have it open).
        copy->lost = true;
        changed = true;
        if (Differs(*copy))
            unreachable_.push_back(EditOf(*copy, (waiting != nullptr ? waiting : newest)->path));
    }
    if (changed)
        Save();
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
    return task != nullptr && PlaceIn(doc_.GetFileNode(task), task->id, place);
}

bool WorkingCopyRegister::PlaceIn(const CTask* node, const GUID& id, Place& place) const
{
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
    place.task_id = id;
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
    // A move or a paste into another file stored the attachment anew: the
    // files on disk that hold the task hold it under its earlier ids.
    for (const GUID& id : doc_.EarlierAttachmentIds(attachment.id))
        AddId(copy->attachment, id);
    // A move since its file was last saved gave the task the id it has:
    // the files on disk hold it where it was, and the record waits there
    // (as one made before the move does) until a save of such a file says
    // otherwise; the place it has now is no file's yet.
    const CTask* file = doc_.GetFileNode(task);
    bool heldElsewhere = false;
    for (const auto& [node, id] : doc_.SavedIdsOf(task)) {
        Place saved;
        if (PlaceIn(node, id, saved) && !(saved == place)) {
            saved.held = true;
            copy->places.push_back(saved);
            heldElsewhere = heldElsewhere || node == file;
            // A move into that file stored the attachment anew there, and
            // an undo took the move back: the file holds it under the id
            // the move gave.
            if (node != file)
                for (const GUID& held : doc_.DiskAttachmentIdsOf(node, task->id)) {
                    const std::vector<GUID> earlier = doc_.EarlierAttachmentIds(held);
                    if (std::find(earlier.begin(), earlier.end(), attachment.id) != earlier.end())
                        AddId(copy->attachment, held);
                }
        }
    }
    // Else the file on disk may hold the task here (it was saved so, or
    // will be): the place stays until a save of that file says otherwise.
    // A file read or saved with the task under the id it has now (moved in,
    // then saved) holds it here as well: the newest place a file on disk
    // holds, which the copy waits at.
    // (Not when the file holds the task under another id, or holds its
    // deletion: an undo of a move saved since gave it back the id it had.)
    const bool savedHere = !heldElsewhere && doc_.FileOnDiskMayHold(file, task->id);
    place.held = copy->places.empty() || savedHere;
    copy->places.push_back(place);
    copy->tasks.emplace_back(task);
    // Handed out after the task was copied: a paste of that copy after the
    // task's deletion takes the edit as it takes one handed out before the
    // copy, when the copy holds the attachment (one attached since is not
    // the pasted task's).
    for (const CopiedTask& copied : copied_tasks_) {
        if (copied.task.get() != task)
            continue;
        const CTask* pad = doc_.scratch_pad.tasks ? doc_.scratch_pad.tasks->FindChildById(copied.id, -1) : nullptr;
        const auto known = [&copy](const GUID& id) {
            return !IsNullGuid(id) && std::find(copy->attachment.begin(), copy->attachment.end(), id) !=
                                          copy->attachment.end();
        };
        const bool holds = pad != nullptr && std::any_of(pad->attachments.begin(), pad->attachments.end(),
                                                         [&known](const AttachmentInfo& a) {
                                                             return known(a.id) || known(a.origin);
                                                         });
        if (holds)
            copy->copied_as = copied.id;
        break;
    }
    // Handed out on a task pasted after a cut: the task cut, in the bin,
    // takes the copy back should an undo take the paste away, as it does
    // for a copy handed out before the cut (and a later paste of the same
    // cut takes it as well).
    for (const CopiedTask& pasted : pasted_tasks_) {
        if (pasted.task.get() != task || !IsNullGuid(copy->copied_as))
            continue;
        const auto cut = std::find_if(copied_tasks_.begin(), copied_tasks_.end(), [&](const CopiedTask& copied) {
            return copied.id == pasted.id && copied.task.get() != task && doc_.IsInRecycler(copied.task.get());
        });
        if (cut == copied_tasks_.end())
            break;
        copy->tasks.insert(copy->tasks.begin(), cut->task);
        copy->copied_as = pasted.id;
        break;
    }
    copies_.push_back(std::move(copy));
    // Named by the index before anything is written into it: a folder a
    // crash leaves is then either empty or the record's.
    Save();
    return copies_.back().get();
}

void WorkingCopyRegister::Handed(const Copy& handed, const AttachmentInfo& attachment, const uint8_t* digest,
                                 uint64_t size)
{
    Copy& copy = const_cast<Copy&>(handed);
    copy.name = attachment.name;
    AddId(copy.attachment, attachment.id);
    AddId(copy.attachment, attachment.origin);
    // The very bytes of a write-back that waits for the server copy's
    // merge, handed out again: still that write-back, waiting.
    const bool waiting = copy.written_back && copy.server_copy_due && copy.size == size &&
                         std::memcmp(copy.digest.data(), digest, copy.digest.size()) == 0;
    std::memcpy(copy.digest.data(), digest, copy.digest.size());
    copy.size = size;
    copy.written_back = waiting;
    copy.unwritten = false;
    Save();
}

void WorkingCopyRegister::WrittenBack(const Copy& written, const AttachmentInfo& now, bool behind)
{
    Copy& copy = const_cast<Copy&>(written);
    // Written back anew with the very bytes of a saved write-back that an
    // undo took off the task, into that task where its file on disk holds
    // it: the file holds them still, as after a redo of that write-back.
    // (Not into a paste or a task moved since: the file on disk does not
    // hold that task; nor from a copy behind its task, whose bytes before
    // the write-back are not the ones it notes.)
    const CTask* task = TaskOf(copy);
    const CTask* file = task != nullptr ? doc_.GetFileNode(task) : nullptr;
    const bool onDisk = !behind && copy.unwritten && copy.unwritten_on_disk && !copy.written_back && file != nullptr &&
                        file != doc_.GetRecycler() && doc_.FileOnDiskMayHold(file, task->id) &&
                        now.size == copy.unwritten_size &&
                        std::memcmp(now.hash, copy.unwritten_digest.data(), copy.unwritten_digest.size()) == 0;
    if (!copy.written_unsaved) {
        copy.written_unsaved = true;
        copy.before_digest = copy.digest;
        copy.before_size = copy.size;
    }
    Handed(written, now, now.hash, now.size);
    copy.written_back = true;
    // Stored into the task that holds it now: no file it left takes it back.
    copy.given_over_from = Place{};
    copy.given_over_to = Place{};
    if (onDisk) {
        copy.written_unsaved = false;
        copy.unwritten = false;
    }
}

bool WorkingCopyRegister::HoldsWriteBack(const Copy& copy) const { return HoldsBytes(copy, copy.digest, copy.size); }

bool WorkingCopyRegister::HoldsBytes(const Copy& copy, const std::array<uint8_t, 20>& digest, uint64_t size) const
{
    const CTask* task = TaskOf(copy);
    if (task == nullptr)
        return false;
    return std::any_of(task->attachments.begin(), task->attachments.end(), [&](const AttachmentInfo& a) {
        return std::find(copy.attachment.begin(), copy.attachment.end(), a.id) != copy.attachment.end() &&
               a.size == size && std::memcmp(a.hash, digest.data(), digest.size()) == 0;
    });
}

void WorkingCopyRegister::WriteBackReturned(Copy& copy) const
{
    copy.digest = copy.unwritten_digest;
    copy.size = copy.unwritten_size;
    copy.written_back = true;
    // Not on disk since, it is a write-back its file has yet to save (the
    // bytes before it, kept by Unwrite, are the copy's again should the
    // user decline the file's changes).
    copy.written_unsaved = !copy.unwritten_on_disk;
    copy.unwritten = false;
}

const AttachmentInfo* WorkingCopyRegister::HeldAttachment(const Copy& copy) const
{
    return AttachmentOf(copy, TaskOf(copy));
}

const AttachmentInfo* WorkingCopyRegister::AttachmentOf(const Copy& copy, const CTask* task)
{
    if (task == nullptr)
        return nullptr;
    const auto known = [&copy](const GUID& id) {
        return !IsNullGuid(id) && std::find(copy.attachment.begin(), copy.attachment.end(), id) != copy.attachment.end();
    };
    for (const AttachmentInfo& a : task->attachments)
        if (known(a.id))
            return &a;
    for (const AttachmentInfo& a : task->attachments)
        if (known(a.origin))
            return &a;
    return nullptr;
}

bool WorkingCopyRegister::IsBehind(const Copy& copy) const
{
    const AttachmentInfo* held = HeldAttachment(copy);
    static const uint8_t kNone[20] = {};
    // A record without a digest tells no version.
    if (held == nullptr || std::memcmp(held->hash, kNone, sizeof kNone) == 0)
        return false;
    return held->size != copy.size || std::memcmp(held->hash, copy.digest.data(), copy.digest.size()) != 0;
}

void WorkingCopyRegister::WriteBackGone(Copy& copy) const
{
    const AttachmentInfo* held = HeldAttachment(copy);
    const bool before = held != nullptr && held->size == copy.before_size &&
                        std::memcmp(held->hash, copy.before_digest.data(), copy.before_digest.size()) == 0;
    if (WriteBackPending(copy) || before) {
        Unwrite(copy);
        return;
    }
    // Its file held the write-back, and now holds another version: what
    // the copy holds was stored; the copy is behind, with no edit.
    copy.written_back = false;
}

void WorkingCopyRegister::TaskMerged(const CTask* task)
{
    Sync();
    bool changed = false;
    for (const auto& copy : copies_) {
        if (task == nullptr || TaskOf(*copy) != task)
            continue;
        // Another program took the attachment off the task: no task offers
        // the copy any more (no undo brings another program's change back).
        // An edit is named once and kept until the user settles it; a copy
        // not edited yet stays for the end's clean-up (its editor may still
        // have it open).
        if (HeldAttachment(*copy) == nullptr) {
            Place place;
            PlaceOf(task, place);
            if (WriteBackPending(*copy))
                Unwrite(*copy);
            copy->lost = true;
            copy->tasks.clear();
            changed = true;
            if (Differs(*copy))
                unreachable_.push_back(EditOf(*copy, place.path));
            continue;
        }
        if (!copy->written_back || copy->written_unsaved || HoldsWriteBack(*copy))
            continue;
        // Another program's version: a newer one leaves the copy behind,
        // never to be written over it; the very version the write-back
        // replaced makes the copy's bytes an edit again, to be offered.
        WriteBackGone(*copy);
        changed = true;
    }
    if (changed)
        Save();
}

void WorkingCopyRegister::Unwrite(Copy& copy)
{
    if (copy.written_back) {
        copy.unwritten = true;
        copy.unwritten_digest = copy.digest;
        copy.unwritten_size = copy.size;
        copy.unwritten_on_disk = !copy.written_unsaved;
    }
    copy.digest = copy.before_digest;
    copy.size = copy.before_size;
    copy.written_unsaved = false;
    // (A wait for the server copy stays: a write-back that an undo or a
    // redo gives back is still one the server copy has not taken in.)
    copy.written_back = false;
}

namespace {

// The task of the node's file at the place, or null.
CTask* TaskAt(CTask* node, const WorkingCopyRegister::Place& place)
{
    CTask* task = node->id == place.task_id ? node : node->FindChildById(place.task_id, -1);
    return task != node ? task : nullptr;
}

bool InFile(const WorkingCopyRegister::Place& place, const WorkingCopyRegister::Place& file)
{
    return place.file_id == file.file_id && place.path == file.path;
}

// The task reached the place: it is the newest. The places before it that
// no file on disk holds go (the task has left them, and nothing can find
// it there); one it comes back to keeps what is known of it.
void Reach(WorkingCopyRegister::Copy& copy, WorkingCopyRegister::Place place)
{
    std::vector<WorkingCopyRegister::Place>& places = copy.places;
    if (!places.empty() && places.back() == place) {
        places.back().held = places.back().held || place.held;
        return;
    }
    const auto same = std::find(places.begin(), places.end(), place);
    if (same != places.end()) {
        place.held = place.held || same->held;
        places.erase(same);
    }
    std::erase_if(places, [](const WorkingCopyRegister::Place& p) { return !p.held; });
    places.push_back(place);
    while (places.size() > kPlaceLimit)
        places.erase(places.begin());
}

} // namespace

void WorkingCopyRegister::NameTasksGoneFromClosedFiles()
{
    Sync();
    if (closed_files_read_ || folder_.empty())
        return;
    closed_files_read_ = true;
    // The start opened its files without the one an edit the bin's task
    // keeps waits for (closed before the end, moved, another file at its
    // path): the older task an open file holds takes it, as it would have
    // without that file.
    for (const auto& copy : copies_)
        if (doc_.IsInRecycler(TaskOf(*copy)) && WaitsForClosedFile(*copy)) {
            const Place waited = *WaitingPlace(*copy);
            TakeBackFromBinIntoOpenFiles(*copy, nullptr, false);
            if (const CTask* older = TaskOf(*copy); older != nullptr && !doc_.IsInRecycler(older)) {
                copy->given_over_from = waited;
                PlaceOf(older, copy->given_over_to);
            }
        }
    // The open file of the place (not another file the start opened at its
    // path: the place's file is judged by what its path holds on disk).
    const auto openFile = [this](const Place& place) -> CTask* {
        if (!doc_.root)
            return nullptr;
        for (const TaskPtr& file : doc_.root->children) {
            Place here;
            if (PlaceOf(file.get(), here) && IsSameFilePath(here.path, place.path) &&
                (here.file_id == place.file_id || !IsRealFileId(here.file_id)))
                return file.get();
        }
        return nullptr;
    };
    // Whether the file (its root) holds the task with the copy's attachment
    // at one of the places the record knows in the place's file.
    const auto holds = [](const Copy& copy, CTask* root, const Place& file) {
        return std::any_of(copy.places.begin(), copy.places.end(), [&](const Place& place) {
            if (!InFile(place, file))
                return false;
            const CTask* task = TaskAt(root, place);
            return task != nullptr && AttachmentOf(copy, task) != nullptr;
        });
    };
    // The files an open would bind each edit in: the one of the place it
    // waits at and the one of its newest place. An edit in the bin, or
    // with the file it waits for open, is the running program's to settle;
    // a copy never edited is left to the end's clean-up. The file of its
    // newest place alone open (the task dragged into it, the run ended
    // before its save) opened without binding the copy: judged as it
    // stands, it leaves the edit to the closed file it waits for.
    struct Waiting {
        Copy* copy;
        std::vector<const Place*> files;
    };
    std::vector<Waiting> waiting;
    std::vector<std::wstring> paths;
    for (const auto& copy : copies_) {
        if (copy->lost || !copy->tasks.empty() || copy->places.empty() || !Differs(*copy))
            continue;
        Waiting edit{copy.get(), {}};
        const Place* newest = &copy->places.back();
        for (const Place* place : {WaitingPlace(*copy), newest})
            if (place != nullptr && std::none_of(edit.files.begin(), edit.files.end(),
                                                 [&](const Place* p) { return InFile(*p, *place); }))
                edit.files.push_back(place);
        if (std::any_of(edit.files.begin(), edit.files.end(),
                        [](const Place* p) { return p->file_id == kRecyclerFileId; }) ||
            openFile(*edit.files.front()) != nullptr)
            continue;
        const bool heldOpen = std::any_of(edit.files.begin() + 1, edit.files.end(), [&](const Place* p) {
            CTask* node = openFile(*p);
            Place here;
            return node != nullptr &&
                   (!PlaceOf(node, here) || here.file_id != p->file_id || holds(*copy, node, *p));
        });
        if (heldOpen)
            continue;
        for (const Place* place : edit.files)
            if (openFile(*place) == nullptr &&
                std::none_of(paths.begin(), paths.end(), [&](const std::wstring& p) { return p == place->path; }))
                paths.push_back(place->path);
        waiting.push_back(std::move(edit));
    }
    // Named only when every such file reads and holds the task at none of
    // the places the record knows in it (with the attachment): another file
    // at its path (one of an id of its own, saved over it) holds none. Each
    // file is read once and judged for every edit waiting on it before the
    // next is read; one that does not read now (missing, held by another
    // program, damaged), or reads without an id of its own, is left to its
    // open.
    std::vector<bool> gone(waiting.size(), true);
    for (const std::wstring& path : paths) {
        VornApp::FileHandle handle = VornApp::CreateFileRetry(VornApp::kOpenExisting, VornApp::kFileAttributeNormal,
                                                              path, VornApp::kGenericRead, false);
        CTaskFile read;
        read.asks_user = false;
        read.tells_format_error = false;
        const bool readable = handle && read.Load(path.c_str(), handle) && read.root;
        for (size_t i = 0; i < waiting.size(); ++i)
            for (const Place* file : waiting[i].files) {
                if (!gone[i] || file->path != path)
                    continue;
                if (!readable || (read.file_info.id != file->file_id && !IsRealFileId(read.file_info.id))) {
                    gone[i] = false;
                    continue;
                }
                gone[i] = read.file_info.id != file->file_id || !holds(*waiting[i].copy, read.root.get(), *file);
            }
    }
    // Named, not lost: should the file hold the task again by its open (a
    // backup put back, another user's older version saved), the open binds
    // the copy as before.
    for (size_t i = 0; i < waiting.size(); ++i)
        if (gone[i]) {
            named_waiting_.push_back(waiting[i].copy->folder);
            unreachable_.push_back(EditOf(*waiting[i].copy, waiting[i].files.front()->path));
        }
}

void WorkingCopyRegister::TasksRemoved(CTask* node, const std::vector<const CTask*>& removed,
                                       const std::vector<const CTask*>& added)
{
    Sync();
    if (node == nullptr)
        return;
    const auto below = [](const std::vector<const CTask*>& tops, const CTask* task) {
        return std::any_of(tops.begin(), tops.end(),
                           [task](const CTask* top) { return task == top || task->IsDescendantOf(top); });
    };
    // The tasks the merges brought in, their subtrees too, that still
    // stand in the file.
    std::vector<CTask*> arrived;
    node->CollectTasks(arrived, false);
    std::erase_if(arrived, [&](const CTask* task) { return !below(added, task) || !InOpenFile(task); });
    Place here;
    PlaceOf(node, here);
    std::vector<Copy*> gone;
    bool changed = false;
    for (const auto& copy : copies_) {
        // A task the merges moved as it was (into another folder, out of a
        // folder they removed) stays in the file: its record keeps it.
        if (TaskOf(*copy) != nullptr || std::none_of(copy->tasks.begin(), copy->tasks.end(),
                                                     [&](const TaskPtr& t) { return below(removed, t.get()); }))
            continue;
        // Another program's move takes a task out of its folder and brings
        // it, under a new id, into the other with the attachments it had:
        // the one task brought in that holds the copy's attachment is it.
        // One made anew under the same id is it too.
        CTask* again = nullptr;
        for (auto t = copy->tasks.rbegin(); t != copy->tasks.rend() && again == nullptr; ++t)
            if (below(removed, t->get()))
                again = node->FindChildById((*t)->id, -1);
        if (again == nullptr || !InOpenFile(again)) {
            again = nullptr;
            int holders = 0;
            for (CTask* task : arrived)
                if (std::any_of(task->attachments.begin(), task->attachments.end(), [&copy](const AttachmentInfo& a) {
                        return std::any_of(copy->attachment.begin(), copy->attachment.end(),
                                           [&a](const GUID& id) { return id == a.id || id == a.origin; });
                    })) {
                    again = task;
                    ++holders;
                }
            if (holders != 1)
                again = nullptr;
        }
        if (again != nullptr) {
            copy->tasks.emplace_back(again);
            Place place;
            if (PlaceOf(again, place))
                Reach(*copy, place);
            changed = true;
            continue;
        }
        gone.push_back(copy.get());
    }
    // The task is gone for good: the copy is lost; an edit is named once and
    // kept until the user says what becomes of it.
    for (Copy* copy : gone) {
        copy->tasks.clear();
        // A write-back the file never saved went with the task: the copy
        // holds that edit against the bytes before it.
        if (WriteBackPending(*copy))
            Unwrite(*copy);
        copy->lost = true;
        changed = true;
        // A copy not edited yet stays while the program runs (its editor
        // may still have it open, and an edit saved there later is named
        // at the next start); the end's clean-up takes it if it stays so.
        if (Differs(*copy))
            unreachable_.push_back(EditOf(*copy, here.path));
    }
    if (changed)
        Save();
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
        if (event.anew && !event.previous_path.empty()) {
            Place before;
            before.path = NormalizeAbsolutePath(event.previous_path);
            before.file_id = event.previous_id;
            FileSaved(event.node, true, &before);
        } else {
            FileSaved(event.node, event.anew, nullptr, event.server_copy_follows);
        }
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
        // Another program's version replaced tasks of ours: a write-back
        // of ours it replaced is no edit any more (the copy is behind).
        // One the end of the session wrote into the file on disk alone
        // counts as stored when the version comes from the disk copy alone
        // (the program that wrote it there read the write-back).
        // So does one the server copy's version holds itself (another
        // program read it and uploaded it).
        for (const MergedTask& merged : event.tasks)
            if (merged.replaced) {
                for (const auto& copy : copies_)
                    if (TaskOf(*copy) == merged.task.get() &&
                        (!event.from_server || HoldsBytes(*copy, copy->digest, copy->size) ||
                         (copy->unwritten && HoldsBytes(*copy, copy->unwritten_digest, copy->unwritten_size))))
                        copy->server_copy_due = false;
                TaskMerged(merged.task.get());
            }
        // Another program deleted tasks of ours (a folder with its
        // subtree), or moved them (a new id, in another folder).
        {
            std::vector<const CTask*> removed;
            std::vector<const CTask*> added;
            for (const MergedTask& merged : event.tasks)
                if (merged.task && merged.removed)
                    removed.push_back(merged.task.get());
                else if (merged.task && merged.added)
                    added.push_back(merged.task.get());
            if (!removed.empty())
                TasksRemoved(event.node, removed, added);
        }
        break;
    }
}

void WorkingCopyRegister::FileSaved(const CTask* node, bool anew, const Place* before, bool serverCopyFollows)
{
    Sync();
    Place file;
    if (node == nullptr || !PlaceOf(node, file))
        return;
    CTask* saved = const_cast<CTask*>(node);
    std::vector<const Copy*> stored; // write-backs the file holds from now on
    for (const auto& copy : copies_) {
        const CTask* task = TaskOf(*copy);
        const bool own = task != nullptr && doc_.GetFileNode(task) == node;
        // Saved as another file, the tasks and their edits went along: the
        // file they were saved from keeps its tasks on disk as they were,
        // but no claim to the edits.
        if (own && anew)
            copy->places.clear();
        // So does a task it sent into the bin, also one cut and pasted
        // into another file (the bin holds what the cut left): the new
        // file holds its deletion, and the file it was saved from, opened
        // again, does not take it back from the bin.
        else if (anew && before != nullptr &&
                 std::any_of(copy->tasks.begin(), copy->tasks.end(),
                             [this](const TaskPtr& t) { return doc_.IsInRecycler(t.get()); }))
            std::erase_if(copy->places, [before](const Place& p) { return InFile(p, *before); });
        // What the file holds now is known: the places in it that it does
        // not hold go, the others are held.
        const bool left = std::any_of(copy->places.begin(), copy->places.end(), [&](const Place& p) {
            return InFile(p, file) && TaskAt(saved, p) == nullptr;
        });
        std::erase_if(copy->places, [&](const Place& p) { return InFile(p, file) && TaskAt(saved, p) == nullptr; });
        for (Place& p : copy->places)
            if (InFile(p, file))
                p.held = true;
        // Saved over another file at its path (名前を付けて保存): that file,
        // gone from the disk, holds none of its tasks any more.
        if (anew)
            for (Place& p : copy->places)
                if (p.file_id != file.file_id && (p.path == file.path || IsSameFilePath(p.path, file.path)))
                    p.held = false;
        // The file was the last on disk to hold the task, or held the place
        // the task last had, and no open file holds it (it went into a file
        // whose changes were declined, a step undone took it out of the
        // file again): the edit is named once, and kept until the user
        // settles it.
        // A write-back no file saved lives in no open file then either (the
        // paste that held it undone after the bin's emptying): against the
        // bytes before it, the copy holds that edit, and a task that holds
        // the write-back again takes it back as such.
        if (left && task == nullptr && !copy->lost &&
            std::none_of(copy->places.begin(), copy->places.end(), [](const Place& p) { return p.held; })) {
            if (copy->written_unsaved)
                Unwrite(*copy);
            if (Differs(*copy)) {
                copy->lost = true;
                unreachable_.push_back(EditOf(*copy, file.path));
            }
        }
        // A copy that waits for this open file without a task there (the
        // bin emptied before the file's cut or deletion of the task was
        // saved), whose task the save's merge brought back (another
        // program's change of it, kept over the deletion): that task is the
        // one the user works on, as at the file's next open.
        if (task == nullptr && !copy->lost && !left) {
            const Place* waiting = WaitingPlace(*copy);
            if (waiting != nullptr && InFile(*waiting, file))
                if (CTask* held = TaskAt(saved, *waiting); held != nullptr && MayTake(*copy, held))
                    TakeTask(*copy, held, *waiting);
        }
        Place here;
        if (own && PlaceOf(task, here)) {
            here.held = true;
            Reach(*copy, here);
        }
        // A write-back taken away and given back is in the file now (the
        // lines below settle it); one the task does not hold is not.
        if (own && copy->unwritten) {
            if (HoldsBytes(*copy, copy->unwritten_digest, copy->unwritten_size))
                WriteBackReturned(*copy);
            else
                copy->unwritten_on_disk = false;
        }
        if (!own)
            continue;
        // A write-back this save wrote on the disk alone (or an earlier one
        // did) waits for the server copy's merge that follows; any other
        // save took the server copy in already, or has none to take.
        const bool due = copy->server_copy_due || (copy->written_unsaved && HoldsWriteBack(*copy));
        copy->server_copy_due = serverCopyFollows && copy->written_back && due;
        // The bin holds a write-back only as its own file does: a task
        // file on disk that holds the task holds it without (a cut, never
        // saved in the file the task came from).
        if (!copy->written_unsaved || node == doc_.GetRecycler())
            continue;
        // What the task holds is in the file now (the bytes before it stay
        // known for an undo); a write-back it no longer holds (undone) is
        // an edit the file never got.
        if (HoldsWriteBack(*copy)) {
            copy->written_unsaved = false;
            stored.push_back(copy.get());
        } else {
            Unwrite(*copy);
        }
    }
    // The file holds the write-back of a copy the user opened on a task
    // now: another record of the attachment that waits for that task in
    // the file (a cut's edit, following the task the cut left in the bin)
    // was made against an older version, and is never taken back over
    // this one; it stays with the task it follows, or is named once that
    // task is gone. A record that would be left without a place keeps it.
    for (const Copy* written : stored) {
        const CTask* task = TaskOf(*written);
        Place here;
        if (!PlaceOf(task, here))
            continue;
        for (const auto& other : copies_) {
            const bool same = std::any_of(other->attachment.begin(), other->attachment.end(), [&](const GUID& id) {
                return std::find(written->attachment.begin(), written->attachment.end(), id) !=
                       written->attachment.end();
            });
            if (other.get() == written || !same || other->lost || TaskOf(*other) == task)
                continue;
            const auto at = std::find(other->places.begin(), other->places.end(), here);
            if (at != other->places.end() && other->places.size() > 1)
                other->places.erase(at);
        }
    }
    Save();
}

void WorkingCopyRegister::RecyclerSaved(const CTask* bin)
{
    FileSaved(bin);
    Persist();
}

void WorkingCopyRegister::ChangesDeclined(const CTask* node)
{
    // The file's changes go once the close goes ahead (its FileClosing, or
    // DiscardDeclined at the program's end); a close that stops keeps them,
    // the write-backs its tasks hold too.
    if (node != nullptr && std::find(declined_files_.begin(), declined_files_.end(), node) == declined_files_.end())
        declined_files_.push_back(node);
}

bool WorkingCopyRegister::UnwriteDeclined(const CTask* node)
{
    bool changed = false;
    for (const auto& copy : copies_) {
        const CTask* task = TaskOf(*copy);
        if (!copy->written_unsaved || task == nullptr || doc_.GetFileNode(task) != node)
            continue;
        Unwrite(*copy);
        // The file's changes go, though its tasks hold them until it
        // closes: the write-back is never the copy's again.
        copy->unwritten = false;
        changed = true;
    }
    return changed;
}

void WorkingCopyRegister::Decline(const Copy& copy)
{
    if (std::find(declined_.begin(), declined_.end(), copy.folder) == declined_.end())
        declined_.push_back(copy.folder);
}

void WorkingCopyRegister::KeepDeclined()
{
    declined_.clear();
    declined_files_.clear();
}

void WorkingCopyRegister::DiscardDeclined()
{
    Sync();
    // The files whose changes were declined end with the program as at a
    // close: a write-back they never saved is an edit of the copy again, the
    // copies let go of their tasks there, and one that also followed another
    // task (the one a cut left in the bin, the paste declined) is that task's
    // again.
    bool unwritten = false;
    for (const CTask* node : std::exchange(declined_files_, {})) {
        unwritten = UnwriteDeclined(node) || unwritten;
        LetGoOfTasksIn(node);
    }
    if (unwritten)
        Save();
    for (const std::string& folder : std::exchange(declined_, {})) {
        const auto copy = std::find_if(copies_.begin(), copies_.end(),
                                       [&folder](const std::unique_ptr<Copy>& c) { return c->folder == folder; });
        if (copy != copies_.end())
            Discard(**copy);
    }
}

void WorkingCopyRegister::Remove(const Copy& copy)
{
    std::erase(declined_, copy.folder);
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
    copied_tasks_.clear();
    pasted_tasks_.clear();
    for (CTask* top : tasks) {
        std::vector<CTask*> below;
        top->CollectTasks(below, false);
        for (CTask* task : below)
            copied_tasks_.push_back(CopiedTask{TaskPtr(task), task->id});
    }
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
    for (CTask* t : tasks)
        if (std::any_of(copied_tasks_.begin(), copied_tasks_.end(),
                        [t](const CopiedTask& copied) { return copied.id == t->id; }))
            pasted_tasks_.push_back(CopiedTask{TaskPtr(t), t->id});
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
        // Its file closed: it waits for that file. Not one the bin's
        // emptying left waiting for an open file without the task (the cut
        // not saved there): the paste is the task the user moved, also one
        // that stands there again under the id the file on disk holds.
        if (copy->tasks.empty() && !copy->places.empty()) {
            const Place* waiting = WaitingPlace(*copy);
            if (waiting == nullptr || waiting->file_id == kRecyclerFileId || !OpenWithoutTaskAt(*waiting, tasks))
                continue;
        }
        // The copied id stays: should this paste leave the open files
        // (its file closed with its changes declined), the next paste of
        // the same cut takes it.
        for (CTask* t : tasks)
            if (t->id == copy->copied_as) {
                copy->tasks.emplace_back(t);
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
        // Its newest task, or an older one it still follows (the one a cut
        // left in the bin, moved out of it into another file while the
        // paste holds the edit): should the paste go (its file's changes
        // declined), that task offers the edit on the attachment as stored
        // there.
        if (std::none_of(copy->tasks.begin(), copy->tasks.end(), [task](const TaskPtr& t) { return t.get() == task; }))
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

void WorkingCopyRegister::LearnIdsStoredAnew(Copy& copy) const
{
    const CTask* task = TaskOf(copy);
    if (task == nullptr || AttachmentOf(copy, task) != nullptr)
        return;
    for (const AttachmentInfo& a : task->attachments) {
        const std::vector<GUID> earlier = doc_.EarlierAttachmentIds(a.id);
        const bool stored = std::any_of(earlier.begin(), earlier.end(), [&copy](const GUID& id) {
            return std::find(copy.attachment.begin(), copy.attachment.end(), id) != copy.attachment.end();
        });
        if (!stored)
            continue;
        AddId(copy.attachment, a.id);
        AddId(copy.attachment, a.origin);
        return;
    }
}

const WorkingCopyRegister::Place* WorkingCopyRegister::WaitingPlace(const Copy& copy)
{
    const Place* bin = nullptr;
    for (auto place = copy.places.rbegin(); place != copy.places.rend(); ++place) {
        if (!place->held)
            continue;
        if (place->file_id != kRecyclerFileId)
            return &*place;
        if (bin == nullptr)
            bin = &*place;
    }
    return bin;
}

bool WorkingCopyRegister::Bind(Copy& copy, CTask* node, bool newestOnly)
{
    Place here;
    if (copy.lost || !PlaceOf(node, here))
        return true;
    // The newest place first, should the file hold it (it was saved so
    // while this program could not note it); else where the files on disk
    // hold the task, a task file before the bin: a task that went from the
    // bin into a file, or was cut into the bin and pasted into a file, is
    // the file's.
    Place* newest = copy.places.empty() ? nullptr : &copy.places.back();
    Place* waiting = const_cast<Place*>(WaitingPlace(copy));
    for (Place* place : {newest, waiting}) {
        if (place == nullptr || !InFile(*place, here) || (newestOnly && place != newest))
            continue;
        CTask* task = TaskAt(node, *place);
        if (task == nullptr)
            continue;
        // A task the user opened the attachment of again (that copy, bound
        // first, was last known on it) keeps the copy the user opened; this
        // one stays with the task its cut left in the bin, or with none.
        if (HasCopyOfItsOwn(copy, task))
            return newestOnly || BindInBin(copy);
        copy.tasks.emplace_back(task);
        place->held = true;
        return true;
    }
    if (newestOnly)
        return true;
    // The file it waits for is open and holds no task there (the user cut
    // the task out of it, not saved): the task this file holds on disk,
    // which the user sees again, takes it.
    if (waiting != nullptr && !InFile(*waiting, here) && OpenWithoutTaskAt(*waiting)) {
        for (auto place = copy.places.rbegin(); place != copy.places.rend(); ++place) {
            if (!place->held || !InFile(*place, here))
                continue;
            CTask* task = TaskAt(node, *place);
            if (task == nullptr || !MayTake(copy, task))
                break;
            copy.tasks.emplace_back(task);
            return true;
        }
    }
    // The file it waits for (or, with no place a file holds, the newest
    // place's) holds no such task: it is gone.
    const Place* expected = waiting != nullptr ? waiting : newest;
    return expected == nullptr || !InFile(*expected, here);
}

bool WorkingCopyRegister::BindInBin(Copy& copy)
{
    CTask* bin = doc_.GetRecycler();
    for (auto place = copy.places.rbegin(); bin != nullptr && place != copy.places.rend(); ++place) {
        if (place->file_id != kRecyclerFileId)
            continue;
        CTask* task = TaskAt(bin, *place);
        if (task == nullptr || !MayTake(copy, task))
            return false;
        copy.tasks.emplace_back(task);
        return true;
    }
    return false;
}

WorkingCopyRegister::Unreachable WorkingCopyRegister::EditOf(const Copy& copy, const std::wstring& where) const
{
    Unreachable edit{copy.folder, copy.name, where};
    if (edit.where.empty())
        if (const Place* place = WaitingPlace(copy))
            edit.where = place->path;
    return edit;
}

void WorkingCopyRegister::FileOpened(CTask* node)
{
    if (!loaded_ || folder_ != WithSlash(folders::WorkingCopyFolder())) {
        Sync(); // binds every open file, this one too
        return;
    }
    if (node == nullptr)
        return;
    std::vector<Copy*> gone;
    std::vector<const Copy*> bound;
    const auto bind = [&](Copy& copy, bool newestOnly) {
        const bool held = Bind(copy, node, newestOnly);
        if (newestOnly && copy.tasks.empty())
            return;
        bound.push_back(&copy);
        // The bin's task without the attachment (the user took it off and
        // then cut the task) while a task file on disk holds the task where
        // the copy was made (that file never saved the change): the copy
        // waits for that file's task, which holds the attachment.
        const Place* waiting = WaitingPlace(copy);
        if (held && node == doc_.GetRecycler() && !copy.tasks.empty() && HeldAttachment(copy) == nullptr &&
            waiting != nullptr && waiting->file_id != kRecyclerFileId && !FileGoneFrom(waiting->path)) {
            copy.tasks.clear();
            return;
        }
        // A task its file holds without the copy's attachment (another
        // program took it off the task, or it was never saved) offers the
        // copy to nobody.
        if (!held || (!copy.tasks.empty() && HeldAttachment(copy) == nullptr)) {
            copy.tasks.clear();
            gone.push_back(&copy);
        } else {
            UnwriteUnheld(copy);
            SettleHeldBytes(copy);
        }
    };
    // A record a start gave to an older copy of its task in another file,
    // that file not open now: this file's task takes it back as it would
    // from that open file.
    for (const auto& copy : copies_)
        if (copy->tasks.empty()) {
            TakeBackFromOlderTask(*copy, node);
            if (!copy->tasks.empty())
                bound.push_back(copy.get());
        }
    // First the records last known on a task of this file: should another
    // record wait for that task too (a cut's edit, while the user opened the
    // attachment there again), the task keeps the copy the user opened.
    for (const auto& copy : copies_)
        if (copy->tasks.empty())
            bind(*copy, true);
    // Then those whose newest place is in this file (the task moved within
    // it, the move not saved): before a record whose task went on into
    // another file that took none of it (a cut's paste declined there).
    Place opened;
    if (PlaceOf(node, opened))
        for (const auto& copy : copies_)
            if (copy->tasks.empty() && !copy->places.empty() && InFile(copy->places.back(), opened) &&
                std::find(bound.begin(), bound.end(), copy.get()) == bound.end())
                bind(*copy, false);
    for (const auto& copy : copies_) {
        if (std::find(bound.begin(), bound.end(), copy.get()) != bound.end())
            continue;
        if (copy->tasks.empty()) {
            bind(*copy, false);
            continue;
        }
        TakeBackFromOlderTask(*copy, node);
        TakeBackFromBin(*copy, node);
        // The file the bin's task waited for opened without the task there
        // (another program's save took it away): the older copy of the task
        // another open file holds takes the record back.
        const Place* waiting = WaitingPlace(*copy);
        if (doc_.IsInRecycler(TaskOf(*copy)) && waiting != nullptr && waiting->file_id != kRecyclerFileId &&
            PlaceOf(node, opened) && InFile(*waiting, opened) && TaskAt(node, *waiting) == nullptr)
            TakeBackFromBinIntoOpenFiles(*copy, node, true);
    }
    // The file should hold the task and does not (another program removed
    // it, the file was saved without it): a copy never edited goes, an edit
    // is named once and kept until the user says what becomes of it.
    Place here;
    PlaceOf(node, here);
    for (Copy* copy : gone) {
        if (!Differs(*copy)) {
            Discard(*copy);
            continue;
        }
        // (Named at the start already: the next start names it again.)
        const bool named = NamedWhileWaiting(*copy);
        copy->lost = true;
        if (!named)
            unreachable_.push_back(EditOf(*copy, here.path));
    }
    Save();
}

bool WorkingCopyRegister::NamedWhileWaiting(const Copy& copy) const
{
    return copy.tasks.empty() &&
           std::find(named_waiting_.begin(), named_waiting_.end(), copy.folder) != named_waiting_.end();
}

void WorkingCopyRegister::SettleHeldBytes(Copy& copy) const
{
    // The bin's task that holds, under an id the copy knows, the write-back
    // the copy last counted as taken away (bound at a start: no task file
    // saved it) has it written back again. The task of a file holds it as
    // its file on disk does.
    // So has the task of a file whose write-back waits for the server
    // copy's merge (the file on disk holds it).
    if (!copy.written_back && copy.unwritten && HoldsBytes(copy, copy.unwritten_digest, copy.unwritten_size)) {
        if (doc_.IsInRecycler(TaskOf(copy))) {
            WriteBackReturned(copy);
        } else {
            copy.unwritten_on_disk = true;
            if (copy.server_copy_due)
                WriteBackReturned(copy);
        }
    }
    const AttachmentInfo* held = HeldAttachment(copy);
    if (held == nullptr || copy.written_unsaved || !Differs(copy))
        return;
    std::array<uint8_t, 20> digest{};
    std::memcpy(digest.data(), held->hash, digest.size());
    if (FileDiffers(NativePath(PathOf(copy)), digest, held->size))
        return;
    // The bin's task holds bytes only as the bin's file does (a write-back
    // the bin got with a cut, which the file that holds the task on disk
    // may never have got, its changes declined since): the copy's bytes
    // are a write-back no task file saved, over the bytes the copy counted
    // as its own. The task of a file taking the record back counts the
    // copy against what it holds (TakeTask).
    if (doc_.IsInRecycler(TaskOf(copy))) {
        copy.before_digest = copy.digest;
        copy.before_size = copy.size;
        copy.digest = digest;
        copy.size = held->size;
        copy.written_back = true;
        copy.written_unsaved = true;
        copy.unwritten = false;
        return;
    }
    // The file holds what the copy holds (a saved write-back whose undo
    // never reached the file): nothing to store, as after that save.
    copy.digest = digest;
    copy.size = held->size;
    copy.written_back = false;
    copy.unwritten = false;
}

void WorkingCopyRegister::TakeTask(Copy& copy, CTask* task, const Place& place)
{
    copy.tasks.clear();
    copy.tasks.emplace_back(task);
    Place now = place;
    Reach(copy, now);
    UnwriteUnheld(copy);
    SettleHeldBytes(copy);
}

void WorkingCopyRegister::UnwriteUnheld(Copy& copy) const
{
    // A write-back no task file saved that the task of a file just bound
    // does not hold (it lives in the bin's task the record left, or waited
    // beside): against the bytes before it, the copy holds that edit. The
    // write-back stays known, should the task hold it again.
    const CTask* task = TaskOf(copy);
    if (!copy.written_unsaved || task == nullptr || doc_.IsInRecycler(task) || HoldsWriteBack(copy))
        return;
    Unwrite(copy);
}

void WorkingCopyRegister::TakeBackFromBinIntoOpenFiles(Copy& copy, const CTask* skip, bool newerMayWait)
{
    if (!doc_.root)
        return;
    for (const TaskPtr& file : doc_.root->children)
        if (file.get() != skip && doc_.IsInRecycler(TaskOf(copy)))
            TakeBackFromBin(copy, file.get(), newerMayWait);
}

void WorkingCopyRegister::TakeBackFromOlderTask(Copy& copy, CTask* node)
{
    Place here;
    if (IsNullGuid(copy.given_over_from.file_id) || !PlaceOf(node, here) || !InFile(copy.given_over_from, here))
        return;
    const Place place = std::exchange(copy.given_over_from, Place{});
    const Place older = std::exchange(copy.given_over_to, Place{});
    // Still with the older task the start gave it to (not dragged since,
    // which gives it another id; a save, also as another file, keeps it),
    // in its open file, the copy's edit unstored; or, that file not open
    // now (a later run), last known there.
    if (copy.lost || copy.written_back)
        return;
    if (const CTask* task = TaskOf(copy); task != nullptr) {
        if (doc_.IsInRecycler(task) || doc_.GetFileNode(task) == node || task->id != older.task_id)
            return;
    } else if (copy.places.empty() || copy.places.back().task_id != older.task_id ||
               copy.places.back().file_id != older.file_id) {
        return;
    }
    CTask* task = TaskAt(node, place);
    if (task == nullptr || !MayTake(copy, task))
        return;
    TakeTask(copy, task, place);
}

void WorkingCopyRegister::TakeBackFromBin(Copy& copy, CTask* node, bool newerMayWait)
{
    const CTask* task = TaskOf(copy);
    Place here;
    if (copy.lost || task == nullptr || !doc_.IsInRecycler(task) || node == doc_.GetRecycler() ||
        !PlaceOf(node, here))
        return;
    // Another task file holds the task at a newer place (the task moved or
    // pasted there and saved, its move out of this file never saved here):
    // that file's task is the one the user works on, this file's an older
    // copy of it. The bin's task keeps the copy while that file may still
    // give it back (closed, its file on disk in place; or open with the
    // task there).
    const Place* waiting = WaitingPlace(copy);
    if (newerMayWait && waiting != nullptr && waiting->file_id != kRecyclerFileId && !InFile(*waiting, here) &&
        (WaitsForClosedFile(copy) ? !FileGoneFrom(waiting->path) : !OpenWithoutTaskAt(*waiting)))
        return;
    // The task went into the bin, and the file it left holds it on disk
    // (its deletion was never saved): the file's task is the one the user
    // works on, and the bin's leaves with the bin. A task that has a copy
    // of its own of the attachment (the user opened it there meanwhile)
    // keeps that one, and one without the attachment takes none; the bin's
    // keeps this. Should the file's task hold the copy's very bytes (a
    // saved write-back whose undo went into the bin with the cut, and never
    // reached the file), the copy holds no edit there.
    for (auto place = copy.places.rbegin(); place != copy.places.rend(); ++place) {
        if (!place->held || !InFile(*place, here))
            continue;
        if (CTask* held = TaskAt(node, *place)) {
            if (MayTake(copy, held))
                TakeTask(copy, held, *place);
            return;
        }
    }
}

bool WorkingCopyRegister::HasCopyOfItsOwn(const Copy& copy, const CTask* task) const
{
    return std::any_of(copies_.begin(), copies_.end(), [&](const auto& other) {
        return other.get() != &copy && TaskOf(*other) == task &&
               std::any_of(other->attachment.begin(), other->attachment.end(), [&](const GUID& id) {
                   return std::find(copy.attachment.begin(), copy.attachment.end(), id) != copy.attachment.end();
               });
    });
}

bool WorkingCopyRegister::MayTake(const Copy& copy, const CTask* task) const
{
    return AttachmentOf(copy, task) != nullptr && !HasCopyOfItsOwn(copy, task);
}

// Whether the file on disk holds the copy's task: its next open takes the
// copy back.
bool WorkingCopyRegister::WaitsFor(const Copy& copy, const CTask* node) const
{
    Place file;
    if (node == nullptr || !PlaceOf(node, file))
        return false;
    return std::any_of(copy.places.begin(), copy.places.end(),
                       [&file](const Place& p) { return p.held && InFile(p, file); });
}

WorkingCopyRegister::Copy::Stamp WorkingCopyRegister::StampOf(const Copy& copy) const
{
    Copy::Stamp stamp;
    struct stat st {};
    if (!folder_.empty() && vt::PathStatus(NativePath(PathOf(copy)), st, false) && S_ISREG(st.st_mode)) {
        stamp.size = static_cast<uint64_t>(st.st_size);
        stamp.changed_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        // (The status change time too: a tool that puts a file back may
        // restore its modification time, never that.)
        stamp.status_ns = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
        stamp.inode = static_cast<uint64_t>(st.st_ino);
    }
    if (const AttachmentInfo* held = HeldAttachment(copy)) {
        std::memcpy(stamp.held.data(), held->hash, stamp.held.size());
        stamp.held_size = held->size;
    }
    return stamp;
}

bool WorkingCopyRegister::WaitsForClosedFile(const Copy& copy) const
{
    const Place* waiting = WaitingPlace(copy);
    if (waiting == nullptr || waiting->file_id == kRecyclerFileId || !doc_.root)
        return false;
    return std::none_of(doc_.root->children.begin(), doc_.root->children.end(), [&](const TaskPtr& file) {
        Place here;
        return PlaceOf(file.get(), here) && InFile(*waiting, here);
    });
}

bool WorkingCopyRegister::WaitsForFileOnDisk(const Copy& copy) const
{
    const Place* waiting = WaitingPlace(copy);
    return waiting != nullptr && (WaitsForClosedFile(copy) || OpenWithoutTaskAt(*waiting));
}

bool WorkingCopyRegister::OpenWithoutTaskAt(const Place& place, const std::vector<CTask*>& pasted) const
{
    if (place.file_id == kRecyclerFileId || !doc_.root)
        return false;
    const CTask* bin = doc_.GetRecycler();
    return std::any_of(doc_.root->children.begin(), doc_.root->children.end(), [&](const TaskPtr& file) {
        Place here;
        if (file.get() == bin || !PlaceOf(file.get(), here) || !InFile(place, here))
            return false;
        CTask* held = TaskAt(file.get(), place);
        return held == nullptr || std::find(pasted.begin(), pasted.end(), held) != pasted.end();
    });
}

void WorkingCopyRegister::FileClosing(const CTask* node)
{
    Sync();
    const bool changesDeclined = std::erase(declined_files_, node) > 0;
    if (copies_.empty())
        return;
    if (changesDeclined)
        UnwriteDeclined(node);
    Persist();
    std::vector<const Copy*> going;
    std::vector<Copy*> staying;
    for (const auto& copy : copies_) {
        const CTask* task = TaskOf(*copy);
        const bool closing = task != nullptr && doc_.GetFileNode(task) == node;
        // The bin emptied while a file on disk holds the task: a write-back
        // no task file saved leaves with the bin's task, and the copy waits
        // with it as an edit for that file's next open (or its declined
        // close, should it be open with the task's removal unsaved).
        if (closing && node == doc_.GetRecycler() && copy->written_unsaved && WaitsForFileOnDisk(*copy))
            Unwrite(*copy);
        // What the close's question left (an edit that could not be
        // stored) waits for the file's next open, and so does a write-back
        // the file on disk holds before the server copy's merge; the rest
        // holds nothing, or its edit was declined at this close.
        const bool declined = std::find(declined_.begin(), declined_.end(), copy->folder) != declined_.end();
        const bool due = copy->written_back && copy->server_copy_due;
        if (closing && (declined || (!Differs(*copy) && !due)))
            going.push_back(copy.get());
        else if (closing)
            staying.push_back(copy.get());
    }
    LetGoOfTasksIn(node);
    // An edit whose task leaves with the file for the one its cut left in
    // the bin, or for none (a drag took it out of its file), while another
    // open file holds the task on disk (the user moved it into this file,
    // saved neither file, and opened the one it came from again): that
    // file's task is the one the user works on, as it would be had that
    // file opened now. Only the place the copy waits for counts (the
    // newest the files on disk hold): an older file holding the task is
    // not where the user left it.
    if (node != doc_.GetRecycler() && doc_.root)
        for (Copy* copy : staying) {
            const CTask* task = TaskOf(*copy);
            const Place* waiting = WaitingPlace(*copy);
            if (copy->lost || (task != nullptr && !doc_.IsInRecycler(task)) || waiting == nullptr ||
                waiting->file_id == kRecyclerFileId)
                continue;
            for (const TaskPtr& file : doc_.root->children) {
                Place here;
                if (file.get() == node || !PlaceOf(file.get(), here) || !InFile(*waiting, here))
                    continue;
                if (CTask* held = TaskAt(file.get(), *waiting); held != nullptr && MayTake(*copy, held))
                    TakeTask(*copy, held, *waiting);
                break;
            }
        }
    for (const Copy* copy : going) {
        DeleteCopyFolder(folder_, copy->folder);
        Remove(*copy);
    }
    Save();
}

void WorkingCopyRegister::LetGoOfTasksIn(const CTask* node)
{
    std::erase_if(copied_tasks_,
                  [&](const CopiedTask& copied) { return doc_.GetFileNode(copied.task.get()) == node; });
    std::erase_if(pasted_tasks_,
                  [&](const CopiedTask& pasted) { return doc_.GetFileNode(pasted.task.get()) == node; });
    for (const auto& copy : copies_) {
        const CTask* task = TaskOf(*copy);
        const bool closing = task != nullptr && doc_.GetFileNode(task) == node;
        // A copy whose newest task closes with a file that holds it on disk
        // waits for that file: an older task it followed (the one cut, now
        // in the bin) takes it no more.
        if (closing && WaitsFor(*copy, node))
            copy->tasks.clear();
        // A lost copy keeps the tasks it followed (none stands in an open
        // file, the record owns them): a paste of the task cut still finds
        // it, and takes its edit back.
        if (copy->lost)
            continue;
        if (node == doc_.GetRecycler()) {
            for (const TaskPtr& t : copy->tasks)
                if (!InOpenFile(t.get()))
                    copy->redo_tasks.push_back(t);
        } else {
            copy->redo_tasks.clear();
        }
        std::erase_if(copy->tasks,
                      [&](const TaskPtr& t) { return !InOpenFile(t.get()) || doc_.GetFileNode(t.get()) == node; });
    }
}

void WorkingCopyRegister::Persist()
{
    if (!loaded_ && folders::WorkingCopyFolder().empty())
        return;
    Sync();
    for (const auto& copy : copies_) {
        // Waiting since the bin's emptying let go of its task, while a redo
        // put a task it followed back into an open file: that task takes it.
        if (copy->tasks.empty() && !copy->redo_tasks.empty()) {
            for (auto t = copy->redo_tasks.rbegin(); t != copy->redo_tasks.rend(); ++t)
                if (InOpenFile(t->get()) && !doc_.IsInRecycler(t->get()) && MayTake(*copy, t->get())) {
                    copy->tasks.push_back(*t);
                    break;
                }
            if (!copy->tasks.empty())
                copy->redo_tasks.clear();
        }
        LearnIdsStoredAnew(*copy);
        // An undone write-back leaves the edit in the copy only; a saved
        // one another version replaced leaves nothing to store. One the
        // task holds again (the undo of a detach, a redo) is the copy's
        // write-back once more.
        if (copy->written_back && TaskOf(*copy) != nullptr && !HoldsWriteBack(*copy))
            WriteBackGone(*copy);
        else if (!copy->written_back && copy->unwritten &&
                 HoldsBytes(*copy, copy->unwritten_digest, copy->unwritten_size))
            WriteBackReturned(*copy);
        // A record that falls back on the bin's task its cut left (the
        // file it followed closed with its changes declined), which holds
        // another version: the copy holds no edit there should that task
        // hold its very bytes.
        else if (!copy->written_back && doc_.IsInRecycler(TaskOf(*copy)) && IsBehind(*copy)) {
            // (Read once while neither the copy nor that version changes.)
            const Copy::Stamp stamp = StampOf(*copy);
            if (stamp.changed_ns < 0 || !(stamp == copy->unmatched_in_bin)) {
                SettleHeldBytes(*copy);
                if (!copy->written_back && IsBehind(*copy))
                    copy->unmatched_in_bin = stamp;
            }
        }
        const CTask* task = TaskOf(*copy);
        // A save found the edit without a task, and its task stands in an
        // open file again (a redo or an undo brought it back, the task cut
        // was pasted once more): the edit is that task's, lost no more.
        if (task != nullptr)
            copy->lost = false;
        Place place;
        if (task == nullptr || !PlaceOf(task, place))
            continue;
        Reach(*copy, place);
    }
    Save();
}

void WorkingCopyRegister::ReleaseTasks()
{
    declined_files_.clear();
    copied_tasks_.clear();
    pasted_tasks_.clear();
    for (const auto& copy : copies_) {
        copy->tasks.clear();
        copy->redo_tasks.clear();
    }
}

std::vector<WorkingCopyRegister::Unreachable> WorkingCopyRegister::EditsBelow(const CTask* node)
{
    Sync();
    std::vector<Unreachable> edits;
    for (const auto& copy : copies_) {
        const CTask* task = TaskOf(*copy);
        if (task == nullptr || node == nullptr || (task != node && !task->IsDescendantOf(node)))
            continue;
        // A bin's task that a file on disk holds: the bin's emptying leaves
        // the copy waiting for that file (its next open, or its save
        // without the task, which names the edit).
        if (node == doc_.GetRecycler() && WaitsForFileOnDisk(*copy))
            continue;
        // A write-back no file on disk holds yet lives only in the task
        // that goes: against the bytes before it, the copy holds an edit.
        const bool unsavedWriteBack =
            copy->written_unsaved && !folder_.empty() &&
            FileDiffers(NativePath(PathOf(*copy)), copy->before_digest, copy->before_size);
        if (unsavedWriteBack || Differs(*copy)) {
            Place place;
            PlaceOf(task, place);
            edits.push_back(EditOf(*copy, place.path));
        }
    }
    return edits;
}

std::vector<WorkingCopyRegister::Unreachable> WorkingCopyRegister::EditsWaitingFor(const std::wstring& path)
{
    Sync();
    std::vector<Unreachable> edits;
    for (const auto& copy : copies_) {
        if (TaskOf(*copy) != nullptr || copy->lost)
            continue;
        const Place* waiting = WaitingPlace(*copy);
        if (waiting != nullptr && waiting->file_id != kRecyclerFileId && IsSameFilePath(waiting->path, path) &&
            Differs(*copy))
            edits.push_back(EditOf(*copy, waiting->path));
    }
    return edits;
}

std::vector<WorkingCopyRegister::Unreachable> WorkingCopyRegister::TakeUnreachable()
{
    Sync();
    std::vector<Unreachable> edits = std::exchange(unreachable_, {});
    // Each once, and only what is still there and still lost: a record a
    // task took back since (a redo, a paste of the task cut) is that
    // task's edit, never named.
    std::vector<Unreachable> unique;
    for (Unreachable& edit : edits) {
        const bool seen = std::any_of(unique.begin(), unique.end(), [&edit](const Unreachable& u) {
            return u.folder == edit.folder && u.name == edit.name;
        });
        const auto record = std::find_if(copies_.begin(), copies_.end(),
                                         [&edit](const std::unique_ptr<Copy>& c) { return c->folder == edit.folder; });
        const bool unbound = record != copies_.end() && TaskOf(**record) == nullptr;
        const bool held =
            record != copies_.end() && !NamedWhileWaiting(**record) && (!(*record)->lost || !unbound);
        if (!seen && !held && FileExists(folder_ + WidePath(edit.folder) + L"/" + edit.name))
            unique.push_back(std::move(edit));
    }
    return unique;
}

bool WorkingCopyRegister::KeepAs(const Unreachable& edit, const std::wstring& path, bool noReplace) const
{
    if (folder_.empty() || !MayHoldAnEdit(edit.folder) || !IsSafeAttachmentName(edit.name)) {
        errno = EINVAL;
        return false;
    }
    const int fd = vt::OpenFileForReadingBelow(NativePath(folder_), edit.folder + "/" + Utf8FromWide(edit.name),
                                               kAttachmentLimitBytes);
    if (fd < 0)
        return false;
    std::string bytes;
    const bool read = vt::ReadWholeDescriptor(fd, bytes, kAttachmentLimitBytes);
    const int error = errno;
    vt::CloseFile(fd);
    if (!read) {
        errno = error;
        return false;
    }
    vt::AtomicFileWriter writer;
    return writer.Open(NativePath(path), 0600) && writer.Write(bytes) && writer.Commit(noReplace);
}

void WorkingCopyRegister::Forget(const Unreachable& edit)
{
    Sync();
    const auto copy = std::find_if(copies_.begin(), copies_.end(),
                                   [&edit](const std::unique_ptr<Copy>& c) { return c->folder == edit.folder; });
    if (copy != copies_.end()) {
        Discard(**copy);
        return;
    }
    DeleteCopyFolder(folder_, edit.folder);
}

void WorkingCopyRegister::MarkLost(const Unreachable& edit)
{
    Sync();
    for (const auto& copy : copies_)
        if (copy->folder == edit.folder && !NamedWhileWaiting(*copy)) {
            copy->lost = true;
            copy->tasks.clear();
        }
    Save();
}

bool WorkingCopyRegister::ClearFolder(const std::wstring& folderIn, bool strays)
{
    const std::wstring folder = WithSlash(folderIn);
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
    // written, or was damaged) that holds a file, or a folder an earlier
    // version left at a crash, may hold an edit nobody can tell: it stays,
    // and the next start names it. One that holds nothing goes.
    std::vector<std::string> names;
    vt::ListFolder(NativePath(folder), names);
    const auto named = [&copies](const std::string& name) {
        return std::any_of(copies.begin(), copies.end(),
                           [&name](const std::unique_ptr<Copy>& copy) { return copy->folder == name; });
    };
    std::vector<std::string> empty;
    bool unknown = false;
    for (const std::string& name : names) {
        if (named(name) || std::find(unchanged.begin(), unchanged.end(), name) != unchanged.end())
            continue;
        if (IsCopyFolderName(name) && FilesIn(folder, name).empty())
            empty.push_back(name);
        else if (MayHoldAnEdit(name))
            unknown = true;
    }
    if (strays && copies.empty() && !unknown) {
        if (FileExists(folder))
            VornApp::DeleteTempFolder(folder, false);
        return true;
    }
    for (const std::string& name : unchanged)
        DeleteCopyFolder(folder, name);
    for (const std::string& name : empty)
        DeleteCopyFolder(folder, name);
    WriteIndex(folder, IndexText(copies), copies.empty());
    // What a writer of the index killed before left, of any age: the
    // program ends and writes it no more (a file another writer holds is
    // locked, and stays).
    vt::RemoveStaleTemporaryFiles(NativePath(folder), -1);
    if (strays)
        for (const std::string& name : names)
            if (name != kIndexName && !named(name) && !MayHoldAnEdit(name))
                DeleteEntry(folder, name);
    if (app::logfile* log = DocumentLog())
        log->write("working copies kept with edits: %d", static_cast<int>(copies.size()));
    return copies.empty() && !unknown;
}
