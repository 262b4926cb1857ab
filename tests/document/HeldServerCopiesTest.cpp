// The server copies kept for the next start: each synchronised file's copy
// (digest and order of children) is read back by the next program for that
// file and its id alone, not for a file saved before it (a backup put
// back), the list is its owner's alone and goes once empty,
// and what does not read is left out. The list is written off the caller's
// thread, in the order of the calls, and the list's end waits for it.
#include "document/HeldServerCopies.h"

#include "foundation/app/AppFolders.h"
#include "foundation/base/Guid.h"
#include "foundation/io/FileApi.h"
#include "foundation/text/Unicode.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/document/KeptFileCasesSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace testsupport;

std::string KeptCopiesPath(const TempDir& settings)
{
    return settings.file(Utf8FromWide(HeldServerCopies::kFileName));
}

// A synchronised file's record holding a server copy of two folders.
OpenFileInfo SyncedRecord(uint8_t digestByte)
{
    OpenFileInfo record;
    record.id = NewRandomGuid();
    record.inet = true;
    record.mt = DateValue::FromDateTime(2024, 5, 10, 9, 0, 0);
    Sha1Digest digest{};
    digest.fill(digestByte);
    record.held_server_copy = digest;
    const GUID folder = NewRandomGuid();
    record.held_server_orders = std::make_shared<const FolderOrders>(
        FolderOrders{{GUID_NULL, {NewRandomGuid(), folder, NewRandomGuid()}}, {folder, {NewRandomGuid()}}});
    return record;
}

// The orders the next program reads back for the file kept with the
// record's id (null when none is kept).
std::shared_ptr<const FolderOrders> KeptOrders(const std::wstring& file, const OpenFileInfo& record)
{
    HeldServerCopies list;
    OpenFileInfo read;
    read.id = record.id;
    read.inet = true;
    read.mt = record.mt;
    list.Apply(file, read);
    return read.held_server_orders;
}

// Counts the replacements and the removal of the list, on the test's
// thread and off it, and holds the first one made off it until released
// (or ten seconds passed).
class ListWriteCalls : public vt::FileCalls {
public:
    ListWriteCalls() { vt::SetFileCallsForTests(this); }
    ~ListWriteCalls() override { vt::SetFileCallsForTests(nullptr); }

    int Rename(const char* from, const char* to, bool noReplace) override
    {
        Note(to);
        return vt::FileCalls::Rename(from, to, noReplace);
    }
    int RenameAtReplacing(int fromFolder, const char* from, int toFolder, const char* to) override
    {
        Note(to);
        return vt::FileCalls::RenameAtReplacing(fromFolder, from, toFolder, to);
    }
    int Unlink(const char* path) override
    {
        Note(path);
        return vt::FileCalls::Unlink(path);
    }

    void HoldFirst()
    {
        std::lock_guard<std::mutex> hold(mutex_);
        hold_ = true;
    }
    bool WaitUntilHeld()
    {
        std::unique_lock<std::mutex> hold(mutex_);
        return changed_.wait_for(hold, std::chrono::seconds(10), [this] { return held_; });
    }
    void Release()
    {
        std::lock_guard<std::mutex> hold(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    int OnCaller()
    {
        std::lock_guard<std::mutex> hold(mutex_);
        return on_caller_;
    }
    int OffCaller()
    {
        std::lock_guard<std::mutex> hold(mutex_);
        return off_caller_;
    }

private:
    void Note(const char* path)
    {
        const char* slash = std::strrchr(path, '/');
        if (Utf8FromWide(HeldServerCopies::kFileName) != (slash ? slash + 1 : path))
            return;
        std::unique_lock<std::mutex> hold(mutex_);
        if (std::this_thread::get_id() == caller_) {
            ++on_caller_;
            return;
        }
        ++off_caller_;
        if (hold_ && !held_) {
            held_ = true;
            changed_.notify_all();
            changed_.wait_for(hold, std::chrono::seconds(10), [this] { return released_; });
        }
    }

    const std::thread::id caller_ = std::this_thread::get_id();
    std::mutex mutex_;
    std::condition_variable changed_;
    bool hold_ = false;
    bool held_ = false;
    bool released_ = false;
    int on_caller_ = 0;
    int off_caller_ = 0;
};

class HeldServerCopiesTest : public ::testing::Test {
protected:
    void SetUp() override { folders::SetSettingsFolder(settings_.Wide()); }
    void TearDown() override { folders::Reset(); }
    TempDir settings_;
};

TEST_F(HeldServerCopiesTest, TheNextProgramReadsEachFilesCopyBack)
{
    const std::wstring plan = L"/home/u/plan.xhc5";
    const std::wstring other = L"/home/u/他の計画;2.xhc5";
    const OpenFileInfo planRecord = SyncedRecord(0x5a);
    const OpenFileInfo otherRecord = SyncedRecord(0x07);
    {
        HeldServerCopies list;
        list.Keep(plan, planRecord);
        list.Keep(other, otherRecord);
        ASSERT_TRUE(list.Persist());
    }
    struct stat st {};
    ASSERT_EQ(::stat(KeptCopiesPath(settings_).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the list names the user's files";

    struct Case {
        const char* name;
        std::wstring file;
        const OpenFileInfo* kept; // the record kept for the file, or none
        bool sameId;              // the record read has the kept file's id
        double savedLater = 0;    // days the file read was saved after the kept one
        bool inet = true;
    } const cases[] = {
        {"the plan", plan, &planRecord, true},
        {"the other file", other, &otherRecord, true},
        {"the plan, saved again since", plan, &planRecord, true, 1.0 / 24},
        {"the plan, a backup from before put back", plan, &planRecord, true, -1.0 / 24},
        {"the plan's path, another file's id", plan, &planRecord, false},
        {"the plan, no longer synchronised", plan, &planRecord, true, 0, false},
        {"a file none is kept for", L"/home/u/new.xhc5", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeldServerCopies list;
        OpenFileInfo read;
        read.id = c.kept && c.sameId ? c.kept->id : NewRandomGuid();
        read.inet = c.inet;
        read.mt = planRecord.mt + c.savedLater;
        // The digest of the bytes read stays: the file may not descend from
        // the kept copy, whose changes the next save then merges in.
        Sha1Digest bytesRead{};
        bytesRead.fill(0x5a);
        read.held_server_copy = bytesRead;
        const bool expected = c.kept && c.sameId && c.inet && c.savedLater >= 0;
        EXPECT_EQ(list.Apply(c.file, read), expected);
        EXPECT_EQ(read.held_server_copy, bytesRead);
        if (expected) {
            ASSERT_NE(read.held_server_orders, nullptr);
            EXPECT_EQ(*read.held_server_orders, *c.kept->held_server_orders);
        } else {
            EXPECT_EQ(read.held_server_orders, nullptr);
        }
    }
}

// Older versions read the list: its bytes stay as they are, an entry a
// section in the order kept, its keys sorted, the path escaped as INI text.
TEST_F(HeldServerCopiesTest, TheListIsWrittenInItsKnownBytes)
{
    const auto id = [](const wchar_t* text) { return GuidFromText(text); };
    const GUID folder = id(L"11111111-2222-4333-8444-555555555555");
    OpenFileInfo plan;
    plan.id = id(L"0a1b2c3d-4e5f-4061-8273-94a5b6c7d8e9");
    plan.inet = true;
    plan.mt = DateValue(45422.1);
    Sha1Digest digest{};
    for (size_t i = 0; i < digest.size(); ++i)
        digest[i] = static_cast<uint8_t>(i);
    plan.held_server_copy = digest;
    plan.held_server_orders = std::make_shared<const FolderOrders>(FolderOrders{
        {GUID_NULL,
         {id(L"aaaaaaaa-0000-4000-8000-000000000001"), folder, id(L"aaaaaaaa-0000-4000-8000-000000000002")}},
        {folder, {id(L"aaaaaaaa-0000-4000-8000-000000000003")}}});
    OpenFileInfo other;
    other.id = id(L"bbbbbbbb-cccc-4ddd-8eee-ffffffffffff");
    other.inet = true;
    other.mt = DateValue(45422.375);
    digest.fill(0xff);
    other.held_server_copy = digest;
    other.held_server_orders = std::make_shared<const FolderOrders>(
        FolderOrders{{GUID_NULL, {id(L"aaaaaaaa-0000-4000-8000-000000000004")}}});
    HeldServerCopies list;
    list.Keep(L"/home/u/plan.xhc5", plan);
    list.Keep(L"/home/u/他の計画;2=b.xhc5", other);
    ASSERT_TRUE(list.Persist());
    ASSERT_TRUE(list.Flush());
    EXPECT_EQ(ReadFile(KeptCopiesPath(settings_)),
              "[000001]\n"
              "digest=000102030405060708090a0b0c0d0e0f10111213\n"
              "file=/home/u/plan.xhc5\n"
              "id=0a1b2c3d-4e5f-4061-8273-94a5b6c7d8e9\n"
              "moment=45422.099999999999\n"
              "order-00000000-0000-0000-0000-000000000000=aaaaaaaa-0000-4000-8000-000000000001,"
              "11111111-2222-4333-8444-555555555555,aaaaaaaa-0000-4000-8000-000000000002\n"
              "order-11111111-2222-4333-8444-555555555555=aaaaaaaa-0000-4000-8000-000000000003\n"
              "[000002]\n"
              "digest=ffffffffffffffffffffffffffffffffffffffff\n"
              "file=/home/u/他の計画\\s2\\eb.xhc5\n"
              "id=bbbbbbbb-cccc-4ddd-8eee-ffffffffffff\n"
              "moment=45422.375\n"
              "order-00000000-0000-0000-0000-000000000000=aaaaaaaa-0000-4000-8000-000000000004\n");
}

TEST_F(HeldServerCopiesTest, AFileThatHoldsNoCopyIsForgottenAndTheEmptyListGoes)
{
    const std::wstring plan = L"/home/u/plan.xhc5";
    const OpenFileInfo record = SyncedRecord(1);
    {
        HeldServerCopies list;
        list.Keep(plan, record);
        ASSERT_TRUE(list.Persist());
    }
    ASSERT_TRUE(Exists(KeptCopiesPath(settings_)));
    struct Case {
        const char* name;
        void (*change)(OpenFileInfo&);
    } const cases[] = {
        {"sync turned off", [](OpenFileInfo& r) { r.inet = false; }},
        {"no copy held", [](OpenFileInfo& r) { r.held_server_copy.reset(); }},
        {"no order known", [](OpenFileInfo& r) { r.held_server_orders.reset(); }},
        {"no save moment", [](OpenFileInfo& r) { r.mt = DateValue::Invalid(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            HeldServerCopies list;
            list.Keep(plan, record);
            ASSERT_TRUE(list.Persist());
        }
        ASSERT_TRUE(Exists(KeptCopiesPath(settings_)));
        OpenFileInfo changed = record;
        c.change(changed);
        {
            HeldServerCopies list;
            list.Keep(plan, changed);
            ASSERT_TRUE(list.Persist());
        }
        EXPECT_FALSE(Exists(KeptCopiesPath(settings_))) << "nothing kept, no list";
        HeldServerCopies list;
        OpenFileInfo read;
        read.id = record.id;
        read.inet = true;
        read.mt = record.mt;
        EXPECT_FALSE(list.Apply(plan, read));
    }
}

// The file at an entry's path was opened and is not the file that kept it
// (another id, or saved before it: a backup put back): the entry is never
// taken again and the next write of the list leaves it out. A missing file
// proves nothing (a drive not mounted comes back), and neither does a file
// no longer synchronised.
TEST_F(HeldServerCopiesTest, AnEntryTheFileAtItsPathDisprovesGoesAtTheNextWrite)
{
    TempDir docs;
    const std::wstring plan = docs.wfile("plan.xhc5");
    const std::wstring other = docs.wfile("other.xhc5");
    const OpenFileInfo planRecord = SyncedRecord(0x5a);
    OpenFileInfo otherRecord = SyncedRecord(0x07);
    for (const KeptFileCase& c : kKeptFileCases) {
        SCOPED_TRACE(c.name);
        WriteFile(NativePath(plan), "plan");
        WriteFile(NativePath(other), "other");
        {
            HeldServerCopies list;
            list.Keep(plan, planRecord);
            list.Keep(other, otherRecord);
            ASSERT_TRUE(list.Persist());
        }
        {
            // The next program opens the plan (or, with the plan missing,
            // only the other file), then writes the list for another upload.
            HeldServerCopies list;
            OpenFileInfo read;
            read.id = c.otherId ? NewRandomGuid() : planRecord.id;
            read.inet = c.inet;
            read.mt = planRecord.mt + c.savedLater;
            if (c.missing) {
                ASSERT_EQ(::unlink(NativePath(plan).c_str()), 0);
            } else {
                EXPECT_EQ(list.KeptForAnotherFile(plan, read), c.otherId);
                list.Apply(plan, read);
            }
            OpenFileInfo otherRead = otherRecord;
            otherRead.held_server_orders.reset();
            EXPECT_TRUE(list.Apply(other, otherRead));
            otherRecord.held_server_copy->at(0) ^= 1;
            list.Keep(other, otherRecord);
            ASSERT_TRUE(list.Persist());
        }
        // The file the entry was kept for is there again, as it was kept.
        WriteFile(NativePath(plan), "plan");
        HeldServerCopies list;
        OpenFileInfo read;
        read.id = planRecord.id;
        read.inet = true;
        read.mt = planRecord.mt;
        EXPECT_EQ(list.Apply(plan, read), !c.heldStale);
        OpenFileInfo otherRead = otherRecord;
        EXPECT_TRUE(list.Apply(other, otherRead)) << "another file's entry stays";
    }
}

// A save hands the list to its worker and goes on: the list is replaced (or
// removed) off the caller's thread, only when an entry changed, and what
// the list's end leaves on disk is the last state handed.
TEST_F(HeldServerCopiesTest, TheListIsWrittenOffTheCallersThreadAndTheEndWaitsForIt)
{
    const std::wstring plan = L"/home/u/plan.xhc5";
    const std::wstring other = L"/home/u/other.xhc5";
    const OpenFileInfo planRecord = SyncedRecord(1);
    const OpenFileInfo otherRecord = SyncedRecord(2);
    // The plan's next copies, as uploads keep them.
    OpenFileInfo uploaded = SyncedRecord(3);
    uploaded.id = planRecord.id;
    OpenFileInfo uploadedAgain = SyncedRecord(4);
    uploadedAgain.id = planRecord.id;
    OpenFileInfo unsynced = planRecord;
    unsynced.inet = false;

    struct Case {
        const char* name;
        bool otherKept;                        // the list holds another file beside the plan
        std::vector<const OpenFileInfo*> kept; // the plan's records kept, each with a write
        const OpenFileInfo* last;              // the plan's record read back, or none
        int writes;                            // the list's writes at least
    } const cases[] = {
        {"the entry changed", true, {&uploaded}, &uploaded, 1},
        {"the entry unchanged", true, {&planRecord}, &planRecord, 0},
        {"the entry removed", true, {&unsynced}, nullptr, 1},
        {"the last entry removed", false, {&unsynced}, nullptr, 1},
        {"two writes in a row", true, {&uploaded, &uploadedAgain}, &uploadedAgain, 2},
        {"three writes in a row", true, {&uploaded, &unsynced, &uploadedAgain}, &uploadedAgain, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(KeptCopiesPath(settings_).c_str());
        auto list = std::make_unique<HeldServerCopies>();
        list->Keep(plan, planRecord);
        if (c.otherKept)
            list->Keep(other, otherRecord);
        ASSERT_TRUE(list->Persist());
        ASSERT_TRUE(list->Flush());
        ASSERT_NE(KeptOrders(plan, planRecord), nullptr);
        {
            ListWriteCalls calls;
            // The first write is held until the list's end has begun: the
            // later ones are handed while it is under way.
            calls.HoldFirst();
            for (const OpenFileInfo* record : c.kept) {
                list->Keep(plan, *record);
                EXPECT_TRUE(list->Persist());
                if (record == c.kept.front() && c.writes > 0) {
                    EXPECT_TRUE(calls.WaitUntilHeld()) << "the worker writes the list";
                }
            }
            EXPECT_EQ(calls.OnCaller(), 0) << "the caller waited for the list's write";
            std::thread release([&calls] {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                calls.Release();
            });
            list.reset();
            release.join();
            EXPECT_GE(calls.OffCaller(), c.writes);
            EXPECT_EQ(calls.OnCaller(), 0);
        }
        const auto orders = KeptOrders(plan, planRecord);
        if (c.last) {
            ASSERT_NE(orders, nullptr) << "the plan's entry is kept";
            EXPECT_EQ(*orders, *c.last->held_server_orders) << "the last state handed is on disk";
        } else {
            EXPECT_EQ(orders, nullptr) << "the plan's entry is gone";
        }
        if (c.otherKept) {
            const auto others = KeptOrders(other, otherRecord);
            ASSERT_NE(others, nullptr) << "another file's entry stays";
            EXPECT_EQ(*others, *otherRecord.held_server_orders);
        } else {
            EXPECT_FALSE(Exists(KeptCopiesPath(settings_))) << "nothing kept, no list";
        }
    }
}

TEST_F(HeldServerCopiesTest, AnEntryThatDoesNotReadIsLeftOut)
{
    const GUID id = NewRandomGuid();
    const std::string idText = Utf8FromWide(GuidToWString(id));
    const std::string child = Utf8FromWide(GuidToWString(NewRandomGuid()));
    const std::string root = "order-" + Utf8FromWide(GuidToWString(GUID_NULL));
    const std::string digest = std::string(40, 'a') + "\nmoment=45422.375";
    struct Case {
        const char* name;
        std::string section;
        bool reads;
    } const cases[] = {
        {"whole", "file=/home/u/plan.xhc5\nid=" + idText + "\ndigest=" + digest + "\n" + root + "=" + child, true},
        {"no id", "file=/home/u/plan.xhc5\ndigest=" + digest + "\n" + root + "=" + child, false},
        {"a short digest", "file=/home/u/plan.xhc5\nid=" + idText + "\ndigest=abcd\nmoment=45422.375\n" + root + "=" + child, false},
        {"no moment", "file=/home/u/plan.xhc5\nid=" + idText + "\ndigest=" + std::string(40, 'a') + "\n" + root + "=" + child, false},
        {"an order id that does not read",
         "file=/home/u/plan.xhc5\nid=" + idText + "\ndigest=" + digest + "\n" + root + "=" + child + ",x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(KeptCopiesPath(settings_), "[000001]\n" + c.section + "\n");
        HeldServerCopies list;
        OpenFileInfo read;
        read.id = id;
        read.inet = true;
        read.mt = DateValue(45422.375);
        EXPECT_EQ(list.Apply(L"/home/u/plan.xhc5", read), c.reads);
        if (c.reads) {
            ASSERT_NE(read.held_server_orders, nullptr);
            EXPECT_EQ(read.held_server_orders->size(), 1u);
        }
    }
}

} // namespace
