/*
 * Checks how the actions stand between the user and the view's commands: Refresh sets their
 * enabled state from the view the getter returns, and a trigger or Run carries the command out.
 */
#include "view/ViewCommandActions.h"

#include "tests/view/ViewCommandSupport.h"

#include <QKeySequence>
#include <QWidget>

using namespace viewcmd;

namespace {

TEST(ViewCommandActions, WithoutAViewEveryActionIsDisabledAndNothingRuns)
{
    QWidget owner;
    ViewCommandActions actions(&owner, []() { return static_cast<CVornView*>(nullptr); });
    actions.Refresh();
    EXPECT_EQ(actions.Actions().size(), ViewCommands().size());
    for (const auto& [id, action] : actions.Actions())
        EXPECT_FALSE(action->isEnabled()) << id;
    EXPECT_FALSE(actions.Run(kNewTask));
    // The accelerators are on the actions, several where the command has them.
    EXPECT_EQ(actions.Action(kCut)->shortcuts(),
              (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+X")), QKeySequence(QStringLiteral("Shift+Del"))}));
    EXPECT_TRUE(owner.actions().contains(actions.Action(kUndo)));
}

using ViewCommandActionsViewTest = ViewCommandTest;

TEST_F(ViewCommandActionsViewTest, ARunnerTakesTheTriggeredCommands)
{
    std::vector<int> ran;
    ViewCommandActions actions(view_.get(), [this]() { return view_.get(); }, [&ran](int id) { ran.push_back(id); });
    // The selection comes first and Refresh second, because a disabled QAction ignores trigger().
    Select({a_});
    actions.Refresh();
    actions.Action(32995)->trigger();
    EXPECT_EQ(ran, std::vector<int>{32995});
    EXPECT_EQ(a_->priority, 0); // the runner decides; it did not run the command
    // Run bypasses the runner and executes the command itself, so the priority rises from 0 to 1
    // only now.
    ASSERT_TRUE(actions.Run(32995));
    EXPECT_EQ(a_->priority, 1);
}

} // namespace
