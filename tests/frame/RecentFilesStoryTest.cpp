// The recent files across a start of the running program: the files the last
// session left open come back by themselves, which is no use of them, so the
// list keeps the order in which the user used the files; a file named on the
// command line is used, and so is one chosen later.
#define VORN_INSTANCE_WORKER ""
#include "tests/frame/PlanStorySupport.h"

#include "foundation/settings/Profile.h"
#include "shell/RecentFileList.h"
#include "shell/frame/MainFrame.h"

#include <QAction>

#include <gtest/gtest.h>

using frametest::PlanStoryTest;

namespace {

class RecentFilesStoryTest : public PlanStoryTest {
protected:
    std::string Plan(const char* file, const wchar_t* task)
    {
        TaskPtr plan = NewPlan();
        MakeTask(plan.get(), task);
        const std::string path = env_.tmp / (std::string("docs/") + file);
        EXPECT_TRUE(WritePlan(path, plan));
        return path;
    }
    // What the last session left in the settings: the files it closed with
    // open, top to bottom, and the recent-file list, the file used last
    // first.
    void LeftByTheLastSession(const std::vector<std::string>& open, const std::vector<std::string>& recent)
    {
        std::vector<std::pair<std::wstring, std::pair<std::wstring, std::wstring>>> restore{
            {L"Restore", {L"Count", std::to_wstring(open.size())}}};
        for (size_t i = 0; i < open.size(); ++i)
            restore.push_back({L"Restore", {(i < 10 ? L"0" : L"") + std::to_wstring(i), shelltest::W(open[i])}});
        env_.WriteCurrentSettings(restore);
        CProfile mru;
        for (size_t i = 0; i < recent.size(); ++i)
            mru.SetString(L"Recent File List", L"File" + std::to_wstring(i + 1), shelltest::W(recent[i]));
        ASSERT_TRUE(mru.Save(shelltest::W(env_.Settings("mru.ini"))));
    }
    // The File menu's recent-file entries, first to last, as their texts.
    std::vector<std::string> MenuEntries() const
    {
        std::vector<std::string> texts;
        for (int id = RecentFileList::kFirstCommand; id <= RecentFileList::kLastCommand; ++id) {
            auto* entry = Frame()->findChild<QAction*>(QStringLiteral("cmd%1").arg(id));
            if (entry != nullptr && entry->isVisible())
                texts.push_back(entry->text().toStdString());
        }
        return texts;
    }
};

} // namespace

TEST_F(RecentFilesStoryTest, FilesOpenedAgainAtTheStartKeepTheirPlaceOnTheList)
{
    Install();
    ::mkdir((env_.tmp / "docs").c_str(), 0700);
    const std::string march = Plan("march.xhc5", L"三月の作業");
    const std::string april = Plan("april.xhc5", L"四月の作業");
    const std::string named = Plan("named.xhc5", L"見積書");
    // March was used last, April before it; the last session closed with
    // both open, March above April.
    ASSERT_NO_FATAL_FAILURE(LeftByTheLastSession({march, april}, {march, april}));
    ASSERT_NO_FATAL_FAILURE(Launch(named));
    ASSERT_NE(Doc()->FindFileByPath(shelltest::W(march)), nullptr);
    ASSERT_NE(Doc()->FindFileByPath(shelltest::W(april)), nullptr);

    // The file named on the command line was used now; the others keep
    // their order.
    RecentFileList* recent = Frame()->RecentFiles();
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(recent->Entries(),
              (std::vector<std::wstring>{shelltest::W(named), shelltest::W(march), shelltest::W(april)}));
    const std::vector<std::string> menu = MenuEntries();
    ASSERT_EQ(menu.size(), 3u);
    EXPECT_NE(menu[0].find("named.xhc5"), std::string::npos) << menu[0];
    EXPECT_NE(menu[1].find("march.xhc5"), std::string::npos) << menu[1];
    EXPECT_NE(menu[2].find("april.xhc5"), std::string::npos) << menu[2];

    // A file the user goes to is used: it moves up.
    Click(Doc()->FindFileByPath(shelltest::W(april)));
    EXPECT_EQ(recent->Entries(),
              (std::vector<std::wstring>{shelltest::W(april), shelltest::W(named), shelltest::W(march)}));

    // The exit writes the list as it stands.
    app_->ExitInstance();
    CProfile written;
    ASSERT_TRUE(written.Load(shelltest::W(env_.Settings("mru.ini"))));
    EXPECT_EQ(written.GetString(L"Recent File List", L"File1", L""), shelltest::W(april));
    EXPECT_EQ(written.GetString(L"Recent File List", L"File2", L""), shelltest::W(named));
    EXPECT_EQ(written.GetString(L"Recent File List", L"File3", L""), shelltest::W(march));
}

// A start without a file of its own, twice: the files the last session left
// open come back, the first of them current, and the list keeps the order in
// which the user used them (April last, March before it), at the start and
// again at the next start. Going to March then moves it up.
TEST_F(RecentFilesStoryTest, AStartWithoutAFileMovesNoneOfTheFilesItOpensAgain)
{
    Install();
    ::mkdir((env_.tmp / "docs").c_str(), 0700);
    const std::string march = Plan("march.xhc5", L"三月の作業");
    const std::string april = Plan("april.xhc5", L"四月の作業");
    ASSERT_NO_FATAL_FAILURE(LeftByTheLastSession({march, april}, {april, march}));
    const std::vector<std::wstring> used{shelltest::W(april), shelltest::W(march)};
    for (const char* start : {"the first start", "the start after it"}) {
        SCOPED_TRACE(start);
        ASSERT_NO_FATAL_FAILURE(Launch(""));
        CTask* current = Doc()->current_file;
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(Doc()->GetFileInfo(current).path, shelltest::W(march)) << "the first reopened file is current";
        ASSERT_NE(Frame()->RecentFiles(), nullptr);
        EXPECT_EQ(Frame()->RecentFiles()->Entries(), used);
        const std::vector<std::string> menu = MenuEntries();
        ASSERT_EQ(menu.size(), 2u);
        EXPECT_NE(menu[0].find("april.xhc5"), std::string::npos) << menu[0];
        Exit();
        RecentFileList written;
        ASSERT_TRUE(written.LoadFile(shelltest::W(env_.Settings("mru.ini"))));
        EXPECT_EQ(written.Entries(), used);
    }

    ASSERT_NO_FATAL_FAILURE(Launch(""));
    Click(Doc()->FindFileByPath(shelltest::W(april)));
    Click(Doc()->FindFileByPath(shelltest::W(march)));
    EXPECT_EQ(Frame()->RecentFiles()->Entries(), (std::vector<std::wstring>{shelltest::W(march), shelltest::W(april)}));
}
