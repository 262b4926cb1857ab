// A filter tab of the running program that hides the selected task: the
// selection moves to the nearest folder the tab shows, the property pane
// shows that folder, and the list marks no row it does not select (the
// focus frame of a row that is not selected drew two black lines across
// the chart). A filter file read in through the filter list (読み込み)
// adds no second tab of a name.
#define VORN_INSTANCE_WORKER ""
#include "tests/frame/PlanStorySupport.h"

#include "dialogs/DlgTaskFilterSet.h"
#include "document/VornDoc.h"
#include "model/TaskFilterConditionText.h"
#include "model/TaskFilterSet.h"
#include "shell/frame/MainFrame.h"
#include "tests/frame/FrameTestSupport.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class FilterTabStoryTest : public frametest::PlanStoryTest {
protected:
    // A filter of tasks whose name holds the text.
    static TaskFilterPtr NameFilter(const std::wstring& name, const wchar_t* text)
    {
        TaskFilterPtr filter = CTaskFilter::Create();
        filter->name = name;
        auto condition = std::make_shared<CTaskFilterConditionText>();
        condition->target = kTextTargetName;
        condition->text = text;
        filter->AddCondition(nullptr, condition.get(), false);
        return filter;
    }
    static bool WriteFilters(const std::string& path, std::initializer_list<TaskFilterPtr> filters)
    {
        CTaskFilterSet set;
        for (const TaskFilterPtr& filter : filters)
            set.Insert(*filter, -1);
        return set.Save(shelltest::W(path));
    }
    // The program started on a plan with the task 週報, holding the filters
    // (in its settings' filter.xml).
    void StartWithFilters(std::initializer_list<TaskFilterPtr> filters)
    {
        Install();
        ASSERT_TRUE(WriteFilters(env_.Settings("filter.xml"), filters));
        TaskPtr plan = NewPlan();
        MakeTask(plan.get(), L"週報");
        plan_ = env_.tmp / "docs/plan.xhc5";
        ASSERT_TRUE(WritePlan(plan_, plan));
        ASSERT_NO_FATAL_FAILURE(Launch(plan_));
    }
    // The filter list driven as the user drives it: フィルタ (the frame's
    // command), 読み込み, `file` chosen, then OK. The rows the list shows
    // before OK go to `listed`; the boxes that come are noted in boxes_.
    // False when the list did not come back after 読み込み.
    bool ImportThroughTheList(const std::string& file, std::vector<std::string>& listed)
    {
        watchdog_.stop();
        bool imported = false;
        bool chosen = false;
        bool closed = false;
        QPointer<QFileDialog> accepting;
        QTimer driver;
        driver.setInterval(20);
        QObject::connect(&driver, &QTimer::timeout, [&]() {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* chooser = qobject_cast<QFileDialog*>(modal)) {
                chosen = frametest::AnswerFileChooser(chooser, QString::fromStdString(file), accepting) || chosen;
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                boxes_.push_back(box->text().toStdString());
                box->close();
            } else if (auto* list = dynamic_cast<CDlgTaskFilterSet*>(modal)) {
                if (!imported) {
                    imported = true;
                    QMetaObject::invokeMethod(list->ImportButton(), &QPushButton::click, Qt::QueuedConnection);
                } else if (chosen && accepting.isNull() && !closed) {
                    // The chooser is gone: its run has returned, and the list
                    // took the file in before any event came.
                    closed = true;
                    for (int i = 0; i < list->List()->topLevelItemCount(); ++i)
                        listed.push_back(list->List()->topLevelItem(i)->text(0).toStdString());
                    QMetaObject::invokeMethod(list->OkButton(), &QPushButton::click, Qt::QueuedConnection);
                }
            }
        });
        driver.start();
        if (!Trigger(33086))
            return false;
        for (int i = 0; i < 250 && !closed; ++i)
            RunLoop(20);
        RunLoop(100);
        driver.stop();
        watchdog_.start();
        return closed;
    }
    std::vector<std::string> TabTexts() const
    {
        std::vector<std::string> texts;
        QTabBar* tabs = View()->Tabs();
        for (int i = 0; i < tabs->count(); ++i)
            texts.push_back(tabs->tabText(i).toStdString());
        return texts;
    }
};

} // namespace

TEST_F(FilterTabStoryTest, HidingTheSelectedTaskMovesTheSelectionToItsShownFolder)
{
    TaskPtr plan = NewPlan();
    CTask* folder = MakeTask(plan.get(), L"使い方", true);
    MakeTask(folder, L"作成");
    MakeTask(folder, L"削除");
    StartOn(plan);
    CTask* done = Find(L"作成");
    CTask* shownFolder = Find(L"使い方");
    Click(done);
    ASSERT_TRUE(Trigger(frame::kIdComplete));
    ASSERT_FALSE(done->IsNotEnded()) << "the task is finished";
    ASSERT_EQ(Doc()->GetSelectedTask(), done);
    ASSERT_EQ(PaneName().toStdWString(), L"作成");

    // A click on "完了を隠す".
    QTabBar* tabs = View()->Tabs();
    ASSERT_EQ(tabs->tabText(1), QStringLiteral("完了を隠す"));
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
    RunLoop(50);
    ASSERT_EQ(View()->CurrentTab(), 1);
    ASSERT_LT(List()->FindItem(done), 0) << "the tab hides the finished task";

    EXPECT_EQ(Doc()->selection, std::vector<CTask*>{shownFolder});
    EXPECT_EQ(PaneName().toStdWString(), L"使い方") << "the pane shows what the list selects";
    const int focused = List()->FocusedItem();
    ASSERT_GE(focused, 0);
    EXPECT_EQ(List()->ItemTask(focused), shownFolder);
    EXPECT_TRUE(List()->IsItemSelected(focused)) << "the focus frame marks a row that is not selected";

    // Back on "すべて" the finished task shows again; the selection stays.
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(0).center());
    RunLoop(50);
    EXPECT_GE(List()->FindItem(done), 0);
    EXPECT_EQ(Doc()->selection, std::vector<CTask*>{shownFolder});
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

// The filter list reads a filter file in (読み込み) and is closed with OK:
// a filter the program holds already is not added again, and one whose name
// is taken by a different filter comes in under a numbered name, so that
// each tab names one filter.
TEST_F(FilterTabStoryTest, ReadingAFilterFileInAddsNoSecondTabOfAName)
{
    const std::string file = env_.tmp / "filters.vflt";
    ASSERT_TRUE(WriteFilters(file, {NameFilter(L"今週", L"週"), NameFilter(L"急ぎ", L"急"), NameFilter(L"会議", L"会議")}));
    ASSERT_NO_FATAL_FAILURE(StartWithFilters({NameFilter(L"今週", L"週"), NameFilter(L"急ぎ", L"至急")}));
    const std::vector<std::string> before = TabTexts();
    ASSERT_NE(std::find(before.begin(), before.end(), "今週"), before.end());

    std::vector<std::string> listed;
    ASSERT_TRUE(ImportThroughTheList(file, listed)) << "the filter list did not come back after 読み込み";
    EXPECT_EQ(boxes_, std::vector<std::string>{});
    EXPECT_EQ(listed, (std::vector<std::string>{"今週", "急ぎ", "急ぎ (2)", "会議"}));

    // One tab per name.
    const std::vector<std::string> tabs = TabTexts();
    for (const char* name : {"今週", "急ぎ", "急ぎ (2)", "会議"})
        EXPECT_EQ(std::count(tabs.begin(), tabs.end(), name), 1) << name;
}

// 読み込み of a task file chosen by mistake: one box names the file and says
// it is no filter file; the list and the tabs stay as they were.
TEST_F(FilterTabStoryTest, ReadingInAFileOfAnotherKindSaysWhy)
{
    ASSERT_NO_FATAL_FAILURE(StartWithFilters({NameFilter(L"今週", L"週")}));
    const std::vector<std::string> before = TabTexts();

    std::vector<std::string> listed;
    ASSERT_TRUE(ImportThroughTheList(plan_, listed)) << "the filter list did not come back after 読み込み";
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], "フィルタ設定を読み込めません。\n(" + plan_ + ")\n\nフィルタ設定ファイル (拡張子 .vflt) ではありません。");
    EXPECT_EQ(listed, std::vector<std::string>{"今週"});
    EXPECT_EQ(TabTexts(), before);
}
