// A plan synchronised with the user's own FTP server (a loopback one), told
// through the running program: the order the user makes with Ctrl+Up is
// what Ctrl+S writes and uploads, what the list shows after the save, and
// what the next start of the program shows.
#include "sync/TaskFtpFile.h"

#define VORN_INSTANCE_WORKER ""
#include "tests/frame/PlanStorySupport.h"
#include "tests/sync/FtpServerSupport.h"
#include "tests/sync/ServerCopySupport.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace frametest;

namespace {

class SyncedOrderStoryTest : public PlanStoryTest {
protected:
    SyncedOrderStoryTest()
        : proxies_{{"ftp_proxy", std::nullopt}, {"all_proxy", std::nullopt}, {"ALL_PROXY", std::nullopt}}
    {
    }

    // Starts the program on a plan of the named tasks, synchronised with
    // the loopback server, with Internet access on; the start's own sync of
    // the plan has ended.
    void StartOnSynchronisedPlan(const std::vector<std::wstring>& names)
    {
        ASSERT_TRUE(ftp_.Start({})) << ftp_.error();
        env_.Install();
        env_.WriteCurrentSettings(
            {{L"System", {L"InternetAccess", L"true"}}, {L"System", {L"CheckConnectedState", L"false"}}});
        plan_ = env_.tmp / "docs/plan.xhc5";
        TaskPtr plan = NewPlan();
        for (const std::wstring& name : names)
            MakeTask(plan.get(), name);
        OpenFileInfo record;
        record.RenewIds(true);
        record.inet = true;
        record.server = service_.Descriptor(testsupport::OwnServerFields(ftp_));
        record.calendar = std::make_shared<CCalendar>();
        ASSERT_TRUE(testsupport::WriteTaskTree(WidePath(plan_), plan, record));
        ASSERT_NO_FATAL_FAILURE(Relaunch());
    }
    // Launches the program on the plan and waits for the start's sync.
    void Relaunch()
    {
        Launch(plan_);
        ASSERT_NE(PlanFile(), nullptr);
        ASSERT_TRUE(Doc()->GetFileInfo(PlanFile()).inet);
        ASSERT_TRUE(RunUntil([&]() {
            return Doc()->delayed_sync_queue.empty() && !Doc()->delayed_sync_active && !Doc()->IsSaveRunning();
        })) << "the start's sync ends";
        List()->setFocus();
        RunLoop(30);
    }
    // The window's event loop runs, its idle passes included, until `done`
    // holds (false after twenty seconds).
    static bool RunUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 1000 && !done(); ++i)
            RunLoop(20);
        return done();
    }
    // Ctrl+S on the task's row; the save's transfers end.
    void SaveOn(CTask* task)
    {
        Click(task);
        QTest::keyClick(List(), Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(RunUntil([&]() { return !Doc()->IsSaveRunning(); })) << "the save ends";
        RunLoop(50);
        const OpenFileInfo& record = Doc()->GetFileInfo(PlanFile());
        ASSERT_EQ(record.changes, record.saved_changes);
    }

    static std::string Text(const std::vector<std::wstring>& names)
    {
        std::string text;
        for (const std::wstring& name : names)
            text += (text.empty() ? "" : ",") + Utf8FromWide(name);
        return text;
    }
    static std::vector<std::wstring> Order(const CTask* file)
    {
        std::vector<std::wstring> names;
        for (const TaskPtr& child : file->children)
            names.push_back(child->name);
        return names;
    }
    // The plan's tasks in the order of the list's rows.
    std::vector<std::wstring> Rows() const
    {
        std::vector<std::wstring> names;
        for (int i = 0; i < List()->ItemCount(); ++i)
            if (const CTask* task = List()->ItemTask(i); task != nullptr && task->parent == PlanFile())
                names.push_back(task->name);
        return names;
    }
    std::vector<std::wstring> DiskOrder() const
    {
        CTaskFile onDisk;
        EXPECT_TRUE(testsupport::ReadTaskFile(WidePath(plan_), onDisk));
        return onDisk.root ? Order(onDisk.root.get()) : std::vector<std::wstring>{};
    }
    // The server copy of the plan, downloaded and read.
    std::vector<std::wstring> ServerOrder() const
    {
        const OpenFileInfo& record = Doc()->GetFileInfo(PlanFile());
        const std::string path = ftp_.file(Utf8FromWide(record.GetAttachmentFolder()) + ".dat");
        const std::string bytes = testsupport::Exists(path) ? testsupport::ReadFile(path) : std::string();
        EXPECT_FALSE(bytes.empty()) << path;
        CTaskFtpFile copy;
        copy.file_info = record;
        vt::buffer buffer;
        buffer.write(bytes.data(), static_cast<uint32_t>(bytes.size()));
        EXPECT_TRUE(copy.Parse(buffer));
        return copy.root ? Order(copy.root.get()) : std::vector<std::wstring>{};
    }

    // Another computer saves the plan with its top-level tasks in `order`
    // (their data as they stand on the server, but for a task it renamed
    // from `renamed` to `to`): the copy it uploads.
    void UploadFromAnotherComputer(const std::vector<std::wstring>& order, const std::wstring& renamed = L"",
                                   const std::wstring& to = L"")
    {
        const OpenFileInfo& record = Doc()->GetFileInfo(PlanFile());
        const std::string path = ftp_.file(Utf8FromWide(record.GetAttachmentFolder()) + ".dat");
        const std::string bytes = testsupport::ReadFile(path);
        CTaskFtpFile theirs;
        theirs.file_info = record;
        vt::buffer buffer;
        buffer.write(bytes.data(), static_cast<uint32_t>(bytes.size()));
        ASSERT_TRUE(theirs.Parse(buffer));
        std::vector<TaskPtr> children;
        for (const std::wstring& name : order)
            for (const TaskPtr& child : theirs.root->children)
                if (child->name == name)
                    children.push_back(child);
        ASSERT_EQ(children.size(), theirs.root->children.size());
        theirs.root->children = children;
        for (const TaskPtr& child : children)
            if (!renamed.empty() && child->name == renamed) {
                child->name = to;
                child->mt = DateValue::Now();
                ++child->ms;
            }
        vt::buffer plain;
        ASSERT_TRUE(theirs.Serialize(plain));
        CTaskFtpFile upload;
        upload.file_info = record;
        upload.content = plain;
        testsupport::TestWorker worker;
        ASSERT_TRUE(worker.started());
        ASSERT_TRUE(upload.Upload(nullptr, worker.get()));
    }

    testsupport::EnvOverride proxies_[3];
    testsupport::FtpTestServer ftp_;
    testsupport::ScopedServiceSettings service_;
};

// タスク甲 goes above タスク乙 with Ctrl+Up after the plan was uploaded; Ctrl+S
// keeps that order in the list, the file and the server copy, and the next
// start shows it.
TEST_F(SyncedOrderStoryTest, AMoveWithCtrlUpIsSavedUploadedAndKeptAfterARestart)
{
    ASSERT_NO_FATAL_FAILURE(StartOnSynchronisedPlan({L"タスク乙", L"タスク甲"}));
    // The first save sends the plan up.
    ASSERT_NO_FATAL_FAILURE(SaveOn(Find(L"タスク甲")));
    ASSERT_EQ(Text(ServerOrder()), "タスク乙,タスク甲");

    Click(Find(L"タスク甲"));
    QTest::keyClick(List(), Qt::Key_Up, Qt::ControlModifier);
    RunLoop(50);
    const std::string moved = "タスク甲,タスク乙";
    ASSERT_EQ(Text(Rows()), moved) << "the list shows the move";

    ASSERT_NO_FATAL_FAILURE(SaveOn(Find(L"タスク甲")));
    EXPECT_EQ(Text(Order(PlanFile())), moved);
    EXPECT_EQ(Text(Rows()), moved) << "the list after the save";
    EXPECT_EQ(Text(DiskOrder()), moved) << "the file";
    EXPECT_EQ(Text(ServerOrder()), moved) << "the server copy";

    Exit();
    ASSERT_NO_FATAL_FAILURE(Relaunch());
    EXPECT_EQ(Text(Order(PlanFile())), moved) << "the next start";
    EXPECT_EQ(Text(Rows()), moved) << "the list of the next start";
    EXPECT_EQ(Text(ServerOrder()), moved) << "the server copy after the next start's sync";
    EXPECT_TRUE(boxes_.empty()) << (boxes_.empty() ? "" : boxes_.front());
}

// Another computer saved the plan in another order meanwhile: Ctrl+S here
// merges its copy, whose order the merge gives the plan, and the list shows
// that order, as the file and the server copy hold it.
TEST_F(SyncedOrderStoryTest, AnOrderAnotherComputerSavedMeanwhileIsWhatTheListShows)
{
    ASSERT_NO_FATAL_FAILURE(StartOnSynchronisedPlan({L"タスク乙", L"タスク甲", L"タスク丙"}));
    ASSERT_NO_FATAL_FAILURE(SaveOn(Find(L"タスク甲")));
    ASSERT_EQ(Text(Rows()), "タスク乙,タスク甲,タスク丙");

    ASSERT_NO_FATAL_FAILURE(UploadFromAnotherComputer({L"タスク丙", L"タスク乙", L"タスク甲"}));
    ASSERT_NO_FATAL_FAILURE(SaveOn(Find(L"タスク甲")));
    const std::string merged = "タスク丙,タスク乙,タスク甲";
    EXPECT_EQ(Text(Order(PlanFile())), merged);
    EXPECT_EQ(Text(Rows()), merged) << "the list after the save";
    EXPECT_EQ(Text(DiskOrder()), merged) << "the file";
    EXPECT_EQ(Text(ServerOrder()), merged) << "the server copy";
    EXPECT_TRUE(boxes_.empty()) << (boxes_.empty() ? "" : boxes_.front());
}

// The user moves タスク甲 up with Ctrl+Up and has not saved yet when another
// computer saves the plan: Ctrl+S keeps the move unless the other computer
// changed the order too; then its order stays, and the word after the save
// says so. The list shows what the file and the server copy hold.
TEST_F(SyncedOrderStoryTest, AnUnsavedMoveMeetsAnotherComputersSave)
{
    struct Case {
        const char* name;
        std::vector<std::wstring> theirOrder;
        const wchar_t* renamed;
        std::string expected;
        bool told;
    } const cases[] = {
        {"it renamed a task", {L"タスク乙", L"タスク甲", L"タスク丙"}, L"タスク丙", "タスク甲,タスク乙,タスク丙改", false},
        {"it moved a task", {L"タスク丙", L"タスク乙", L"タスク甲"}, L"", "タスク丙,タスク乙,タスク甲", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(StartOnSynchronisedPlan({L"タスク乙", L"タスク甲", L"タスク丙"}));
        ASSERT_NO_FATAL_FAILURE(SaveOn(Find(L"タスク甲")));
        Click(Find(L"タスク甲"));
        QTest::keyClick(List(), Qt::Key_Up, Qt::ControlModifier);
        RunLoop(50);
        ASSERT_EQ(Text(Rows()), "タスク甲,タスク乙,タスク丙") << "the list shows the move";

        ASSERT_NO_FATAL_FAILURE(
            UploadFromAnotherComputer(c.theirOrder, c.renamed, std::wstring(c.renamed) + L"改"));
        boxes_.clear();
        ASSERT_NO_FATAL_FAILURE(SaveOn(Find(L"タスク甲")));
        EXPECT_EQ(Text(Rows()), c.expected) << "the list after the save";
        EXPECT_EQ(Text(DiskOrder()), c.expected) << "the file";
        EXPECT_EQ(Text(ServerOrder()), c.expected) << "the server copy";
        const bool told = std::any_of(boxes_.begin(), boxes_.end(), [](const std::string& box) {
            return box.find(Utf8FromWide(L"plan の並び順：ほかの場所の変更を残しました")) != std::string::npos;
        });
        EXPECT_EQ(told, c.told) << (boxes_.empty() ? "no box" : boxes_.front());
        Exit();
    }
}

} // namespace
