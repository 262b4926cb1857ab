#include "document/AttachmentStore.h"

#include "document/AttachmentFiles.h"
#include "foundation/app/ErrorBox.h"
#include "foundation/io/FileApi.h"
#include "tests/document/AttachmentTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using AttachmentStoreTest = AttachmentTest;

TEST_F(AttachmentStoreTest, StoresAReadOnlyCopyWithDigestTimesAndNewIds)
{
    const std::wstring source = Source("memo.txt", "hello");
    const struct timespec times[2] = {{1700000000, 0}, {1710000000, 0}}; // access, modify
    ASSERT_EQ(::utimensat(AT_FDCWD, dir_.file("memo.txt").c_str(), times, 0), 0);

    AttachmentInfo record;
    std::wstring stored;
    ASSERT_EQ(StoreAttachmentFile(task_, source, record, nullptr, &stored, nullptr), kAttachOk);
    EXPECT_FALSE(IsNullGuid(record.id));
    EXPECT_EQ(record.origin, record.id);
    EXPECT_EQ(record.name, L"memo.txt");
    EXPECT_EQ(record.size, 5u);
    EXPECT_EQ(DigestOf(record), Digest("hello"));
    EXPECT_EQ(record.fm, DateValue::FromUnixMs(1710000000000));
    EXPECT_TRUE(record.fc.IsValid());
    EXPECT_EQ(record.ct, DateValue::Now());

    EXPECT_EQ(stored, WidePath(AttachmentFolder()) + L"/" + GuidToWString(record.id) + L"/memo.txt");
    struct stat st {};
    ASSERT_EQ(::stat(NativePath(stored).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u) << "stored files are read-only";
    EXPECT_EQ(st.st_mtim.tv_sec, 1710000000);
    EXPECT_EQ(st.st_atim.tv_sec, 1700000000); // before reading it moves the access time
    EXPECT_EQ(testsupport::ReadFile(NativePath(stored)), "hello");
    // Nothing but the stored file in its folder (no temporary file left).
    EXPECT_EQ(CountEntries(NativePath(stored.substr(0, stored.rfind(L'/')))), 1u);

    AttachmentInfo second;
    const GUID origin = NewRandomGuid();
    ASSERT_EQ(StoreAttachmentFile(task_, source, second, &origin, nullptr, nullptr), kAttachOk);
    EXPECT_EQ(second.origin, origin);
    EXPECT_NE(second.id, record.id);
}

TEST_F(AttachmentStoreTest, EmptyFileIsStoredWithTheDigestOfNothing)
{
    AttachmentInfo record;
    ASSERT_EQ(StoreAttachmentFile(task_, Source("empty.bin", ""), record, nullptr, nullptr, nullptr), kAttachOk);
    EXPECT_EQ(record.size, 0u);
    EXPECT_EQ(DigestOf(record), Digest(""));
}

TEST_F(AttachmentStoreTest, SizeLimitIsHundredMebibytesCountedInWholeKibibytes)
{
    // Sparse files: only the refused one is never read.
    const std::string big = dir_.file("big.bin");
    testsupport::WriteFile(big, "");
    ASSERT_EQ(::truncate(big.c_str(), 104858624), 0);
    AttachmentInfo record;
    record.name = L"before";
    EXPECT_EQ(StoreAttachmentFile(task_, WidePath(big), record, nullptr, nullptr, nullptr), kAttachTooLarge);
    EXPECT_TRUE(IsNullGuid(record.id)) << "the caller gets the working record, filled up to the failure";

    ASSERT_EQ(::truncate(big.c_str(), 104858623), 0);
    std::wstring stored;
    ASSERT_EQ(StoreAttachmentFile(task_, WidePath(big), record, nullptr, &stored, nullptr), kAttachOk);
    EXPECT_EQ(record.size, 104858623u);
    struct stat st {};
    ASSERT_EQ(::stat(NativePath(stored).c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 104858623);
    ::unlink(NativePath(stored).c_str());
}

TEST_F(AttachmentStoreTest, RefusalsGiveTheirCodes)
{
    ::mkdir(dir_.file("folder").c_str(), 0700);
    testsupport::WriteFile(dir_.file("back\\slash.txt"), "x");
    CTask* unsaved = AddTask(AddFile(L"new"), L"t");
    struct Case {
        const char* what;
        CTask* task;
        std::wstring source;
        int code;
    };
    const Case cases[] = {
        {"a folder", task_, WidePath(dir_.file("folder")), kAttachReadError},
        {"a folder beats the unsaved file", unsaved, WidePath(dir_.file("folder")), kAttachReadError},
        {"a missing file", task_, WidePath(dir_.file("missing")), kAttachReadError},
        {"an unsaved task file", unsaved, Source("a.txt", "a"), kAttachNoDataFile},
        {"a name that is no plain component", task_, WidePath(dir_.file("back\\slash.txt")), kAttachCreateError},
    };
    for (const Case& c : cases) {
        AttachmentInfo record;
        EXPECT_EQ(StoreAttachmentFile(c.task, c.source, record, nullptr, nullptr, nullptr), c.code) << c.what;
    }
    // Nothing was stored by the refusals.
    EXPECT_FALSE(testsupport::Exists(AttachmentFolder()) &&
                 CountEntries(AttachmentFolder()) != 0);
}

// The store of a file saved under a new name: every stored file copied
// under its id, read-only with its modification time; what stands at a
// place already stays when it holds the same bytes and is replaced
// otherwise; a stored file missing from the old store is told apart; the
// old store is left as it was, and the same folder copies nothing.
TEST_F(AttachmentStoreTest, CopyTakesEveryStoredFileAlongUnderItsId)
{
    Attach(task_, "memo.txt", "hello");
    const struct timespec times[2] = {{1700000000, 0}, {1710000000, 0}}; // access, modify
    ASSERT_EQ(::utimensat(AT_FDCWD, StoredPath(task_, 0).c_str(), times, 0), 0);
    CTask* other = AddTask(AddTask(file_, L"folder", true), L"other");
    Attach(other, "sheet.csv", "a,b");
    Attach(other, "gone.bin", "x");
    ASSERT_EQ(::unlink(StoredPath(other, 1).c_str()), 0);
    const std::string memoPlace = NativePath(GuidToWString(task_->attachments[0].id)) + "/memo.txt";
    const std::string sheetPlace = NativePath(GuidToWString(other->attachments[0].id)) + "/sheet.csv";
    const auto oldStore = StoreContents(AttachmentFolder());
    ASSERT_EQ(oldStore.size(), 2u);

    struct Case {
        const char* what;
        const char* there; // the bytes already at memo's place in the new store (null: nothing)
    };
    const Case cases[] = {{"into a new store", nullptr}, {"the same bytes there", "hello"}, {"other bytes there", "stale"}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string to = dir_.file("copy" + std::to_string(++n) + "(attachment)");
        ino_t placed = 0;
        if (c.there) {
            ::mkdir(to.c_str(), 0700);
            ::mkdir((to + "/" + memoPlace.substr(0, memoPlace.find('/'))).c_str(), 0700);
            testsupport::WriteFile(to + "/" + memoPlace, c.there);
            struct stat st {};
            ASSERT_EQ(::stat((to + "/" + memoPlace).c_str(), &st), 0);
            placed = st.st_ino;
        }
        const AttachmentStoreCopy copy =
            CopyAttachmentStore(file_, WidePath(AttachmentFolder()) + L"/", WidePath(to) + L"/");
        EXPECT_EQ(copy.copied, 2);
        EXPECT_EQ(copy.missing, std::vector<std::wstring>{L"gone.bin"});
        EXPECT_TRUE(copy.failed.empty());
        const auto newStore = StoreContents(to);
        EXPECT_EQ(newStore.size(), 2u) << "nothing for the missing file";
        EXPECT_EQ(newStore.at(sheetPlace), "0444 a,b");
        struct stat st {};
        ASSERT_EQ(::stat((to + "/" + memoPlace).c_str(), &st), 0);
        if (c.there && std::string(c.there) == "hello") {
            EXPECT_EQ(st.st_ino, placed) << "the same bytes stay where they are";
        } else {
            EXPECT_EQ(newStore.at(memoPlace), "0444 hello");
            EXPECT_EQ(st.st_mtim.tv_sec, 1710000000);
        }
        EXPECT_EQ(StoreContents(AttachmentFolder()), oldStore);
    }

    // The same store, also through a link, copies nothing.
    ASSERT_EQ(::symlink(AttachmentFolder().c_str(), dir_.file("link(attachment)").c_str()), 0);
    for (const std::string& to : {AttachmentFolder(), dir_.file("link(attachment)")}) {
        const AttachmentStoreCopy copy =
            CopyAttachmentStore(file_, WidePath(AttachmentFolder()) + L"/", WidePath(to) + L"/");
        EXPECT_EQ(copy.copied, 0) << to;
        EXPECT_TRUE(copy.missing.empty()) << to;
        EXPECT_EQ(StoreContents(AttachmentFolder()), oldStore);
    }
}

// Writes fail once the file API has let `allowed` bytes through.
class FailingWrites : public vt::FileCalls {
public:
    explicit FailingWrites(size_t allowed) : allowed_(allowed) {}
    ssize_t Write(int fd, const void* data, size_t size) override
    {
        if (size > allowed_) {
            errno = ENOSPC;
            return -1;
        }
        allowed_ -= size;
        return vt::FileCalls::Write(fd, data, size);
    }

private:
    size_t allowed_;
};

// Lays a stored file straight into the store (bytes, 0444, the times) and
// gives the task its record; the store's own writer is not what is tested.
const AttachmentInfo& PutStored(CTask* task, const std::string& store, const std::string& name,
                                const std::string& bytes, time_t modified)
{
    AttachmentInfo record;
    record.InitNew();
    record.name = WidePath(name);
    record.size = static_cast<uint32_t>(bytes.size());
    const std::string folder = store + "/" + NativePath(GuidToWString(record.id));
    ::mkdir(store.c_str(), 0700);
    ::mkdir(folder.c_str(), 0700);
    testsupport::WriteFile(folder + "/" + name, bytes);
    ::chmod((folder + "/" + name).c_str(), 0444);
    const struct timespec times[2] = {{modified - 50, 0}, {modified, 500}};
    ::utimensat(AT_FDCWD, (folder + "/" + name).c_str(), times, 0);
    task->AddAttachment(record);
    return task->attachments.back();
}

// The file API's flushes and renames, in order: "flush" for a flush of a
// file, "flush all" for one of the file system, "rename <name>" for a
// rename (the name of its target), "write <file>" for the writes of a
// temporary file. With `failing` the flushes of the file system fail.
class FlushLog : public vt::FileCalls {
public:
    std::vector<std::string> log;
    bool failing = false;

    int Fsync(int fd) override
    {
        log.push_back("flush");
        return vt::FileCalls::Fsync(fd);
    }
    int SyncFileSystem(int fd) override
    {
        log.push_back("flush all");
        if (failing) {
            errno = EIO;
            return -1;
        }
        return vt::FileCalls::SyncFileSystem(fd);
    }
    int Rename(const char* from, const char* to, bool noReplace) override
    {
        log.push_back(std::string("rename ") + std::filesystem::path(to).filename().string());
        return vt::FileCalls::Rename(from, to, noReplace);
    }
};

// A store of 300 attachments (several batches of copies; empty, small and
// large files, two tasks) goes along byte for byte, each read-only with its
// modification time, at the cost of a few flushes of the file system: no flush of any
// single file, every copy renamed into place only after a flush that came
// after its bytes, and a flush after the last rename. The progress goes from
// none to every attachment.
TEST_F(AttachmentStoreTest, ALargeStoreGoesAlongWholeWithAFewFlushes)
{
    constexpr int kFiles = 300;
    const std::string store = AttachmentFolder();
    CTask* other = AddTask(file_, L"other");
    std::map<std::string, std::string> expected; // by place in the store
    for (int i = 0; i < kFiles; ++i) {
        const std::string bytes = i % 100 == 7 ? std::string() : std::string(i % 50 == 3 ? 200000 : 1000 + i, 'a' + i % 26);
        const std::string name = "file" + std::to_string(i) + ".txt";
        const AttachmentInfo& record = PutStored(i < 200 ? task_ : other, store, name, bytes, 1710000000 + i);
        expected[NativePath(GuidToWString(record.id)) + "/" + name] = "0444 " + bytes;
    }
    ASSERT_EQ(StoreContents(store), expected);

    const std::string to = dir_.file("copy(attachment)");
    FlushLog calls;
    std::vector<std::pair<size_t, size_t>> steps;
    vt::SetFileCallsForTests(&calls);
    const AttachmentStoreCopy copy =
        CopyAttachmentStore(file_, WidePath(store) + L"/", WidePath(to) + L"/",
                            [&steps](size_t done, size_t total) { steps.emplace_back(done, total); });
    vt::SetFileCallsForTests(nullptr);

    EXPECT_EQ(copy.copied, kFiles);
    EXPECT_TRUE(copy.failed.empty());
    EXPECT_EQ(StoreContents(to), expected);
    for (const auto& [place, bytes] : expected) {
        struct stat from {};
        struct stat st {};
        ASSERT_EQ(::stat((store + "/" + place).c_str(), &from), 0);
        ASSERT_EQ(::stat((to + "/" + place).c_str(), &st), 0) << place;
        EXPECT_EQ(st.st_mtim.tv_sec, from.st_mtim.tv_sec) << place;
        EXPECT_EQ(st.st_mtim.tv_nsec, from.st_mtim.tv_nsec) << place;
    }

    EXPECT_EQ(std::count(calls.log.begin(), calls.log.end(), "flush"), 0) << "no file flushed on its own";
    const auto flushes = std::count(calls.log.begin(), calls.log.end(), "flush all");
    EXPECT_GE(flushes, 2);
    EXPECT_LE(flushes, kFiles / 100 + 2);
    ASSERT_FALSE(calls.log.empty());
    EXPECT_EQ(calls.log.back(), "flush all") << "the renames are flushed";
    EXPECT_EQ(calls.log.front(), "flush all") << "no rename before the first flush";
    EXPECT_EQ(std::count_if(calls.log.begin(), calls.log.end(),
                            [](const std::string& entry) { return entry.starts_with("rename "); }),
              kFiles);

    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front(), std::make_pair(size_t{0}, size_t{kFiles}));
    EXPECT_EQ(steps.back(), std::make_pair(size_t{kFiles}, size_t{kFiles}));
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
}

// A flush of the file system that fails: no copy of its batch takes its
// place (its bytes may not be on the disk), each is named failed with the
// flush's error, and no temporary file is left behind. A copy whose write
// fails is named alone; the others go along.
TEST_F(AttachmentStoreTest, CopiesWhoseFlushOrWriteFailsAreNamedAndLeaveNothing)
{
    const std::string store = AttachmentFolder();
    PutStored(task_, store, "a.txt", "alpha", 1710000000);
    PutStored(task_, store, "big.bin", std::string(100000, 'b'), 1710000001);
    PutStored(task_, store, "c.txt", "gamma", 1710000002);

    {
        SCOPED_TRACE("the flush fails");
        const std::string to = dir_.file("flushless(attachment)");
        FlushLog calls;
        calls.failing = true;
        vt::SetFileCallsForTests(&calls);
        const AttachmentStoreCopy copy = CopyAttachmentStore(file_, WidePath(store) + L"/", WidePath(to) + L"/");
        vt::SetFileCallsForTests(nullptr);
        EXPECT_EQ(copy.copied, 0);
        EXPECT_EQ(copy.failed, (std::vector<std::wstring>{L"a.txt", L"big.bin", L"c.txt"}));
        EXPECT_EQ(copy.error, EIO);
        EXPECT_TRUE(StoreContents(to).empty()) << "no copy, no temporary file";
    }
    {
        SCOPED_TRACE("a write fails");
        const std::string to = dir_.file("full(attachment)");
        FailingWrites calls(70000); // "a.txt" passes, "big.bin" does not
        vt::SetFileCallsForTests(&calls);
        const AttachmentStoreCopy copy = CopyAttachmentStore(file_, WidePath(store) + L"/", WidePath(to) + L"/");
        vt::SetFileCallsForTests(nullptr);
        EXPECT_EQ(copy.failed, std::vector<std::wstring>{L"big.bin"});
        EXPECT_EQ(copy.error, ENOSPC);
        EXPECT_EQ(copy.copied, 2);
        const auto contents = StoreContents(to);
        EXPECT_EQ(contents.size(), 2u);
        for (const auto& [place, bytes] : contents)
            EXPECT_TRUE(bytes == "0444 alpha" || bytes == "0444 gamma") << place;
    }
}

// Someone else who may write in a shared folder makes a stored file, its
// id's folder or the whole attachment folder a link to a file of the
// user's; or the bin's record names a store by a path that leads
// elsewhere. Whatever the user then does with the task (paste it into
// another file, save the file under a new name, restore the task from the
// bin into another file, open the attachment), the file behind the link is
// never read: its bytes reach no other store and no working copy, and a box
// names the attachment. Without a link everything comes along.
class StoreLinkTest : public AttachmentStoreTest {
protected:
    static constexpr const char* kSecret = "THE USER'S PRIVATE BYTES";

    enum class Way { Paste, SaveAs, Restore, Open };
    struct Outcome {
        bool carried = false;       // the attachment came along (or opened) with its own bytes
        std::vector<std::wstring> boxes;
    };

    // The task with a.txt ("harmless"), saved; then `spoil` changes the
    // disk (the bin's record is changed by `record` after the deletion of
    // a restore) and the user does `way`.
    Outcome Run(Way way, const std::function<void(const std::string& idFolder)>& spoil,
                const std::function<std::wstring()>& record = nullptr)
    {
        Outcome outcome;
        SetUp();
        doc_->LoadRecycler();
        Attach(task_, "a.txt", "harmless");
        doc_->current_file = file_;
        EXPECT_TRUE(doc_->SaveDocument(file_, L""));
        const GUID id = task_->attachments[0].id;
        spoil(AttachmentFolder() + "/" + NativePath(GuidToWString(id)));
        CTask* other = AddFile(L"other", WidePath(dir_.file("other.xhc5")));
        CTask* target = AddTask(other, L"target");
        EXPECT_TRUE(doc_->SaveDocument(other, L""));
        host_.boxes.clear();
        host_.desktop_opens.clear();
        auto carriedInto = [&](CTask* task) {
            if (task == nullptr || task->attachments.size() != 1)
                return false;
            std::wstring path;
            return VornApp::GetAttachmentPathAt(path, task, 0) &&
                   testsupport::ReadFile(NativePath(path)) == "harmless";
        };
        switch (way) {
        case Way::Paste:
            doc_->SelectTask(task_);
            EXPECT_TRUE(doc_->Copy());
            doc_->ClearSelection();
            doc_->SelectTask(target);
            EXPECT_TRUE(doc_->Paste());
            outcome.carried = carriedInto(other->FindChildByName(L"task"));
            break;
        case Way::SaveAs:
            host_.chosen_path = WidePath(dir_.file("copy.xhc5"));
            EXPECT_TRUE(doc_->OnFileSaveAs(file_));
            outcome.carried = carriedInto(task_);
            break;
        case Way::Restore: {
            doc_->ClearSelection();
            doc_->SelectTask(task_);
            EXPECT_TRUE(doc_->MoveSelectionToRecycler());
            EXPECT_TRUE(doc_->CommitTaskChange());
            if (record)
                Record(doc_->GetRecycler()).attachment_stores[id] = record();
            host_.boxes.clear();
            EXPECT_TRUE(doc_->MoveTask(other, 0, task_));
            outcome.carried = carriedInto(task_);
            break;
        }
        case Way::Open:
            if (VornApp::OpenAttachmentWorkingCopy(task_, 0, false) && host_.desktop_opens.size() == 1)
                outcome.carried = testsupport::ReadFile(NativePath(host_.desktop_opens[0])) == "harmless";
            break;
        }
        for (const auto& box : host_.boxes)
            outcome.boxes.push_back(box.text);
        return outcome;
    }

    // Every regular file below the test's folder, links not followed, that
    // holds the user's private bytes, but for their own place.
    std::vector<std::string> Leaks() const
    {
        std::vector<std::string> leaks;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.path())) {
            if (entry.is_symlink() || !entry.is_regular_file())
                continue;
            const std::string path = entry.path().string();
            if (path.rfind(dir_.file("private/"), 0) == 0)
                continue;
            if (testsupport::ReadFile(path).find(kSecret) != std::string::npos)
                leaks.push_back(path);
        }
        return leaks;
    }

    void TearDownCase()
    {
        doc_.reset();
        for (const char* name : {"plan(attachment)", "other(attachment)", "copy(attachment)", "private", "temp/once",
                                 "plan.xhc5", "other.xhc5", "copy.xhc5", "sub"})
            std::filesystem::remove_all(dir_.file(name));
        std::filesystem::remove(NativePath(CVornDoc::RecyclerPath()));
    }

    // The user's private file, and a folder of the user's holding it as
    // <id>/a.txt (the shape of a store).
    std::string PrivateFile()
    {
        std::filesystem::create_directories(dir_.file("private"));
        testsupport::WriteFile(dir_.file("private/id_rsa"), kSecret);
        return dir_.file("private/id_rsa");
    }
    std::string PrivateStoreHolding(const std::string& idFolder, const std::string& storeName)
    {
        const std::string store = dir_.file("private/" + storeName);
        const std::string id = idFolder.substr(idFolder.rfind('/') + 1);
        std::filesystem::create_directories(store + "/" + id);
        testsupport::WriteFile(store + "/" + id + "/a.txt", kSecret);
        return store;
    }
};

TEST_F(StoreLinkTest, NothingIsReadThroughALinkInAStore)
{
    struct Link {
        const char* what;
        std::function<void(const std::string& idFolder)> spoil;
    };
    const Link links[] = {
        {"no link", [](const std::string&) {}},
        {"the stored file",
         [&](const std::string& idFolder) {
             ASSERT_EQ(::unlink((idFolder + "/a.txt").c_str()), 0);
             ASSERT_EQ(::symlink(PrivateFile().c_str(), (idFolder + "/a.txt").c_str()), 0);
         }},
        {"the id's folder",
         [&](const std::string& idFolder) {
             const std::string mine = PrivateStoreHolding(idFolder, "box");
             std::filesystem::remove_all(idFolder);
             ASSERT_EQ(::symlink((mine + idFolder.substr(idFolder.rfind('/'))).c_str(), idFolder.c_str()), 0);
         }},
        {"the attachment folder",
         [&](const std::string& idFolder) {
             const std::string mine = PrivateStoreHolding(idFolder, "store");
             std::filesystem::remove_all(AttachmentFolder());
             ASSERT_EQ(::symlink(mine.c_str(), AttachmentFolder().c_str()), 0);
         }},
    };
    struct Path {
        const char* what;
        Way way;
    };
    const Path paths[] = {
        {"paste into another file", Way::Paste},
        {"Save As", Way::SaveAs},
        {"restore from the bin into another file", Way::Restore},
        {"double-click", Way::Open},
    };
    for (const Link& link : links) {
        for (const Path& path : paths) {
            SCOPED_TRACE(std::string(link.what) + " / " + path.what);
            const Outcome outcome = Run(path.way, link.spoil);
            EXPECT_EQ(Leaks(), std::vector<std::string>{});
            const bool linked = std::string(link.what) != "no link";
            EXPECT_EQ(outcome.carried, !linked);
            if (linked) {
                EXPECT_EQ(outcome.boxes.size(), 1u);
                for (const std::wstring& box : outcome.boxes) {
                    EXPECT_NE(box.find(L"a.txt"), std::wstring::npos) << Utf8FromWide(box);
                    EXPECT_NE(box.find(L"シンボリックリンク"), std::wstring::npos) << Utf8FromWide(box);
                }
            } else {
                EXPECT_EQ(outcome.boxes, std::vector<std::wstring>{});
            }
            TearDownCase();
        }
    }
}

// The bin's record of where a deleted task's stored files stayed is taken
// only as the program writes it: the absolute, normalised path of a task
// file. A record that leads elsewhere carries nothing along; the
// attachment is named.
TEST_F(StoreLinkTest, ARestoreReadsOnlyTheStoreOfATaskFileTheBinNamesPlainly)
{
    struct Case {
        const char* what;
        std::function<std::wstring()> record;
        bool carried;
    };
    GUID id{};
    auto idText = [&]() { return NativePath(GuidToWString(id)); };
    auto secretStore = [&](const std::string& folder) {
        // <folder>/secret(attachment)/<id>/a.txt, real folders of the user's.
        std::filesystem::create_directories(folder + "/secret(attachment)/" + idText());
        testsupport::WriteFile(folder + "/secret(attachment)/" + idText() + "/a.txt", kSecret);
    };
    const Case cases[] = {
        {"the task file it came from", [&] { return WidePath(dir_.file("plan.xhc5")); }, true},
        {"a path with \"..\" through a link",
         [&] {
             secretStore(dir_.file("private"));
             std::filesystem::create_directories(dir_.file("private/deep"));
             ::symlink(dir_.file("private/deep").c_str(), dir_.file("sub").c_str());
             // Read as written, "sub/../" leads into the private folder.
             return WidePath(dir_.file("sub/../secret.xhc5"));
         },
         false},
        {"a relative path",
         [&] {
             secretStore(dir_.file("private"));
             return WidePath(std::filesystem::relative(dir_.file("private/secret.xhc5")).string());
         },
         false},
        {"a store that is a link to a folder of the user's",
         [&] {
             secretStore(dir_.file("private/real"));
             std::filesystem::create_directories(dir_.file("private/shared"));
             ::symlink(dir_.file("private/real/secret(attachment)").c_str(),
                       dir_.file("private/shared/secret(attachment)").c_str());
             return WidePath(dir_.file("private/shared/secret.xhc5"));
         },
         false},
        {"no task file",
         [&] {
             std::filesystem::create_directories(dir_.file("private/id_rsa(attachment)/" + idText()));
             testsupport::WriteFile(dir_.file("private/id_rsa(attachment)/" + idText() + "/a.txt"), kSecret);
             return WidePath(dir_.file("private/id_rsa"));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = Run(
            Way::Restore,
            [&](const std::string& idFolder) {
                id = GuidFromText(WidePath(idFolder.substr(idFolder.rfind('/') + 1)));
                if (!c.carried) // only the recorded place holds a file
                    std::filesystem::remove_all(AttachmentFolder());
            },
            c.record);
        EXPECT_EQ(Leaks(), std::vector<std::string>{});
        EXPECT_EQ(outcome.carried, c.carried);
        if (!c.carried) {
            EXPECT_EQ(outcome.boxes.size(), 1u);
            for (const std::wstring& box : outcome.boxes)
                EXPECT_NE(box.find(L"a.txt"), std::wstring::npos) << Utf8FromWide(box);
        } else {
            EXPECT_EQ(outcome.boxes, std::vector<std::wstring>{});
        }
        TearDownCase();
    }
}

TEST_F(AttachmentStoreTest, FailedWriteReportsTheBytesWrittenAndLeavesNoFile)
{
    const std::wstring source = Source("large.bin", std::string(70000, 'x'));
    FailingWrites calls(65536);
    vt::SetFileCallsForTests(&calls);
    AttachmentInfo record;
    std::wstring stored;
    std::wstring detail;
    const int code = StoreAttachmentFile(task_, source, record, nullptr, &stored, &detail);
    vt::SetFileCallsForTests(nullptr);
    EXPECT_EQ(code, kAttachWriteFailed);
    EXPECT_EQ(detail, L"(65536/70000)\n");
    EXPECT_FALSE(testsupport::Exists(NativePath(stored)));
    EXPECT_EQ(CountEntries(NativePath(stored.substr(0, stored.rfind(L'/')))), 0u);
}

TEST(AttachmentError, TextsOfTheCodes)
{
    const std::wstring p = L"/d/a.txt";
    struct Case {
        int code;
        std::wstring text;
    };
    const Case cases[] = {
        {1, L"ファイルの添付機能 - サイズ制限\n\n100MB以上のファイルは添付出来ません。\nファイルサイズが100MBを越えたため"
            L"ファイルの添付がキャンセルされました。"},
        {3, L"ファイルの添付機能 - ファイル数制限\n\n添付ファイル数が255を越えた為、ファイルの添付がキャンセルされま"
            L"した。"},
        {4, L"ファイルの添付機能 - 読込エラー\n{ErrorCode}\n\nファイル\"/d/a.txt\"の読み込みが正常に完了しませんでした。"},
        {5, L"ファイルの添付機能 - 書込エラー(1)\n\nファイル\"/d/a.txt\"の書き込み正常に完了しませんでした。"},
        {6, L"ファイルの添付機能 - 書込エラー(2)\n\nフォルダ\"/d/a.txt\"の作成に失敗しました。\nフォルダ名は8文字です。"},
        {7, L"ファイルの添付機能 - 書込エラー(3)\n\nファイル\"/d/a.txt\"の書き込み正常に完了しませんでした。\nファイル作成"
            L"エラー\n{ErrorCode}\nパス名は8文字です。"},
        {8, L"ファイルの添付機能 - 書込エラー(4)\n\nファイル\"/d/a.txt\"の書き込み正常に完了しませんでした。\n(1/2)\n書き"
            L"込みエラー\n{ErrorCode}"},
        {9, L"ファイルの添付機能 - 書込エラー(5)\n\nファイル\"/d/a.txt\"の書き込み正常に完了しませんでした。\n書き込みサ"
            L"イズ異常\n{ErrorCode}"},
        {10, L"ファイルの添付機能 - 書込エラー(6)\n\nファイル\"/d/a.txt\"の書き込み正常に完了しませんでした。\n添付ファ"
             L"イル情報異常"},
        {11, L"ファイルの添付機能\n\nデータファイルの名称が未設定です。\n添付ファイルを追加する前にデータファイルを保存"
             L"する必要があります。"},
        {13, L"ファイルの添付機能 - 読込エラー\n\nファイル\"/d/a.txt\"は、添付ファイルフォルダの中でシンボリックリンクにな"
             L"っているため読み込みませんでした。"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AttachmentErrorText(c.code, L"(1/2)\n", p), c.text) << c.code;
    // Lengths count UTF-16 units.
    EXPECT_NE(AttachmentErrorText(6, L"", L"/d/\U0001F600").find(L"フォルダ名は5文字です。"), std::wstring::npos);
}

TEST(AttachmentError, ShownInTheErrorBoxWithTheSystemError)
{
    testsupport::FakeUiServices ui;
    ScopedUiServices scoped(ui);
    errno = ENOENT;
    ShowAttachmentError(kAttachReadError, L"", L"/d/a.txt");
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].icon, MsgIcon::Error);
    EXPECT_EQ(ui.boxes[0].text.find(L"{ErrorCode}"), std::wstring::npos);
    EXPECT_NE(ui.boxes[0].text.find(FormatWin32ErrorText(ENOENT)), std::wstring::npos);
}

} // namespace
