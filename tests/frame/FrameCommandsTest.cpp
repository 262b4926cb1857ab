#include "shell/frame/FrameCommands.h"

#include "tests/frame/FrameTestSupport.h"

#include "foundation/settings/Profile.h"
#include "view/ViewCommands.h"

#include <gtest/gtest.h>

#include <set>

using namespace frame;

TEST(FrameCommands, EveryIdIsOneCommandAndEveryBarEntryHasOne)
{
    std::set<int> ids;
    for (const CommandInfo& c : Commands()) {
        EXPECT_TRUE(ids.insert(c.id).second) << "twice: " << c.id;
        // The views' commands have their texts and keys in the views' table.
        EXPECT_FALSE(viewcmd::IsViewCommand(c.id)) << "a view's command in the frame's table: " << c.id;
    }
    auto known = [&ids](int id) { return id == kIdSeparator || ids.count(id) || viewcmd::IsViewCommand(id); };
    for (const MenuInfo& m : MainMenu())
        for (int id : m.items)
            EXPECT_TRUE(id == kIdSortMenu || known(id)) << id;
    for (int id : SortMenu().items)
        EXPECT_TRUE(known(id)) << id;
    for (int id : ToolBarButtons())
        EXPECT_TRUE(known(id)) << id;
    // The tool bar's 35 entries.
    EXPECT_EQ(ToolBarButtons().size(), 35u);
    // Removed from the menu bar at creation.
    for (const MenuInfo& m : MainMenu())
        for (int removed : {33142, 33147, 33148, 32967})
            EXPECT_EQ(std::count(m.items.begin(), m.items.end(), removed), 0);
}

TEST(FrameCommands, EverythingIsDisabledUntilTheFrameIsReady)
{
    FrameUpdateContext context;
    context.pane_visible.fill(true);
    for (const CommandInfo& c : Commands())
        EXPECT_EQ(FrameCommandState(c.id, context), (CommandState{false, false})) << c.id;
}

TEST(FrameCommands, FrameStateDecidesTogglesAndLayouts)
{
    CProfile profile;
    profile.SetString(L"System", L"InternetAccess", L"true");
    FrameUpdateContext c;
    c.ready = true;
    c.pane_visible = {true, false, true, false, true};
    c.layout = 1;
    c.menu_bar = false;
    c.split_open = true;
    c.profile = &profile;
    struct Case {
        int id;
        CommandState state;
    };
    const Case cases[] = {
        {kIdPaneToDo, {true, true}},        {kIdPaneProperty, {true, false}}, {kIdPaneNetwork, {true, true}},
        {kIdPaneProperty2, {true, false}},  {kIdPaneShortcut, {true, true}},  {kIdLayout1, {true, false}},
        {kIdLayout1 + 1, {true, true}},     {kIdLayout1 + 2, {true, false}},  {kIdMenuBar, {true, false}},
        {kIdSplitView, {true, true}},       {kIdNetSync, {true, true}},       {kIdAutoSave, {true, false}},
        {kIdFileSave, {false, false}},      {kIdFileSaveAs, {false, false}},  {kIdBegin, {false, false}},
        {kIdAppExit, {true, false}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(FrameCommandState(k.id, c), k.state) << k.id;
}

namespace {

class FrameCommandsDocTest : public VornDocTest {
protected:
    FrameUpdateContext Context()
    {
        FrameUpdateContext c;
        c.ready = true;
        c.doc = doc_.get();
        return c;
    }
};

} // namespace

TEST_F(FrameCommandsDocTest, StateButtonsFollowTheFirstSelectedTask)
{
    CTask* file = AddFile(L"仕事", settings_.wfile("work.xhc5"));
    CTask* task = AddTask(file, L"報告");
    doc_->current_file = file;
    doc_->SelectTask(task);
    EXPECT_EQ(FrameCommandState(kIdBegin, Context()), (CommandState{true, false}));
    task->begin_act = DateValue(45000.0);
    EXPECT_EQ(FrameCommandState(kIdBegin, Context()), (CommandState{true, true}));
    EXPECT_EQ(FrameCommandState(kIdEnd, Context()), (CommandState{true, false}));
    task->stop = DateValue(45001.0);
    EXPECT_EQ(FrameCommandState(kIdStop, Context()).checked, true);
    doc_->current_file_read_only = true;
    EXPECT_EQ(FrameCommandState(kIdBegin, Context()), (CommandState{false, false}));
    EXPECT_EQ(FrameCommandState(kIdFileSave, Context()).enabled, false);
    EXPECT_EQ(FrameCommandState(kIdFileSaveAs, Context()).enabled, true);
}

TEST_F(FrameCommandsDocTest, FolderCommandsNeedAWritableSelectedFolder)
{
    CTask* file = AddFile(L"仕事", settings_.wfile("work.xhc5"));
    CTask* folder = AddTask(file, L"案件", true);
    CTask* task = AddTask(folder, L"報告");
    doc_->current_file = file;
    doc_->SelectTask(task);
    EXPECT_FALSE(FrameCommandState(33047, Context()).enabled);
    doc_->ClearSelection();
    doc_->SelectTask(folder);
    EXPECT_TRUE(FrameCommandState(33047, Context()).enabled);
    EXPECT_TRUE(FrameCommandState(kIdFileClose, Context()).enabled);
}

TEST_F(FrameCommandsDocTest, TheRecycleBinCannotBeSavedOrClosed)
{
    CTask* bin = AddRecycler();
    doc_->current_file = bin;
    EXPECT_FALSE(FrameCommandState(kIdFileSave, Context()).enabled);
    EXPECT_FALSE(FrameCommandState(32889, Context()).enabled);
    CTask* task = AddTask(bin, L"ごみ");
    doc_->selection = {task};
    EXPECT_FALSE(FrameCommandState(kIdFileClose, Context()).enabled);
}
