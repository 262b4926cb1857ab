// Two copies of one task file (copied in a file manager, so they share the
// file id) opened in the running program by dropping them on its window: the
// box about the duplicate id comes once, when the second copy opens, names
// both files and speaks of a file manager; a file opened later that makes no
// new pair brings no box, and a third copy is told of again.
#define VORN_INSTANCE_WORKER ""
#include "tests/frame/PlanStorySupport.h"

#include "shell/frame/MainFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class DuplicateFileIdStoryTest : public frametest::PlanStoryTest {
protected:
    std::string Plan(const char* file, const wchar_t* task)
    {
        TaskPtr plan = NewPlan();
        MakeTask(plan.get(), task);
        const std::string path = env_.tmp / (std::string("docs/") + file);
        // A file id of its own, as every file the program saved has.
        OpenFileInfo record;
        record.RenewIds(true);
        record.calendar = std::make_shared<CCalendar>();
        EXPECT_TRUE(testsupport::WriteTaskTree(WidePath(path), plan, record));
        return path;
    }
    // The boxes about a duplicate id among those noted since the last look.
    std::vector<std::string> DuplicateBoxes()
    {
        std::vector<std::string> found;
        for (const std::string& text : boxes_)
            if (text.find("ファイル識別番号の重複を検出しました。") != std::string::npos)
                found.push_back(text);
        boxes_.clear();
        return found;
    }
};

} // namespace

TEST_F(DuplicateFileIdStoryTest, APairOfCopiesIsToldOnceWhenItComesAbout)
{
    Install();
    ::mkdir((env_.tmp / "docs").c_str(), 0700);
    const std::string plan = Plan("plan.xhc5", L"見積書");
    const std::string other = Plan("other.xhc5", L"請求書");
    const std::string copy = env_.tmp / "docs/plan のコピー.xhc5";
    const std::string third = env_.tmp / "docs/plan (2).xhc5";
    testsupport::WriteFile(copy, testsupport::ReadFile(plan));
    testsupport::WriteFile(third, testsupport::ReadFile(plan));
    ASSERT_NO_FATAL_FAILURE(Launch(plan));
    ASSERT_EQ(DuplicateBoxes(), std::vector<std::string>{});

    struct Step {
        const char* what;
        std::string dropped;
        std::string pair; // the two paths the box names, empty: no box
    };
    const Step steps[] = {
        {"the copy", copy, plan + "\n" + copy},
        {"an unrelated file", other, ""},
        {"the copy again, already open", copy, ""},
        {"a third copy", third, plan + "\n" + third},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        frametest::DropFile(*Frame(), shelltest::W(step.dropped));
        RunLoop(100);
        ASSERT_NE(Doc()->FindFileByPath(shelltest::W(step.dropped)), nullptr);
        const std::vector<std::string> told = DuplicateBoxes();
        if (step.pair.empty()) {
            EXPECT_EQ(told, std::vector<std::string>{});
            continue;
        }
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find("\n\n" + step.pair + "\n\n"), std::string::npos) << told[0];
        EXPECT_NE(told[0].find("ファイルマネージャ等でコピーした場合に発生します。"), std::string::npos) << told[0];
        EXPECT_EQ(told[0].find("エクスプローラ"), std::string::npos) << told[0];
    }
}
