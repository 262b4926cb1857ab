// Dragging a task row in the running program: while the row is dragged the
// list shows where it would land (a line between two rows for before and
// after, the target row framed for into), nothing where a drop does
// nothing, and no mark once the pointer leaves the rows or the drag ends.
// The drop lands where the mark said.
#define VORN_INSTANCE_WORKER ""
#include "tests/frame/PlanStorySupport.h"

#include "document/VornDoc.h"
#include "shell/frame/MainFrame.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class RowDragStoryTest : public frametest::PlanStoryTest {
protected:
    using Mark = CVornListCtrl::DropMark;

    // Points in the target's row: its top quarter, middle and bottom quarter.
    QPoint At(const CTask* target, int position) const
    {
        const QRect row = List()->ItemRect(List()->FindItem(target));
        const int x = CVornListCtrl::LabelLeft(target) + 12;
        if (position < 0)
            return {x, row.top() + 1};
        if (position > 0)
            return {x, row.bottom() - 1};
        return {x, row.center().y()};
    }
    void Move(const QPoint& point)
    {
        QTest::mouseMove(List()->viewport(), point);
        RunLoop(20);
    }
    // Whether the viewport shows the highlight colour at the point.
    bool Highlighted(const QPoint& point) const
    {
        const QColor shown = List()->viewport()->grab().toImage().pixelColor(point);
        const QColor mark = List()->palette().color(QPalette::Highlight);
        return std::abs(shown.red() - mark.red()) < 8 && std::abs(shown.green() - mark.green()) < 8 &&
               std::abs(shown.blue() - mark.blue()) < 8;
    }
};

} // namespace

TEST_F(RowDragStoryTest, TheDropPositionShowsWhileTheRowIsDragged)
{
    TaskPtr plan = NewPlan();
    CTask* personal = MakeTask(plan.get(), L"個人", true);
    MakeTask(personal, L"買い物");
    MakeTask(plan.get(), L"予定");
    MakeTask(plan.get(), L"連絡");
    MakeTask(plan.get(), L"メモ");
    StartOn(plan);
    CTask* memo = Find(L"メモ");
    CTask* folder = Find(L"個人");
    CTask* other = Find(L"予定");
    const int column = CVornListCtrl::LabelLeft(folder) + 40;

    QTest::mousePress(List()->viewport(), Qt::LeftButton, Qt::NoModifier, NamePoint(memo));
    RunLoop(20);
    ASSERT_TRUE(List()->IsRowDragging());
    EXPECT_EQ(List()->CurrentDropMark(), Mark{}) << "no mark before the row moves";

    // Into the folder: its row framed.
    Move(At(folder, 0));
    const int folderItem = List()->FindItem(folder);
    EXPECT_EQ(List()->CurrentDropMark(), (Mark{folderItem, 0}));
    const QRect folderRow = List()->ItemRect(folderItem);
    EXPECT_TRUE(Highlighted({column, folderRow.top()})) << "the folder's row is framed";
    EXPECT_TRUE(Highlighted({column, folderRow.bottom()}));
    EXPECT_FALSE(Highlighted({column, folderRow.center().y()})) << "the frame leaves the row readable";

    // Before and after another task: a line on the edge of its row.
    const int otherItem = List()->FindItem(other);
    const QRect otherRow = List()->ItemRect(otherItem);
    Move(At(other, -1));
    EXPECT_EQ(List()->CurrentDropMark(), (Mark{otherItem, -1}));
    EXPECT_TRUE(Highlighted({column, otherRow.top()})) << "a line above the row";
    EXPECT_FALSE(Highlighted({column, folderRow.top()})) << "the folder's frame went";
    Move(At(other, 1));
    EXPECT_EQ(List()->CurrentDropMark(), (Mark{otherItem, 1}));
    EXPECT_TRUE(Highlighted({column, otherRow.bottom()})) << "a line below the row";
    EXPECT_FALSE(Highlighted({column, otherRow.top()}));

    // After the open folder means after all it shows: the line goes under
    // its last child's row, not between the folder and that child.
    Move(At(folder, 1));
    EXPECT_EQ(List()->CurrentDropMark(), (Mark{folderItem, 1}));
    const QRect childRow = List()->ItemRect(List()->FindItem(Find(L"買い物")));
    EXPECT_TRUE(Highlighted({column, childRow.bottom()})) << "a line below the folder's last row";
    EXPECT_FALSE(Highlighted({column, folderRow.bottom()})) << "no line between the folder and its child";

    // On its own row, and before the file's row (a task never stands
    // beside a file): no mark.
    Move(At(memo, 0));
    EXPECT_EQ(List()->CurrentDropMark(), Mark{});
    Move(At(PlanFile(), -1));
    EXPECT_EQ(List()->CurrentDropMark(), Mark{});

    // Out of the list the mark goes; back on the folder it comes again.
    Move(QPoint(-40, folderRow.center().y()));
    EXPECT_EQ(List()->CurrentDropMark(), Mark{});
    Move(At(folder, 0));
    EXPECT_EQ(List()->CurrentDropMark(), (Mark{folderItem, 0}));

    // The drop lands where the mark said, and the mark goes with the drag.
    QTest::mouseRelease(List()->viewport(), Qt::LeftButton, Qt::NoModifier, At(folder, 0));
    RunLoop(30);
    EXPECT_FALSE(List()->IsRowDragging());
    EXPECT_EQ(List()->CurrentDropMark(), Mark{});
    EXPECT_EQ(memo->parent, folder);
    const int row = List()->FindItem(memo);
    ASSERT_GE(row, 0);
    EXPECT_FALSE(Highlighted({column, List()->ItemRect(folderItem).top()})) << "no frame is left behind";
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

TEST_F(RowDragStoryTest, ADragLetGoOutsideTheListLeavesNoMark)
{
    TaskPtr plan = NewPlan();
    CTask* personal = MakeTask(plan.get(), L"個人", true);
    MakeTask(personal, L"買い物");
    MakeTask(plan.get(), L"メモ");
    StartOn(plan);
    CTask* memo = Find(L"メモ");
    CTask* folder = Find(L"個人");
    QTest::mousePress(List()->viewport(), Qt::LeftButton, Qt::NoModifier, NamePoint(memo));
    Move(At(folder, 0));
    ASSERT_EQ(List()->CurrentDropMark().position, 0);
    const QPoint outside(-40, At(folder, 0).y());
    Move(outside);
    QTest::mouseRelease(List()->viewport(), Qt::LeftButton, Qt::NoModifier, outside);
    RunLoop(30);
    EXPECT_FALSE(List()->IsRowDragging());
    EXPECT_EQ(List()->CurrentDropMark(), CVornListCtrl::DropMark{});
    EXPECT_NE(memo->parent, folder) << "nothing moved";
    EXPECT_FALSE(Highlighted({CVornListCtrl::LabelLeft(folder) + 40, List()->ItemRect(List()->FindItem(folder)).top()}));
}

// A drop that would leave the task where it stands (the upper half of the
// row under it, the lower half of the row above it, after the open folder
// just above it) shows no mark and changes nothing: the order stays, the
// file is not marked changed and no undo step is recorded.
TEST_F(RowDragStoryTest, ADropWhereTheTaskStandsShowsNoMarkAndChangesNothing)
{
    struct Case {
        const char* name;
        const wchar_t* dragged;
        const wchar_t* target;
        int position; // -1 the target's top, 0 its middle, 1 its bottom
    };
    const Case cases[] = {
        {"just under the dragged row", L"予定", L"メモ", -1},
        {"the lower half of the row above", L"メモ", L"予定", 1},
        {"after the open folder above it", L"予定", L"個人", 1},
    };
    TaskPtr plan = NewPlan();
    CTask* personal = MakeTask(plan.get(), L"個人", true);
    MakeTask(personal, L"買い物");
    MakeTask(personal, L"本");
    MakeTask(plan.get(), L"予定");
    MakeTask(plan.get(), L"メモ");
    StartOn(plan);
    auto order = [this]() {
        std::vector<std::wstring> names;
        for (const TaskPtr& child : PlanFile()->children) {
            names.push_back(child->name);
            for (const TaskPtr& inner : child->children)
                names.push_back(L"  " + inner->name);
        }
        return names;
    };
    const std::vector<std::wstring> before = order();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTask* dragged = Find(c.dragged);
        CTask* target = Find(c.target);
        ASSERT_NE(dragged, nullptr);
        ASSERT_NE(target, nullptr);
        const OpenFileInfo& record = Doc()->GetFileInfo(PlanFile());
        const size_t undoSteps = Doc()->undo_list.size();
        // Apart from the last case's clicks, so that no press is a double click.
        RunLoop(QApplication::doubleClickInterval() + 50);
        QTest::mousePress(List()->viewport(), Qt::LeftButton, Qt::NoModifier, NamePoint(dragged));
        RunLoop(20);
        ASSERT_TRUE(List()->IsRowDragging());
        // Off the row first, so that the drag has started.
        Move(At(Find(L"買い物"), 0) == At(dragged, 0) ? At(Find(L"メモ"), 0) : At(Find(L"買い物"), 0));
        Move(At(target, c.position));
        EXPECT_EQ(List()->CurrentDropMark(), Mark{}) << "no mark where the drop moves nothing";
        const QRect row = List()->ItemRect(List()->FindItem(target));
        const int column = CVornListCtrl::LabelLeft(target) + 40;
        EXPECT_FALSE(Highlighted({column, c.position < 0 ? row.top() : row.bottom()})) << "no line";
        QTest::mouseRelease(List()->viewport(), Qt::LeftButton, Qt::NoModifier, At(target, c.position));
        RunLoop(30);
        EXPECT_FALSE(List()->IsRowDragging());
        EXPECT_EQ(order(), before);
        EXPECT_EQ(record.changes, record.saved_changes) << "the file is not marked changed";
        EXPECT_EQ(Doc()->undo_list.size(), undoSteps) << "no undo step";
        EXPECT_EQ(Frame()->windowTitle().contains(QStringLiteral(" *")), false);
    }
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}
