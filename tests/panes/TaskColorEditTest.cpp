/*
 * Tests EditSelectedTaskColor by putting a scripted dialog in the place of the real one. The
 * function fills a TaskColorValues from the selected task, hands it to the dialog, and on OK
 * stores what differs as one undo step and sends a change notice. The script edits the values as a
 * user would and keeps a copy of what it was given, so the tests can check both directions.
 * SelectedTaskHasOwnColor is checked on the same selection.
 */
#include "panes/TaskColorEdit.h"

#include "panes/PageDialogs.h"
#include "tests/panes/PageTestSupport.h"

#include <functional>

namespace {

// Answers the colour dialog with a scripted edit of the values it was
// given, and records what it was given.
class ScriptedColorDialog : public PageDialogs {
public:
    // The dialogs are reached through one global pointer, so the object registers itself for its
    // lifetime and clears the pointer when it goes.
    ScriptedColorDialog() { SetPageDialogs(this); }
    ~ScriptedColorDialog() override { SetPageDialogs(nullptr); }
    bool EditTaskColor(TaskColorValues& values) override
    {
        // Copied before the edit, so the record shows what the dialog was opened with.
        given.push_back(values);
        if (!edit)
            return false;
        edit(values);
        return true;
    }
    std::vector<TaskColorValues> given;
    std::function<void(TaskColorValues&)> edit; // empty: Cancel
};

// As a member, the dialog is registered before a test body starts and removed before the base
// fixture is torn down.
class TaskColorEditTest : public panestest::TaskPageTest {
protected:
    ScriptedColorDialog dialog_;
};

} // namespace

// An untouched task hands the dialog colour 0 and icon -1, its values for none. One Undo restores
// the colour, icon and flag together.
TEST_F(TaskColorEditTest, OkStoresColoursFlagAndIconAsOneUndoStep)
{
    Select(task_);
    dialog_.edit = [](TaskColorValues& v) {
        v.color = 0xFF0000FFu;
        v.bgcolor = 0;
        v.color_while_open = true;
        v.icon = 3;
    };
    ASSERT_TRUE(EditSelectedTaskColor(*doc_));
    ASSERT_EQ(dialog_.given.size(), 1u);
    EXPECT_EQ(dialog_.given[0].color, 0u);
    EXPECT_EQ(dialog_.given[0].icon, -1);
    EXPECT_FALSE(dialog_.given[0].folder);
    EXPECT_EQ(task_->color, 0xFF0000FFu);
    EXPECT_EQ(task_->bgcolor, 0u);
    EXPECT_TRUE(task_->color_active);
    EXPECT_EQ(task_->icon_index, 3);
    EXPECT_EQ(UndoSteps(), 1u);
    EXPECT_EQ(main_.Kinds(), std::vector<DocChangeKind>{DocChangeKind::Tasks});
    EXPECT_EQ(main_.sent.back().wParam, 0u);
    EXPECT_TRUE(SelectedTaskHasOwnColor(*doc_));

    doc_->Undo();
    EXPECT_EQ(task_->color, 0u);
    EXPECT_EQ(task_->icon_index, -1);
    EXPECT_FALSE(task_->color_active);
}

// The dialog's icon 0 is stored as -1. After that an OK without any edit answers false, just as
// Cancel does, and the undo list stays at one step.
TEST_F(TaskColorEditTest, IconZeroMeansNoIconAndUnchangedValuesStoreNothing)
{
    Select(task_);
    task_->icon_index = 2;
    dialog_.edit = [](TaskColorValues& v) { v.icon = 0; };
    ASSERT_TRUE(EditSelectedTaskColor(*doc_));
    EXPECT_EQ(task_->icon_index, -1);
    EXPECT_EQ(UndoSteps(), 1u);

    dialog_.edit = [](TaskColorValues&) {};
    EXPECT_FALSE(EditSelectedTaskColor(*doc_));
    EXPECT_EQ(UndoSteps(), 1u);
    dialog_.edit = nullptr; // Cancel
    EXPECT_FALSE(EditSelectedTaskColor(*doc_));
    EXPECT_EQ(UndoSteps(), 1u);
}

// The dialog is given the flag as off even though the folder has it on. An OK without an edit
// therefore still changes the folder and makes an undo step, while its colour stays.
TEST_F(TaskColorEditTest, AFoldersFlagGoesOffAndIsClearedByOk)
{
    Select(folder_);
    folder_->color = 0xFF00FF00u;
    folder_->color_active = true;
    dialog_.edit = [](TaskColorValues&) {};
    ASSERT_TRUE(EditSelectedTaskColor(*doc_));
    ASSERT_EQ(dialog_.given.size(), 1u);
    EXPECT_TRUE(dialog_.given[0].folder);
    EXPECT_FALSE(dialog_.given[0].color_while_open);
    // The flag is stored as the dialog showed it.
    EXPECT_FALSE(folder_->color_active);
    EXPECT_EQ(folder_->color, 0xFF00FF00u);
    EXPECT_EQ(UndoSteps(), 1u);
}

// The refusal has to come before the dialog opens, so besides the false result the test requires
// that no values were ever handed over.
TEST_F(TaskColorEditTest, RefusedWhereThePropertiesMayNotBeEdited)
{
    struct Case {
        const char* label;
        std::function<void()> arrange;
    };
    const UserNameList me = MakeUsers({L"me"});
    host_.users = &me;
    const Case cases[] = {
        {"no selection", [this]() { Select(nullptr); }},
        {"two tasks", [this]() { doc_->selection = {task_, folder_}; }},
        {"a file node", [this]() { Select(file_); }},
        {"a read-only file",
         [this]() {
             Select(task_);
             Record(file_).writable = false;
         }},
        {"editing restricted to others",
         [this]() {
             Select(task_);
             task_->owners = MakeUsers({L"other"}, kOwnerRestrictEdit);
         }},
    };
    dialog_.edit = [](TaskColorValues& v) { v.icon = 1; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.arrange();
        EXPECT_FALSE(EditSelectedTaskColor(*doc_));
        // Undoes what a case arranged, so that the next one is refused for its own reason and not
        // for one left behind.
        Record(file_).writable = true;
        task_->owners = UserNameList();
    }
    EXPECT_TRUE(dialog_.given.empty());
    EXPECT_EQ(UndoSteps(), 0u);
}

// In the task itself -1 is the value for no icon, so 0 already counts as one. A background colour
// alone is enough too, but a selection of two tasks never has an own colour.
TEST_F(TaskColorEditTest, OwnColourCountsTheIconToo)
{
    Select(task_);
    EXPECT_FALSE(SelectedTaskHasOwnColor(*doc_));
    task_->icon_index = 0;
    EXPECT_TRUE(SelectedTaskHasOwnColor(*doc_));
    task_->icon_index = -1;
    task_->bgcolor = 0xFF000000u;
    EXPECT_TRUE(SelectedTaskHasOwnColor(*doc_));
    doc_->selection = {task_, folder_};
    EXPECT_FALSE(SelectedTaskHasOwnColor(*doc_));
}
