// Copying rows in the running program: a range of rows picked with a click
// and a Shift+click, copied with Ctrl+C and pasted with Ctrl+V, comes out in
// the order the list shows it, and the clipboard holds the names in that
// order too, whichever end of the range was clicked first.
#define VORN_INSTANCE_WORKER ""
#include "tests/frame/PlanStorySupport.h"

#include "document/VornDoc.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <string>

namespace {

class RowCopyStoryTest : public frametest::PlanStoryTest {
protected:
    void ShiftClick(CTask* task)
    {
        ASSERT_GE(List()->FindItem(task), 0) << Utf8FromWide(task->name);
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, Qt::ShiftModifier, NamePoint(task));
        RunLoop(30);
    }
    void Keys(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        QTest::keyClick(List(), key, modifiers);
        RunLoop(30);
    }
    static std::wstring ChildNames(const CTask* folder)
    {
        std::wstring out;
        for (const TaskPtr& child : folder->children)
            out += (out.empty() ? L"" : L",") + child->name;
        return out;
    }
};

} // namespace

TEST_F(RowCopyStoryTest, RowsPickedWithShiftAreCopiedAndPastedInTheListsOrder)
{
    TaskPtr plan = NewPlan();
    CTask* work = MakeTask(plan.get(), L"作業", true);
    MakeTask(work, L"一");
    MakeTask(work, L"二");
    MakeTask(work, L"三");
    MakeTask(plan.get(), L"下から", true);
    MakeTask(plan.get(), L"上から", true);
    StartOn(plan);

    struct Case {
        const char* what;
        const wchar_t* clicked;
        const wchar_t* shiftClicked;
        const wchar_t* target;
    };
    const Case cases[] = {
        {"the first row clicked, the last one Shift+clicked", L"一", L"三", L"上から"},
        {"the last row clicked, the first one Shift+clicked", L"三", L"一", L"下から"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Click(Find(c.clicked));
        ShiftClick(Find(c.shiftClicked));
        ASSERT_EQ(Doc()->selection.size(), 3u);
        Keys(Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("一\n二\n三"));

        CTask* target = Find(c.target);
        Click(target);
        Keys(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(ChildNames(target), L"一,二,三");
        EXPECT_EQ(ChildNames(Find(L"作業")), L"一,二,三") << "the copied rows stay as they were";
    }
}
