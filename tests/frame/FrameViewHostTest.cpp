/*
 * Drives the two task views through a real MainFrame shown over a small document. The fixture
 * fills the document before it makes the frame, so the first filling already has rows to show. The
 * tests then compare the rows of both views, move the active view, search through it, and change
 * the document or the filter file to see both views and their tabs follow. Rows are compared as
 * task pointers, so identity and order both count.
 */
#include "shell/frame/FrameViewHost.h"

#include "document/DocChange.h"
#include "shell/frame/MainFrame.h"

#include "foundation/app/AppMessages.h"
#include "model/TaskFilterSet.h"
#include "tests/frame/FrameTestSupport.h"
#include "view/VornListCtrl.h"
#include "view/VornView.h"

#include <QApplication>
#include <QTabBar>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A frame with its two views over a document of one file.
class FrameViewHostTest : public VornDocTest {
protected:
    FrameViewHostTest() : registry_("VORN_REGISTRY_DIR", registryDir_.path()) {}

    void SetUp() override
    {
        VornDocTest::SetUp();
        app_.SetStartupComplete(true);
        file_ = AddFile(L"file");
        doc_->current_file = file_;
        a_ = AddTask(file_, L"alpha");
        b_ = AddTask(file_, L"ＢＥＴＡ");
        // The tasks were added after the document was set up, so the cache is reset before the
        // views read from it.
        doc_->ResetTaskCache();
        frame_ = std::make_unique<MainFrame>(doc_.get());
        frame_->resize(1280, 800);
        frame_->Create();
        frame_->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The frame was given a bare pointer to the document, so it must go before the base class
        // tears down its part.
        frame_.reset();
        VornDocTest::TearDown();
    }

    // Reads the rows from top to bottom. File nodes have rows of their own, which is why file_
    // leads the expected lists.
    static std::vector<CTask*> Items(const CVornView& view)
    {
        std::vector<CTask*> items;
        for (int i = 0; i < view.List()->ItemCount(); ++i)
            items.push_back(view.List()->ItemTask(i));
        return items;
    }

    testsupport::TempDir registryDir_;
    testsupport::EnvOverride registry_;
    std::unique_ptr<MainFrame> frame_;
    CTask* file_ = nullptr;
    CTask* a_ = nullptr;
    CTask* b_ = nullptr;
};

} // namespace

TEST_F(FrameViewHostTest, BothViewsFillTheirRowsWhenTheFrameIsReady)
{
    FrameViewHost* views = frame_->Views();
    ASSERT_NE(views, nullptr);
    ASSERT_NE(views->View(0), nullptr);
    ASSERT_NE(views->View(1), nullptr);
    EXPECT_EQ(views->View(2), nullptr);
    EXPECT_TRUE(views->View(0)->IsInitialised());
    EXPECT_TRUE(views->View(1)->IsInitialised());
    // View 1 asked for the first filling through the main window.
    const std::vector<CTask*> expected{file_, a_, b_};
    EXPECT_EQ(Items(*views->View(0)), expected);
    EXPECT_EQ(Items(*views->View(1)), expected);
    EXPECT_EQ(views->ActiveView(), views->View(1));
    EXPECT_TRUE(views->HasActiveView());
}

TEST_F(FrameViewHostTest, TheActiveViewSearchesAndAnswersTheDocumentHost)
{
    FrameViewHost* views = frame_->Views();
    doc_->SelectTask(a_);
    FindRequest request;
    request.text = L"beta";
    // The search starts with "alpha" selected and ignores both case and character width: "beta"
    // finds the full-width "ＢＥＴＡ".
    EXPECT_EQ(views->FindNext(request), b_);

    std::vector<CTask*> shown;
    // Unlike the rows of the list, the collected tasks leave out the file node passed as the last
    // argument: three rows give two tasks.
    views->CollectShownTasks(shown, -1, file_);
    EXPECT_EQ(shown, (std::vector<CTask*>{a_, b_}));
    EXPECT_TRUE(views->IsFillHolidayOn());

    views->ActivateView(views->View(0));
    EXPECT_EQ(views->ActiveView(), views->View(0));
    EXPECT_TRUE(views->IsActiveView(views->View(0)));
    EXPECT_FALSE(views->IsActiveView(views->View(1)));
    // A broadcast change still reaches both views.
    doc_->NoteTaskChange(file_);
    // The new task is made between NoteTaskChange and CommitTaskChange, so it belongs to that one
    // change. The views are compared only after the announcement, and the task is expected as the
    // last row in both, although only View(0) is active.
    TaskPtr made = doc_->NewTask(b_);
    ASSERT_TRUE(made);
    doc_->ResetTaskCache();
    ASSERT_TRUE(doc_->CommitTaskChange());
    AnnounceTasksChanged();
    const std::vector<CTask*> expected{file_, a_, b_, made.get()};
    EXPECT_EQ(Items(*views->View(0)), expected);
    EXPECT_EQ(Items(*views->View(1)), expected);
}

TEST_F(FrameViewHostTest, SavedFiltersBecomeTabsAndAreReadAgainAfterASettingsChange)
{
    auto tabTexts = [](const CVornView& view) {
        std::vector<std::wstring> texts;
        for (int i = 0; i < view.Tabs()->count(); ++i)
            texts.push_back(view.Tabs()->tabText(i).toStdWString());
        return texts;
    };
    CTaskFilterSet saved;
    CTaskFilter week;
    week.name = L"今週";
    saved.Insert(week, -1);
    ASSERT_TRUE(saved.Save(GetFilterFilePath()));

    // A new frame reads "filter.xml" when it is made.
    frame_.reset();
    frame_ = std::make_unique<MainFrame>(doc_.get());
    frame_->resize(1280, 800);
    frame_->Create();
    frame_->show();
    QApplication::processEvents();
    ASSERT_EQ(frame_->FilterSet().GetCount(), 1);
    const CVornView& view = *frame_->Views()->View(1);
    // The two built-in tabs come first, then the saved filters in file order, and "＋" stays last.
    // One saved filter therefore gives four tabs, and two give five.
    EXPECT_EQ(tabTexts(view), (std::vector<std::wstring>{L"すべて", L"完了を隠す", L"今週", L"＋"}));

    // Another filter on disk shows after the settings changed.
    CTaskFilter late;
    late.name = L"遅延";
    saved.Insert(late, -1);
    ASSERT_TRUE(saved.Save(GetFilterFilePath()));
    // The frame is told of the changed profile first and the settings message goes out after it.
    // The same view then shows the second filter, with no new frame made.
    frame_->OnChangeProfile();
    frame_->Router().SendAppMessage(UM_SETTINGS_CHANGED, 0, 0);
    QApplication::processEvents();
    EXPECT_EQ(frame_->FilterSet().GetCount(), 2);
    EXPECT_EQ(tabTexts(view), (std::vector<std::wstring>{L"すべて", L"完了を隠す", L"今週", L"遅延", L"＋"}));
}
