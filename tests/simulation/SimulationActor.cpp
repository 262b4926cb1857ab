/*
 * Plays one user's copy of the program in a process of its own, steered by lines on stdin and
 * answering on stdout. RunActor turns name=value arguments into an ActorSetup and builds an
 * ActorProgram, whose Run reads a start time, opens the files and then applies the lines one by
 * one. A reply holds the boxes shown, remarks, notes from the file calls and a view of the open
 * files, and ends with a line ".". The file calls go through the shared g_calls, which notes paths
 * touched outside the folders given in the setup. Around a step, ApplyLine records the save
 * moments first and afterwards follows saves, attachment jobs and lost edits, unless the step
 * ended the program.
 */
#include "tests/simulation/SimulationActor.h"

#include "document/AttachmentFiles.h"
#include "document/ProgramState.h"
#include "foundation/app/AppFolders.h"
#include "foundation/io/FileApi.h"
#include "foundation/io/Paths.h"
#include "foundation/settings/SettingKeys.h"
#include "foundation/text/TextHelpers.h"
#include "tests/simulation/SimulationSteps.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace simulation {

// ---- the command line --------------------------------------------------------------------

std::vector<std::string> ActorSetup::Arguments() const
{
    // Parse goes by name, so the order here is free. Lists become one argument per entry.
    std::vector<std::string> args = {"actor=" + std::to_string(actor), "user=" + user, "shared=" + shared,
                                     "outside=" + outside, "port=" + std::to_string(ftp_port),
                                     "folder=" + ftp_folder, std::string("watch=") + (watch ? "1" : "0"),
                                     std::string("setup=") + (setup ? "1" : "0"), "random=" + std::to_string(random),
                                     std::string("keep=") + keep};
    for (const std::string& folder : own)
        args.push_back("own=" + folder);
    // Parse splits such an entry at the first "=" after "file=", so a key must not contain "=",
    // while a path may.
    for (const auto& [key, path] : files)
        args.push_back("file=" + key + "=" + path);
    for (const std::string& key : restore)
        args.push_back("restore=" + key);
    return args;
}

// Fills setup on top of what it already holds: a repeated single value replaces the earlier one,
// while own and restore grow. On false, the arguments before the bad one have already been
// applied.
bool ActorSetup::Parse(int argc, char** argv, int first, ActorSetup& setup)
{
    for (int i = first; i < argc; ++i) {
        const std::string arg = argv[i];
        const size_t eq = arg.find('=');
        if (eq == std::string::npos)
            return false;
        const std::string name = arg.substr(0, eq);
        const std::string value = arg.substr(eq + 1);
        if (name == "actor")
            setup.actor = std::atoi(value.c_str());
        else if (name == "user")
            setup.user = value;
        else if (name == "shared")
            setup.shared = value;
        else if (name == "outside")
            setup.outside = value;
        else if (name == "port")
            setup.ftp_port = std::atoi(value.c_str());
        else if (name == "folder")
            setup.ftp_folder = value;
        else if (name == "watch")
            setup.watch = value == "1";
        else if (name == "setup")
            setup.setup = value == "1";
        else if (name == "random")
            setup.random = std::strtoull(value.c_str(), nullptr, 10);
        else if (name == "keep" && value.size() == 1)
            setup.keep = value[0];
        else if (name == "own")
            setup.own.push_back(value);
        else if (name == "restore")
            setup.restore.push_back(value);
        else if (name == "file") {
            // Second split, for the key: "file=a=/x=1/b" has the value "a=/x=1/b", which gives the
            // key "a" and the path "/x=1/b".
            const size_t at = value.find('=');
            if (at == std::string::npos)
                return false;
            setup.files[value.substr(0, at)] = value.substr(at + 1);
        } else {
            // Reached by an unknown name, and also by a "keep" whose value is not exactly one
            // character long.
            return false;
        }
    }
    return true;
}

namespace {

// ---- the file calls --------------------------------------------------------------------------

// The real path an open descriptor leads to ("" when unknown).
std::string PathOfDescriptor(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    // readlink writes no terminating zero, so the string is built from the returned length. A
    // failure returns -1 and ends as "".
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

// True for paths strictly inside the folder; callers test equality themselves. The check for "/"
// keeps "/a/bc" from counting as below "/a/b". The folder must come without a trailing slash: with
// "/a/b/" the character tested for "/a/b/c" is "c", and the answer is false. An empty folder
// contains nothing.
bool Below(const std::string& path, const std::string& folder)
{
    return !folder.empty() && path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

// Counts the calls that write, ends the process at the armed one, and notes
// what the program reads or writes outside its folders and the stores.
class ActorFileCalls : public vt::FileCalls {
public:
    std::vector<std::string> allowed; // folders the program may write in
    std::string outside;              // the folder nobody may touch
    std::atomic<int> armed{0};        // 0: off; n: the nth writing call ends the process
    // Guards notes, which transfer threads can add to while Answer reads and clears them.
    std::mutex mutex;
    std::vector<std::string> notes;   // "(g) ..." lines for the reply

    int Open(const char* path, int flags, mode_t mode) override
    {
        // O_RDONLY has no bit of its own, so writing is recognised by the other flags. A read-only
        // open that creates or truncates counts as writing too.
        const bool writing = (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0;
        if (writing)
            Count();
        // The path is looked up from the descriptor after the open, so links in the given path are
        // already resolved and a failed open leaves no note.
        const int fd = vt::FileCalls::Open(path, flags, mode);
        if (fd >= 0)
            Look(PathOfDescriptor(fd), writing);
        return fd;
    }
    ssize_t Write(int fd, const void* data, size_t size) override
    {
        // Counted but not looked at: the path was checked when the descriptor was opened.
        Count();
        return vt::FileCalls::Write(fd, data, size);
    }
    int Rename(const char* from, const char* to, bool noReplace) override
    {
        Count();
        const int result = vt::FileCalls::Rename(from, to, noReplace);
        if (result == 0)
            LookPath(to);
        return result;
    }
    int OpenAt(int folder, const char* name, int flags, mode_t mode) override
    {
        const bool writing = (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0;
        if (writing)
            Count();
        const int fd = vt::FileCalls::OpenAt(folder, name, flags, mode);
        if (fd >= 0)
            Look(PathOfDescriptor(fd), writing);
        return fd;
    }
    int RenameAt(int fromFolder, const char* from, int toFolder, const char* to) override
    {
        Count();
        const int result = vt::FileCalls::RenameAt(fromFolder, from, toFolder, to);
        // The name is relative to the folder descriptor, so the full path is put together from the
        // folder's real path before it is checked.
        if (result == 0)
            LookPath(PathOfDescriptor(toFolder) + "/" + to);
        return result;
    }
    int RenameAtReplacing(int fromFolder, const char* from, int toFolder, const char* to) override
    {
        Count();
        const int result = vt::FileCalls::RenameAtReplacing(fromFolder, from, toFolder, to);
        if (result == 0)
            LookPath(PathOfDescriptor(toFolder) + "/" + to);
        return result;
    }
    int Unlink(const char* path) override
    {
        Count();
        const int result = vt::FileCalls::Unlink(path);
        // The file is gone by now, but LookPath resolves just its parent folder, which still
        // exists.
        if (result == 0)
            LookPath(path);
        return result;
    }
    int MakeFolder(const char* path, mode_t mode) override
    {
        Count();
        const int result = vt::FileCalls::MakeFolder(path, mode);
        if (result == 0)
            LookPath(path);
        return result;
    }
    int MakeFolderAt(int folder, const char* name, mode_t mode) override
    {
        Count();
        const int result = vt::FileCalls::MakeFolderAt(folder, name, mode);
        if (result == 0)
            LookPath(PathOfDescriptor(folder) + "/" + name);
        return result;
    }
    int Link(const char* from, const char* to) override
    {
        Count();
        const int result = vt::FileCalls::Link(from, to);
        if (result == 0)
            LookPath(to);
        return result;
    }

private:
    // The program's own thread: a kill comes at the same point of its
    // steps whatever the transfer threads do meanwhile.
    std::thread::id main_thread = std::this_thread::get_id();

    // Runs before the real call, so a kill leaves that call undone. With armed at 3, two calls
    // lower it to 2 and 1, and the third raises SIGKILL, which cannot be caught: no destructor
    // runs and no buffer is flushed.
    void Count()
    {
        if (std::this_thread::get_id() != main_thread)
            return;
        const int left = armed.load();
        if (left <= 0)
            return;
        if (left == 1)
            ::raise(SIGKILL);
        // Load and store need not be one atomic step, because just one thread gets past the check
        // at the top.
        armed.store(left - 1);
    }
    // A written path (its folder resolved, the name as given).
    void LookPath(const std::string& path)
    {
        // Only the parent goes through realpath, since the last part may have been removed or may
        // itself be a link. If /tmp/l leads to /data, "/tmp/l/x" becomes "/data/x". A path without
        // a folder part, directly below "/", or with a folder that cannot be resolved is taken as
        // given.
        std::string real = path;
        const size_t slash = path.rfind('/');
        if (slash != std::string::npos && slash > 0) {
            char buffer[4096];
            if (::realpath(path.substr(0, slash).c_str(), buffer))
                real = std::string(buffer) + path.substr(slash);
        }
        Look(real, true);
    }
    void Look(const std::string& real, bool writing)
    {
        if (real.empty())
            return;
        // In the outside folder reading is noted as well; elsewhere just writing matters.
        // Returning here keeps it to one note for a call.
        if (Below(real, outside) || real == outside) {
            Note(std::string("(g) ") + (writing ? "wrote " : "read ") + real);
            return;
        }
        if (!writing)
            return;
        for (const std::string& folder : allowed)
            if (Below(real, folder) || real == folder)
                return;
        Note("(g) wrote outside its folders: " + real);
    }
    void Note(const std::string& line)
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Caps one reply at 20 lines; further ones are dropped until Answer empties the list.
        if (notes.size() < 20)
            notes.push_back(line);
    }
};

ActorFileCalls g_calls;

// Look compares real paths, so the folders must be real too. realpath also removes a trailing
// slash, which Below could not cope with. A folder that does not exist yet stays as given, so it
// should be created before this call.
std::string RealFolder(const std::string& path)
{
    char buffer[4096];
    return ::realpath(path.c_str(), buffer) ? std::string(buffer) : path;
}

std::string ShortText(const std::wstring& text)
{
    std::string line = Utf8FromWide(text);
    // The limit counts UTF-8 bytes, not characters: Japanese text at three bytes a character is
    // cut after 80 of them.
    if (line.size() > 240)
        line = line.substr(0, 240) + "...";
    return OneLine(line);
}

} // namespace

// ---- the message boxes -------------------------------------------------------------------------

MsgAnswer ActorUi::MessageBox(const std::wstring& caption, const std::wstring& text, MsgIcon icon, MsgButtons buttons,
                              MsgDefault focus)
{
    FakeDocumentHost::MessageBox(caption, text, icon, buttons, focus);
    shown.push_back("box " + ShortText(text));
    if (buttons == MsgButtons::Ok)
        return MsgAnswer::Ok;
    // With nobody there the answer is the one that agrees to nothing: No where there is no Cancel
    // button, otherwise Cancel.
    if (nobody)
        return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Cancel;
    // The question is recognised by its Japanese wording. If the program's text changes, the
    // pieces here must change with it, or the box falls into "other" and is answered by that
    // kind's default.
    std::string kind = "other";
    if (text.find(L"変更したファイルを残しますか") != std::wstring::npos)
        kind = "lost";
    else if (text.find(L"変更がまだ添付ファイルに保存されていません") != std::wstring::npos)
        kind = "copies";
    else if (text.find(L"への変更を保存しますか") != std::wstring::npos)
        kind = "save";
    const auto word = words.find(kind);
    // Without a word for the kind, an unrecognised question gets yes, while the three known ones
    // get 'c', which the switch below turns into Cancel, or into No for a Yes/No box.
    char answer = word == words.end() ? (kind == "other" ? 'y' : 'c') : word->second;
    // Several save questions in one step use up the letters in turn, and the last letter stays for
    // the rest: "yn" answers yes to the first and no to those after it.
    if (kind == "save" && !save_words.empty()) {
        answer = save_words.front();
        if (save_words.size() > 1)
            save_words.erase(0, 1);
    }
    // The model settles the edits named lost by the answer.
    if (kind == "lost")
        shown.push_back(std::string("named ") + answer);
    switch (answer) {
    case 'y': return MsgAnswer::Yes;
    case 'n': return MsgAnswer::No;
    default: return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Cancel;
    }
}

// ---- the program --------------------------------------------------------------------------------

ActorProgram::ActorProgram(const ActorSetup& setup)
    : setup_(setup), zone_("JST-9"), clock_(0), scoped_clock_(clock_), scoped_ui_(ui_), scoped_host_(ui_)
{
    // The program's own sleeps return at once, so its waiting costs a run no real time.
    VornApp::SetSleepForTests([](uint32_t) {});
    // The folders of an installed program, from the XDG folders the driver
    // gave the process.
    const std::wstring settings = folders::DefaultSettingsFolder();
    EnsurePrivateFolder(settings);
    folders::SetSettingsFolder(settings);
    const std::wstring temp = folders::DefaultTempFolder();
    folders::SetTempFolder(temp);
    folders::SetOneTimeFolder(temp + L"OneTime/");
    // Kept edits of working copies in the user's state folder, which a
    // logout or a reboot leaves alone.
    const std::wstring working = folders::DefaultWorkingCopyFolder();
    // Without a state folder, working copies share the OneTime folder. EndProgram compares the two
    // paths so that it does not treat this folder as a separate one.
    folders::SetWorkingCopyFolder(working.empty() ? temp + L"OneTime/" : working);
    // Writes through g_calls anywhere but in these folders and the shared one are noted, so the
    // settings and temp folders have to lie below one of them.
    for (const std::string& folder : setup_.own)
        g_calls.allowed.push_back(RealFolder(folder));
    g_calls.allowed.push_back(RealFolder(setup_.shared));
    g_calls.outside = RealFolder(setup_.outside);
    // Installed after allowed and outside are filled, because Look reads both without a lock, and
    // before the worker threads start.
    vt::SetFileCallsForTests(&g_calls);

    ui_.main_window = true;
    ui_.connected = true;
    ui_.keep_folder = WideFromUtf8(setup_.own.empty() ? std::string() : setup_.own.front() + "/kept/");
    if (!ui_.keep_folder.empty())
        EnsurePrivateFolder(ui_.keep_folder);
    users_ = MakeUsers({WideFromUtf8(setup_.user).c_str()});
    ui_.users = &users_;
    app_.GetProfile().Set(keys::SystemInternetAccess, true);
    app_.GetProfile().Set(keys::FileAutoUpdateAttachmentFile, setup_.watch);
    StartWorkers();
}

// The order follows who uses whom: the workers stop first, the document lets go of the transfer,
// the transfer goes before the document it refers to, and the file calls are put back last so that
// the document's own clean-up still passes through g_calls.
ActorProgram::~ActorProgram()
{
    StopWorkers();
    if (doc_)
        doc_->save_transfer = nullptr;
    transfer_.reset();
    doc_.reset();
    vt::SetFileCallsForTests(nullptr);
    VornApp::SetSleepForTests(nullptr);
}

void ActorProgram::StartWorkers()
{
    TransferSettings settings;
    settings.stall_seconds = 10;
    save_worker_.SetSettings(settings);
    attachment_worker_.SetSettings(settings);
    save_worker_.Start();
    attachment_worker_.Start();
}

// Runs twice in a normal end, from EndProgram and from the destructor, so it must bear being
// repeated. The attachment thread uses attachment_worker_ and therefore stops before it. Clearing
// the transfer's worker keeps it from reaching a stopped one.
void ActorProgram::StopWorkers()
{
    if (attachment_thread_) {
        attachment_thread_->Stop();
        attachment_thread_.reset();
    }
    attachment_worker_.Stop();
    save_worker_.Stop();
    if (transfer_)
        transfer_->SetWorker(nullptr);
}

void ActorProgram::Start()
{
    // The queue and the transfer are attached before OnNewDocument and OpenStartup, so that they
    // are in place when files are opened.
    doc_ = std::make_unique<CVornDoc>();
    doc_->job_queue = &queue_;
    transfer_ = std::make_unique<ServerCopyTransfer>(*doc_, &save_worker_);
    doc_->save_transfer = transfer_.get();
    doc_->reservation_enabled = true;
    doc_->OnNewDocument();
    // The restore list of the last run: the files it had open.
    CProfile& profile = app_.GetProfile();
    profile.Set(keys::RestoreEnable, true);
    int count = 0;
    for (const std::string& key : setup_.restore) {
        // An unknown key is skipped without using up a number, so the entries stay without gaps:
        // for a, an unknown key and b, "00" is a, "01" is b and the count is 2.
        const std::string path = PathOfKey(key);
        if (path.empty())
            continue;
        wchar_t name[16];
        std::swprintf(name, 16, L"%02d", count++);
        profile.SetString(L"Restore", name, WideFromUtf8(path));
    }
    profile.Set(keys::RestoreCount, count);
    doc_->OpenStartup();
    // The first idle pass: the uploads an earlier end or kill left pending
    // are queued again once their files are open.
    doc_->FollowAttachmentJobs();
    RunAttachmentJobs();
    NameLostEdits();
}

void ActorProgram::NameLostEdits()
{
    // Set again on each call, since ApplyLine empties the words before a step.
    ui_.words["lost"] = setup_.keep;
    doc_->TellUnreachableWorkingCopies();
}

// Gives null for an unknown key, for a file that is not open and for the bin, so callers have one
// case to check.
CTask* ActorProgram::File(const std::string& key)
{
    const std::string path = PathOfKey(key);
    if (path.empty())
        return nullptr;
    CTask* node = doc_->FindFileByPath(WideFromUtf8(path));
    return node && node->type != L"recycler" ? node : nullptr;
}

// The inverse of PathOfKey, for replies. Files outside the setup still get a usable name: "new"
// without a path, otherwise "?" and the path. The comparison is by exact text, so the setup must
// spell paths as the document records them.
std::string ActorProgram::KeyOf(const CTask* node) const
{
    if (!node)
        return "?";
    if (node->type == L"recycler")
        return "bin";
    const std::string path = Utf8FromWide(doc_->GetFileInfo(node).path);
    for (const auto& [key, known] : setup_.files)
        if (known == path)
            return key;
    return path.empty() ? "new" : "?" + path;
}

std::string ActorProgram::PathOfKey(const std::string& key) const
{
    const auto it = setup_.files.find(key);
    return it == setup_.files.end() ? std::string() : it->second;
}

namespace {

// Adds the matches at any depth below node, not node itself, to found, which the caller must set
// to 0. The result is the last match in tree order; the walk goes on after a hit because callers
// need the number.
CTask* FindLabelBelow(CTask* node, const std::string& label, int& found)
{
    CTask* hit = nullptr;
    for (const TaskPtr& child : node->children) {
        if (LabelOf(child->name) == label) {
            ++found;
            hit = child.get();
        }
        if (CTask* below = FindLabelBelow(child.get(), label, found))
            hit = below;
    }
    return hit;
}

} // namespace

CTask* ActorProgram::Find(const std::string& key, const std::string& label)
{
    CTask* file = File(key);
    if (!file)
        return nullptr;
    int found = 0;
    CTask* task = FindLabelBelow(file, label, found);
    // A label that occurs twice is ambiguous, and null is better than changing the wrong task.
    return found == 1 ? task : nullptr;
}

int ActorProgram::CountLabel(const CTask* node, const std::string& label, const CTask* besides)
{
    int n = 0;
    for (const TaskPtr& child : node->children) {
        // Skips besides together with everything below it, not just the one task.
        if (child.get() == besides)
            continue;
        if (LabelOf(child->name) == label)
            ++n;
        n += CountLabel(child.get(), label, besides);
    }
    return n;
}

CTask* ActorProgram::FindInBin(const std::string& label)
{
    CTask* bin = doc_->GetRecycler();
    if (!bin)
        return nullptr;
    int found = 0;
    CTask* task = FindLabelBelow(bin, label, found);
    // Unlike Find, this accepts duplicates and takes the last one in tree order.
    return found >= 1 ? task : nullptr;
}

bool ActorProgram::PadFileOpen() const
{
    // A set pad_file_ does not prove that the file is open, so it must also be found among the
    // root's children.
    return pad_file_ && std::any_of(doc_->root->children.begin(), doc_->root->children.end(),
                                    [this](const TaskPtr& file) { return file == pad_file_; });
}

std::string ActorProgram::HomePath(const std::string& name) const
{
    return setup_.own.empty() ? name : setup_.own.front() + "/" + name;
}

// Returns the digest of the bytes once they are written in full, or "" when the file cannot be
// opened or the write falls short. Without O_CREAT a missing copy is not created. The plain system
// calls bypass g_calls, so the edit is neither counted nor noted.
std::string ActorProgram::WriteCopy(const std::wstring& path, const std::string& bytes)
{
    // The user's editor writes the file in place (not through the program).
    const int fd = ::open(NativePath(path).c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return "";
    const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ::close(fd);
    return written ? DigestOfBytes(bytes) : "";
}

// Reports a file as saved when its moment differs from the one ApplyLine recorded and no change is
// left unsaved. With a moment going from 100 to 200 and 5 changes, 5 saved ones report it and 4 do
// not.
void ActorProgram::NoteSaves()
{
    for (const auto& [node, moment] : moments_) {
        // The step may have closed the file, so the node has to be checked before its record is
        // read.
        if (!doc_->CheckFileInfo(node))
            continue;
        const OpenFileInfo& record = doc_->GetFileInfo(node);
        if (record.mt.Value() == moment || record.changes != record.saved_changes)
            continue;
        const std::string key = KeyOf(node);
        // Closing code calls this before a file goes and ApplyLine calls it again after the step;
        // the set keeps the second call from repeating a key.
        if (saves_said_.insert(key).second)
            Say("saved " + key);
    }
}

void ActorProgram::Select(CTask* task)
{
    doc_->ClearSelection();
    if (task)
        doc_->SelectTask(task);
}

void ActorProgram::RunAttachmentJobs()
{
    // The idle passes after a save: the listing of the copy's folder that
    // followed its upload ends and names the attachments the server lacks.
    const auto listed = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Both waits here go by the steady clock, not the simulated one, which stands still during a
    // step. The 30 seconds keep a silent server from hanging the run.
    while (transfer_ && transfer_->StepListings() && std::chrono::steady_clock::now() < listed)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const auto waiting = [this]() {
        size_t n = 0;
        // The attachment thread works on the same queue, so the entries are read under its lock.
        queue_.Lock();
        for (const CJobInfo& job : queue_.Entries())
            if (job.category == kJobCategoryAttachment && (job.state == kJobQueued || job.state == kJobRunning))
                ++n;
        queue_.Unlock();
        return n;
    };
    if (waiting() == 0)
        return;
    // The thread takes the oldest job at once when it starts.
    attachment_thread_ = std::make_unique<CAttachmentFileThread>(&queue_, &attachment_worker_, &servers_);
    attachment_thread_->Start();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (waiting() > 0 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    attachment_thread_->Stop();
    attachment_thread_.reset();
    if (waiting() > 0)
        Say("note attachment jobs did not end");
    queue_.Lock();
    // Reports jobs that failed or did not finish. Such a job appears again after later runs for as
    // long as it stays in the queue.
    for (const CJobInfo& job : queue_.Entries())
        if (job.category == kJobCategoryAttachment && job.state != kJobCompleted)
            said_.push_back("job " + std::string(job.direction == kJobUpload ? "up " : "down ") +
                            Utf8FromWide(job.name) + " " + std::to_string(job.state));
    queue_.Unlock();
}

void ActorProgram::EndProgram()
{
    // ShellApp::ExitInstance after the window closed.
    StopWorkers();
    // The workers have to be stopped by now, and the working copies are persisted before the
    // folders below are cleared.
    doc_->held_server_copies.Flush();
    doc_->working_copies.Persist();
    // Uploads the end cut off stay listed for the next start.
    doc_->NoteEndedUploads();
    const std::wstring oneTime = folders::OneTimeFolder();
    const std::wstring working = folders::WorkingCopyFolder();
    if (!working.empty() && working != oneTime && vt::IsFolder(NativePath(working)))
        WorkingCopyRegister::ClearFolder(working, false);
    if (!oneTime.empty() && vt::IsFolder(NativePath(oneTime)))
        WorkingCopyRegister::ClearFolder(oneTime, true);
    // Ends the loop in Run after one more reply and makes ApplyLine skip its follow-up work, which
    // would start an attachment thread on a stopped worker. The document stays alive for that last
    // view.
    ending_ = true;
    Say("ended");
}

bool ActorProgram::CloseFile(CTask* node)
{
    // MainFrame::OnFileClose: the working copies' question first, then the
    // file's own; a close that stops keeps the edits declined at it.
    const auto stop = [this]() {
        doc_->KeepDeclinedWorkingCopies();
        return false;
    };
    if (!doc_->AskChangedWorkingCopies(node))
        return stop();
    switch (doc_->AskSaveModified(node, {})) {
    case CVornDoc::ModifiedAnswer::kRefused:
    // A save that has merely started stops the close as well: the file must stay open until it is
    // done.
    case CVornDoc::ModifiedAnswer::kSaveStarted: return stop();
    case CVornDoc::ModifiedAnswer::kAnswered: break;
    }
    // The questions can take the file out of the document, so the node is checked again before
    // use.
    if (!doc_->CheckFileInfo(node))
        return stop();
    // Must come before RemoveFileNode, since a removed file has no record left to compare.
    NoteSaves();
    doc_->Init();
    doc_->RemoveFileNode(node);
    doc_->SetModifiedFlag(false);
    doc_->ClearSelection();
    doc_->ResetTaskCache();
    return true;
}

bool ActorProgram::CloseWindow()
{
    // MainFrame::AskCloseQuestions with the user there; a close given up
    // keeps the edits declined at it (MainFrame::closeEvent).
    if (!doc_->AskChangedWorkingCopies(nullptr)) {
        doc_->KeepDeclinedWorkingCopies();
        return false;
    }
    for (CTask* node : doc_->BeginCloseQuestions()) {
        if (!doc_->CheckFileInfo(node))
            continue;
        // One refusal or started save gives up the whole close, but saves made for earlier files
        // in the loop remain.
        if (doc_->AskSaveModified(node, {}) != CVornDoc::ModifiedAnswer::kAnswered) {
            doc_->KeepDeclinedWorkingCopies();
            return false;
        }
    }
    // ApplyLine no longer looks for saves once the program has ended, so they are reported here.
    NoteSaves();
    doc_->PreCloseFrame();
    EndProgram();
    return true;
}

void ActorProgram::EndSession()
{
    // MainFrame::CloseUnattended: nobody answers; every changed file is
    // written locally first, then the synchronised ones take their server
    // copies, then the window closes without questions. A close asked
    // about before and not gone ahead declined nothing.
    ui_.nobody = true;
    doc_->unattended = true;
    doc_->KeepDeclinedWorkingCopies();
    std::vector<CTask*> uploads;
    for (CTask* node : doc_->BeginCloseQuestions()) {
        if (!doc_->CheckFileInfo(node))
            continue;
        const OpenFileInfo& record = doc_->GetFileInfo(node);
        if (record.changes == record.saved_changes)
            continue;
        SaveSwitches switches;
        // Decided while the file still counts as changed, before the local save below.
        doc_->DecideSaveSwitches(record, node, switches);
        // Holds for this one save and is taken back at once, so that the later passes can reach
        // the server.
        doc_->local_save_only = true;
        const CVornDoc::ModifiedAnswer answer = doc_->AskSaveModified(node, {});
        doc_->local_save_only = false;
        if (!doc_->CheckFileInfo(node))
            continue;
        // A refused file is kept aside and not queued for upload, even if it is synchronised.
        if (answer == CVornDoc::ModifiedAnswer::kRefused)
            doc_->KeepUnsavedFile(node);
        else if (switches.sync)
            uploads.push_back(node);
    }
    for (CTask* node : uploads)
        if (doc_->CheckFileInfo(node))
            doc_->SaveDocument(node, L"");
    // A last pass for files that still have unsaved changes, such as those refused above or left
    // changed by their upload.
    for (CTask* node : doc_->BeginCloseQuestions()) {
        if (!doc_->CheckFileInfo(node))
            continue;
        const OpenFileInfo& record = doc_->GetFileInfo(node);
        if (record.changes == record.saved_changes)
            continue;
        if (doc_->AskSaveModified(node, {}) == CVornDoc::ModifiedAnswer::kRefused)
            doc_->KeepUnsavedFile(node);
    }
    NoteSaves();
    doc_->PreCloseFrame();
    EndProgram();
}

// ---- the protocol ------------------------------------------------------------------------------

void ActorProgram::WriteView(std::ostream& out)
{
    for (const TaskPtr& child : doc_->root->children) {
        CTask* node = child.get();
        FileView view = ViewOfTree(node, doc_.get());
        const bool bin = node->type == L"recycler";
        view.key = KeyOf(node);
        // The bin is not a file and has no path or save state to report, so its record is not
        // asked for.
        if (!bin) {
            const OpenFileInfo& record = doc_->GetFileInfo(node);
            view.path = Utf8FromWide(record.path);
            view.modified = record.changes != record.saved_changes;
            view.synced = record.inet;
            view.saved_moment = std::to_string(record.mt.Value());
        }
        WriteFileView(out, bin ? 'R' : 'F', view);
    }
    out << "U\t" << doc_->undo_list.size() << '\t' << doc_->redo_list.size() << '\n';
}

void ActorProgram::Answer()
{
    std::ostringstream out;
    for (const std::string& line : ui_.shown)
        out << line << '\n';
    for (const std::string& line : said_)
        out << line << '\n';
    {
        std::lock_guard<std::mutex> lock(g_calls.mutex);
        for (const std::string& line : g_calls.notes)
            out << line << '\n';
        // Cleared under the same lock as the reading, so a note added by another thread lands in
        // this reply or the next and is not lost.
        g_calls.notes.clear();
    }
    if (doc_)
        WriteView(out);
    out << ".\n";
    const std::string text = out.str();
    // Written in one piece and flushed, because stdout to a pipe is buffered and the reader waits
    // for the "." line before it goes on.
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    ui_.shown.clear();
    ui_.boxes.clear();
    said_.clear();
}

void ActorProgram::ApplyLine(const std::string& line)
{
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) {
        Say("error no time");
        return;
    }
    // A line is the time in milliseconds, a tab and the text. Clock and tick get the same value,
    // so they move together; the time is taken over even if the step turns out to be unknown.
    const int64_t now = std::strtoll(line.substr(0, tab).c_str(), nullptr, 10);
    clock_.Set(now);
    clock_.SetTick(static_cast<uint64_t>(now));
    const std::string text = line.substr(tab + 1);
    if (text.rfind("!arm ", 0) == 0) {
        g_calls.armed.store(std::atoi(text.c_str() + 5));
        return;
    }
    // Nothing to do but set the time: Run sends the view after each line anyway.
    if (text == "!view")
        return;
    Step step;
    const StepKind* kind = Step::Parse(text, step) ? FindStepKind(step.kind) : nullptr;
    if (!kind || !kind->apply) {
        Say("error unknown step " + text);
        return;
    }
    // Answers and save records belong to one step; left over, they would answer the next step's
    // boxes or hide its saves.
    ui_.words.clear();
    ui_.save_words.clear();
    moments_.clear();
    saves_said_.clear();
    // Recorded before the step runs, because NoteSaves can tell a save just by the difference. The
    // bin has no moment.
    for (const TaskPtr& child : doc_->root->children)
        if (child->type != L"recycler" && doc_->CheckFileInfo(child.get()))
            moments_[child.get()] = doc_->GetFileInfo(child.get()).mt.Value();
    kind->apply(*this, step);
    if (!ending_) {
        NoteSaves();
        RunAttachmentJobs();
        NameLostEdits();
    }
}

// Returns 2 when the input ends before the start time, and 0 both after a step that ended the
// program and when the input simply stops. The start gets a reply of its own before the first step
// is read.
int ActorProgram::Run()
{
    std::string line;
    // The first line gives the time of the start.
    if (!std::getline(std::cin, line))
        return 2;
    clock_.Set(std::strtoll(line.c_str(), nullptr, 10));
    clock_.SetTick(static_cast<uint64_t>(clock_.NowUnixMs()));
    Start();
    Answer();
    while (!ending_ && std::getline(std::cin, line)) {
        ApplyLine(line);
        g_calls.armed.store(0);
        Answer();
    }
    return 0;
}

int RunActor(int argc, char** argv, int first)
{
    ActorSetup setup;
    if (!ActorSetup::Parse(argc, argv, first, setup)) {
        std::fprintf(stderr, "actor: bad arguments\n");
        return 2;
    }
    // The answers go to stdout only: nothing else may write there.
    int code = 0;
    {
        // The inner block destroys the program, and with it stops the worker threads, before
        // _exit. As _exit flushes no stdio buffers, stdout is flushed separately after the block.
        ActorProgram program(setup);
        code = program.Run();
    }
    std::fflush(stdout);
    // No destructors of process-wide objects: the program is gone.
    ::_exit(code);
}

} // namespace simulation
