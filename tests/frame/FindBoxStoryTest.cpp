// The find box of the running program's tool bar: the searched text typed,
// Return pressed where the window sends it (the box), and what the list then
// shows: one match further on each Return, full-width and half-width kana
// alike, among the rows the list shows (not inside closed folders), a found
// folder opened.
#include "shell/ShellApp.h"
#include "shell/frame/FrameShellHost.h"
#include "shell/frame/FrameViewHost.h"
#include "shell/frame/MainFrame.h"

#include "document/DocChange.h"
#include "document/VornDoc.h"
#include "foundation/io/FileApi.h"
#include "foundation/text/Unicode.h"
#include "model/Calendar.h"
#include "model/Task.h"
#include "model/TaskFile.h"
#include "view/VornListCtrl.h"
#include "view/VornView.h"

// The instance worker is not needed here.
#define VORN_INSTANCE_WORKER ""
#include "tests/document/TaskFileWriting.h"
#include "tests/frame/ProgramRun.h"
#include "tests/shell/ShellTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

TaskPtr AddTask(CTask* parent, const wchar_t* name, bool folder = false)
{
    TaskPtr task = CTask::Create(parent, parent->children.empty() ? nullptr : parent->children.back().get());
    task->name = name;
    task->folder = folder;
    return task;
}

// The plan: "はじめ", the folder "資料" with "ガイド 1" and "ｶﾞｲﾄﾞ 2"
// (half-width), the closed folder "ガイド集" with "ガイド 3", the closed
// folder "保管" with "ガイド 4".
void WritePlan(const std::string& path)
{
    TaskPtr file = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
    file->folder = true;
    file->open = true;
    AddTask(file.get(), L"はじめ");
    TaskPtr papers = AddTask(file.get(), L"資料", true);
    AddTask(papers.get(), L"ガイド 1");
    AddTask(papers.get(), L"ｶﾞｲﾄﾞ 2");
    TaskPtr guides = AddTask(file.get(), L"ガイド集", true);
    AddTask(guides.get(), L"ガイド 3");
    TaskPtr store = AddTask(file.get(), L"保管", true);
    AddTask(store.get(), L"ガイド 4");
    OpenFileInfo info;
    info.calendar = std::make_shared<CCalendar>();
    ASSERT_TRUE(testsupport::WriteTaskTree(WidePath(path), file, info));
}

class FindBoxStoryTest : public frametest::RunningProgramTest {
protected:
    void Start()
    {
        Install();
        const std::string plan = env_.tmp / "docs/plan.xhc5";
        WritePlan(plan);
        Launch(plan);
    }

    CVornListCtrl* List() const { return Frame()->Views()->ActiveView()->List(); }

    // The task of that name anywhere in the document.
    CTask* Named(const std::wstring& name) const
    {
        std::vector<CTask*> all;
        Doc()->root->CollectTasks(all, false);
        for (CTask* task : all)
            if (task->name == name)
                return task;
        return nullptr;
    }

    // Return in the find box with `text` in it.
    void FindWithReturn(const QString& text)
    {
        QComboBox* box = Frame()->GetFindComboBox();
        ASSERT_NE(box, nullptr);
        box->setFocus();
        box->setEditText(text);
        QTest::keyClick(box, Qt::Key_Return);
        RunLoop(30);

    }

};

} // namespace

TEST_F(FindBoxStoryTest, EachReturnFindsTheNextShownMatchAndOpensAFoundFolder)
{
    Start();
    CTask* first = Named(L"はじめ");
    ASSERT_NE(first, nullptr);
    Named(L"資料")->open = true;
    for (const wchar_t* folder : {L"ガイド集", L"保管"})
        Named(folder)->open = false;
    Doc()->ClearSelection();
    Doc()->SelectTask(first);
    Doc()->ResetTaskCache();
    AnnounceTasksChanged();
    List()->SelectFromDocument(true);
    RunLoop(30);
    ASSERT_GE(List()->FindItem(Named(L"ガイド 1")), 0);
    ASSERT_LT(List()->FindItem(Named(L"ガイド 3")), 0) << "the folders are not closed";

    struct Step {
        const wchar_t* text;
        const wchar_t* found;
    };
    // Full-width "ガイド" finds the half-width "ｶﾞｲﾄﾞ" too; the folder
    // "ガイド集" matches and opens when found, so its task comes next; the
    // task in the closed "保管" is passed over and the search wraps.
    const Step steps[] = {
        {L"ガイド", L"ガイド 1"},
        {L"ガイド", L"ｶﾞｲﾄﾞ 2"},
        {L"ガイド", L"ガイド集"},
        {L"ｶﾞｲﾄﾞ", L"ガイド 3"},
        {L"ｶﾞｲﾄﾞ", L"ガイド 1"},
    };
    for (const Step& step : steps) {
        FindWithReturn(QString::fromStdWString(step.text));
        CTask* selected = Doc()->GetSelectedTask();
        ASSERT_NE(selected, nullptr);
        EXPECT_EQ(selected->name, step.found);
        EXPECT_GE(List()->FindItem(selected), 0) << "no row for the found task";
    }
    EXPECT_TRUE(Named(L"ガイド集")->open);
    EXPECT_FALSE(Named(L"保管")->open);
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}
