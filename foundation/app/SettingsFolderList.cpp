/*
 * Keeps a list as numbered INI sections in one file, reading it once and rewriting it whole. Load
 * fixes the folder and passes the sections to the owner; after that, Touched marks a change and
 * Persist or PersistLater writes it. The background path holds a single waiting job, shared under
 * a lock between the owner's thread and the worker. A failed background write is remembered there
 * until the owner's next call collects it, which marks the list as changed again.
 */
#include "foundation/app/SettingsFolderList.h"

#include "foundation/app/AppFolders.h"
#include "foundation/base/Thread.h"
#include "foundation/io/FileApi.h"
#include "foundation/io/PrivateFile.h"
#include "foundation/text/Unicode.h"

#include <cerrno>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The list of `count` entries at `path` of the settings folder `folder`,
// replaced whole, or removed when it holds none.
bool WriteList(const std::wstring& folder, const std::string& path, size_t count,
               const SettingsFolderList::Fill& fill)
{
    if (count == 0)
        return vt::RemoveFile(path) || errno == ENOENT;
    if (!EnsurePrivateFolder(folder))
        return false;
    app::inifile list;
    for (size_t i = 0; i < count; ++i)
        fill(list, SettingsFolderList::SectionName(i), i);
    std::string text;
    list.Serialize(text);
    return vt::WritePrivateFileReplacing(path, text);
}

} // namespace

// Writes the lists it is handed one after the other; a list handed while
// another waits takes its place. Its stop writes the one still waiting.
class SettingsFolderList::Writer : public Thread {
public:
    struct Job {
        std::wstring folder;
        std::string path;
        size_t count = 0;
        Fill fill;
    };

    // Stop must run here, while the members that Run uses still exist; in the base class
    // destructor they would already be gone.
    ~Writer() override { Stop(); }

    void Hand(Job job)
    {
        CriticalSectionLock hold(lock_);
        waiting_ = std::move(job);
        wake_.notify_all();
    }
    // Until no list waits and none is being written.
    void Wait()
    {
        std::unique_lock<CriticalSection> hold(lock_);
        // Both conditions are needed: a job being written has already left waiting_.
        done_.wait(hold, [this] { return !waiting_ && !writing_; });
    }
    // The errno of the last write when it failed (0 when it went through),
    // forgotten once asked for.
    int TakeFailure()
    {
        CriticalSectionLock hold(lock_);
        return std::exchange(failure_, 0);
    }

protected:
    void Run() override
    {
        std::unique_lock<CriticalSection> hold(lock_);
        for (;;) {
            // A stop request ends the loop only when no job waits, so a list handed over just
            // before the stop is still written.
            wake_.wait(hold, [this] { return waiting_.has_value() || !IsRunning(); });
            if (!waiting_)
                return;
            const Job job = std::move(*waiting_);
            waiting_.reset();
            // Set under the same lock that empties waiting_, so Wait never finds a moment in which
            // the job seems finished. The lock is then released so that Hand does not wait for the
            // disk.
            writing_ = true;
            hold.unlock();
            const bool written = WriteList(job.folder, job.path, job.count, job.fill);
            // errno is saved before further calls can change it. EIO stands in when it is 0, since
            // a failure of 0 would read as success.
            const int error = written ? 0 : (errno != 0 ? errno : EIO);
            hold.lock();
            writing_ = false;
            failure_ = error;
            done_.notify_all();
        }
    }
    void OnStopRequested() override
    {
        // Taking the lock keeps the wake-up from falling between the worker's check of its
        // condition and its going to sleep, where it would be lost.
        CriticalSectionLock hold(lock_);
        wake_.notify_all();
    }

private:
    std::condition_variable_any wake_;
    std::condition_variable_any done_;
    std::optional<Job> waiting_;
    bool writing_ = false;
    int failure_ = 0;
};

SettingsFolderList::SettingsFolderList(const wchar_t* fileName, uint64_t readLimit)
    : name_(fileName), limit_(readLimit)
{
}

// Defined here because the unique_ptr needs the complete Writer type to delete it.
SettingsFolderList::~SettingsFolderList() = default;

std::wstring SettingsFolderList::Path() const { return folder_.empty() ? std::wstring() : folder_ + name_; }

bool SettingsFolderList::Load(const std::function<void(const app::inifile&, const std::string&)>& entry)
{
    if (loaded_)
        return false;
    // Set before the read is tried, so a missing or unreadable file is not tried again and the
    // list can still be written later. Until then both persist calls do nothing.
    loaded_ = true;
    folder_ = folders::SettingsFolder();
    if (!folder_.empty() && folder_.back() != L'/')
        folder_ += L'/';
    std::string text;
    if (folder_.empty() || !vt::ReadWholeFile(NativePath(Path()), text, limit_))
        return false;
    app::inifile list;
    list.Parse(text);
    std::vector<std::string> sections;
    list.EnumSections(sections);
    for (const std::string& section : sections)
        entry(list, section);
    return true;
}

int SettingsFolderList::TakeWriteFailure()
{
    if (!writer_)
        return 0;
    const int failure = writer_->TakeFailure();
    if (failure != 0)
        changed_ = true;
    return failure;
}

bool SettingsFolderList::Persist(size_t count, const Fill& fill)
{
    // An older list still with the worker must land first, or it would overwrite the one written
    // here. Its failure is collected before changed_ is tested, because it may set that flag.
    if (writer_)
        writer_->Wait();
    TakeWriteFailure();
    if (!loaded_ || !changed_ || folder_.empty())
        return true;
    const bool written = WriteList(folder_, NativePath(Path()), count, fill);
    if (written)
        changed_ = false;
    return written;
}

bool SettingsFolderList::PersistLater(size_t count, Fill fill)
{
    const int failure = TakeWriteFailure();
    if (!loaded_ || !changed_ || folder_.empty())
        return true;
    if (!writer_) {
        auto writer = std::make_unique<Writer>();
        // The fill function has not been moved yet, so it can still be used for writing here.
        // writer_ stays empty, and the next call tries to start a worker again.
        if (!writer->Start())
            return Persist(count, fill);
        writer_ = std::move(writer);
    }
    writer_->Hand({folder_, NativePath(Path()), count, std::move(fill)});
    // Cleared at the handover, not after the write; a failure sets it again when it is collected.
    changed_ = false;
    // Set last because the calls above may change errno. The result tells of an earlier write, not
    // of the one just handed over.
    errno = failure;
    return failure == 0;
}

bool SettingsFolderList::Flush()
{
    if (!writer_)
        return true;
    writer_->Wait();
    const int failure = TakeWriteFailure();
    errno = failure;
    return failure == 0;
}

std::string SettingsFolderList::SectionName(size_t index)
{
    // Index 0 gives "000001". The leading zeros make the order of names the order of the list up
    // to 999999 entries.
    char section[24];
    std::snprintf(section, sizeof section, "%06zu", index + 1);
    return section;
}

std::string SettingsFolderList::IdText(const GUID& id) { return Utf8FromWide(GuidToWString(id)); }

bool SettingsFolderList::ReadId(std::string_view text, GUID& id)
{
    const std::wstring wide = WideFromUtf8(std::string(text));
    // Writing the parsed id out again and comparing accepts only the exact form of IdText. The
    // caller's id is overwritten even when the result is false.
    id = GuidFromText(wide);
    return GuidToWString(id) == wide;
}
