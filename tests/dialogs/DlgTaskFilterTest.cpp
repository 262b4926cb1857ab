// The filter editor: the condition tree grown through the panes.
#include "dialogs/DlgTaskFilter.h"

#include "dialogs/DlgTaskFilterPaneDate.h"
#include "dialogs/DlgTaskFilterPaneState.h"
#include "dialogs/DlgTaskFilterPaneText.h"
#include "model/TaskFilterConditionDate.h"
#include "model/TaskFilterConditionText.h"
#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using testsupport::FakeUiServices;

namespace {

// The fake services and their scope are declared before the dialog. They are therefore in place
// while it is built and still there when it is destroyed.
class DlgTaskFilterTest : public ::testing::Test {
protected:
    DlgTaskFilterTest() : scope_(ui_) {}

    // These casts are unchecked. They rely on the pane index being the kind number used with
    // SelectKind: 0 text, 1 state, 2 date.
    CDlgTaskFilterPaneText& TextPane() { return static_cast<CDlgTaskFilterPaneText&>(*dialog_.Pane(0)); }
    CDlgTaskFilterPaneState& StatePane() { return static_cast<CDlgTaskFilterPaneState&>(*dialog_.Pane(1)); }
    CDlgTaskFilterPaneDate& DatePane() { return static_cast<CDlgTaskFilterPaneDate&>(*dialog_.Pane(2)); }
    // Types a text condition into the text pane and adds it.
    void AddText(const QString& text, QPushButton* button)
    {
        // Selecting a condition can switch the pane, so the text kind is chosen first. The button
        // then decides the place: OR adds a sibling of the selected condition, AND adds a child.
        dialog_.SelectKind(0);
        TextPane().TextEdit()->setText(text);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The root itself is not shown in the tree; its children are the top-level items.
    const TaskFilterConditionPtr& Root() { return dialog_.Filter()->GetRoot(); }
    static std::wstring Text(const TaskFilterConditionPtr& c)
    {
        // Valid only for text conditions. Where another kind is possible, a test checks GetType
        // instead.
        return static_cast<const CTaskFilterConditionText&>(*c).text;
    }

    FakeUiServices ui_;
    ScopedUiServices scope_;
    CDlgTaskFilter dialog_;
};

} // namespace

TEST_F(DlgTaskFilterTest, NewFilterOpensEmpty)
{
    dialog_.show();
    EXPECT_EQ(dialog_.NameEdit()->text(), QStringLiteral("新しいフィルタ"));
    EXPECT_EQ(dialog_.CurrentKind(), 0);
    // Seven kinds are numbered from 0, so index 6 is the last one.
    EXPECT_EQ(dialog_.KindList()->count(), 7);
    EXPECT_EQ(dialog_.KindList()->itemText(6), QStringLiteral("タスク作成日・更新日"));
    EXPECT_EQ(dialog_.Tree()->topLevelItemCount(), 0);
    // AND and Replace both need a selected condition, and an empty tree has none.
    EXPECT_FALSE(dialog_.AddAndButton()->isEnabled());
    EXPECT_FALSE(dialog_.ReplaceButton()->isEnabled());
}

TEST_F(DlgTaskFilterTest, OrAddsSiblingsAndAndAddsChildren)
{
    dialog_.show();
    AddText(QStringLiteral("a"), dialog_.AddOrButton());
    ASSERT_EQ(Root()->children.size(), 1u);
    // A condition added at the top level becomes the selected one. This lets AND put "b" under "a"
    // without a further selection.
    EXPECT_EQ(dialog_.SelectedCondition(), Root()->children[0].get());
    EXPECT_TRUE(dialog_.AddAndButton()->isEnabled());
    AddText(QStringLiteral("b"), dialog_.AddAndButton());
    ASSERT_EQ(Root()->children[0]->children.size(), 1u);
    EXPECT_EQ(Text(Root()->children[0]->children[0]), L"b");
    // Nothing is selected after adding below the top level.
    EXPECT_EQ(dialog_.SelectedCondition(), nullptr);
    EXPECT_FALSE(dialog_.AddAndButton()->isEnabled());
    // OR beside a nested item: a sibling under the same parent.
    ASSERT_TRUE(dialog_.SelectCondition(Root()->children[0]->children[0].get()));
    // With "b" selected, OR adds "c" after it under "a" and not at the top level.
    AddText(QStringLiteral("c"), dialog_.AddOrButton());
    ASSERT_EQ(Root()->children[0]->children.size(), 2u);
    EXPECT_EQ(Text(Root()->children[0]->children[1]), L"c");
    // The tree shows every node, expanded.
    QTreeWidgetItem* top = dialog_.Tree()->topLevelItem(0);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->childCount(), 2);
    EXPECT_TRUE(top->isExpanded());
    EXPECT_EQ(top->text(0).toStdWString(), Root()->children[0]->GetDescription());
}

TEST_F(DlgTaskFilterTest, ReplaceKeepsTheChildrenAndDeleteTakesTheSubtree)
{
    dialog_.show();
    AddText(QStringLiteral("first"), dialog_.AddOrButton());
    AddText(QStringLiteral("second"), dialog_.AddOrButton());
    // "second" is selected after being added, so "child" goes under it. That leaves nothing
    // selected, which is why the test has to select "second" again before it can replace it.
    AddText(QStringLiteral("child"), dialog_.AddAndButton());
    ASSERT_TRUE(dialog_.SelectCondition(Root()->children[1].get()));
    // Replace by a condition of another kind.
    dialog_.SelectKind(1);
    // The replacement takes over both the position and the children: the state condition stands at
    // index 1 and holds "child", while "first" is untouched.
    QTest::mouseClick(dialog_.ReplaceButton(), Qt::LeftButton);
    ASSERT_EQ(Root()->children.size(), 2u);
    EXPECT_EQ(Root()->children[1]->GetType(), kConditionState);
    ASSERT_EQ(Root()->children[1]->children.size(), 1u);
    EXPECT_EQ(Text(Root()->children[1]->children[0]), L"child");
    EXPECT_EQ(Text(Root()->children[0]), L"first");

    ASSERT_TRUE(dialog_.SelectCondition(Root()->children[1].get()));
    // "child" goes with its parent, so only "first" is left.
    QTest::mouseClick(dialog_.DeleteButton(), Qt::LeftButton);
    ASSERT_EQ(Root()->children.size(), 1u);
    EXPECT_EQ(Text(Root()->children[0]), L"first");
    ASSERT_TRUE(dialog_.SelectCondition(Root()->children[0].get()));
    // The key has to delete the selected condition just as the button does.
    QTest::keyClick(dialog_.Tree(), Qt::Key_Delete);
    EXPECT_TRUE(Root()->children.empty());
}

TEST_F(DlgTaskFilterTest, SelectingAnItemShowsItsPaneWithItsValues)
{
    dialog_.show();
    dialog_.SelectKind(2);
    DatePane().BeginEdit()->setDate(QDate(2024, 3, 1));
    DatePane().EndEdit()->setDate(QDate(2024, 3, 31));
    QTest::mouseClick(dialog_.AddOrButton(), Qt::LeftButton);
    dialog_.SelectKind(1);
    QTest::mouseClick(dialog_.AddOrButton(), Qt::LeftButton);
    // The date pane shows other dates now; selecting the date item loads it.
    dialog_.SelectKind(2);
    // The pane is moved to another year on purpose. If selecting the item did not load its values,
    // this date would still be there and the check below would fail.
    DatePane().BeginEdit()->setDate(QDate(2025, 1, 1));
    ASSERT_TRUE(dialog_.SelectCondition(Root()->children[0].get()));
    EXPECT_EQ(dialog_.CurrentKind(), 2);
    EXPECT_EQ(DatePane().BeginEdit()->date(), QDate(2024, 3, 1));
    // Selecting the state item also switches the kind back from 2 to 1.
    ASSERT_TRUE(dialog_.SelectCondition(Root()->children[1].get()));
    EXPECT_EQ(dialog_.CurrentKind(), 1);
}

TEST_F(DlgTaskFilterTest, OkAsksWhenThePaneDiffersFromTheSelection)
{
    // The unchanged case has the answer Yes ready, but no question may come up, so that answer
    // must have no effect.
    struct Case {
        const char* name;
        bool change;
        MsgAnswer answer;
        const wchar_t* stored;
    } cases[] = {
        {"unchanged", false, MsgAnswer::Yes, L"old"},
        {"changed, No", true, MsgAnswer::No, L"old"},
        {"changed, Yes", true, MsgAnswer::Yes, L"new"},
    };
    for (const Case& c : cases) {
        // Each case has its own services, which stand in for the fixture's while the round lasts,
        // so the box count starts at 0 and the answer can differ.
        FakeUiServices ui;
        ScopedUiServices scope(ui);
        ui.answer = c.answer;
        CDlgTaskFilter dialog;
        dialog.show();
        dialog.NameEdit()->setText(QStringLiteral("name"));
        auto& pane = static_cast<CDlgTaskFilterPaneText&>(*dialog.Pane(0));
        pane.TextEdit()->setText(QStringLiteral("old"));
        // Adding selects the new condition, so text typed afterwards differs from the stored one.
        // This is the difference that OK asks about.
        QTest::mouseClick(dialog.AddOrButton(), Qt::LeftButton);
        if (c.change)
            pane.TextEdit()->setText(QStringLiteral("new"));
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
        // Either answer closes the dialog. No gives up only the change in the pane, and Yes stores
        // it in the selected condition.
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.name;
        EXPECT_EQ(ui.boxes.size(), c.change ? 1u : 0u) << c.name;
        if (c.change) {
            EXPECT_EQ(ui.boxes[0].caption, L"選択中の条件が変更されています") << c.name;
            EXPECT_EQ(ui.boxes[0].buttons, MsgButtons::YesNo) << c.name;
        }
        const auto& root = dialog.Filter()->GetRoot();
        ASSERT_EQ(root->children.size(), 1u) << c.name;
        EXPECT_EQ(static_cast<const CTaskFilterConditionText&>(*root->children[0]).text, c.stored) << c.name;
        EXPECT_EQ(dialog.Filter()->name, L"name") << c.name;
    }
}

TEST_F(DlgTaskFilterTest, EmptyNameKeepsTheDialogOpen)
{
    dialog_.show();
    dialog_.NameEdit()->clear();
    dialog_.RemoveEmptyCheck()->setChecked(true);
    QTest::mouseClick(dialog_.OkButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog_.isVisible());
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].text, L"名称が入力されていません");
    EXPECT_EQ(ui_.boxes[0].icon, MsgIcon::Error);
    // The name is checked before anything goes into the filter, so the box ticked above has not
    // reached it.
    EXPECT_FALSE(dialog_.Filter()->remove_empty);
    EXPECT_EQ(dialog_.NameEdit()->maxLength(), 80);
}
