/*
 * Checks the frame's command, menu and tool bar tables against each other and against the views'
 * table, then checks FrameCommandState, which turns a command id and a FrameUpdateContext into a
 * pair of flags, enabled first and checked second. The plain tests fill that context by hand. The
 * document tests build it anew through the fixture's Context() for each query, so a change to the
 * document, the selection or `named` shows in the next answer without any refresh step.
 */
#include "shell/frame/FrameCommands.h"

#include "shell/frame/FrameTitle.h"
#include "tests/frame/FrameTestSupport.h"

#include "foundation/settings/Profile.h"
#include "view/ViewCommands.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace frame;

TEST(FrameCommands, EveryIdIsOneCommandAndEveryBarEntryHasOne)
{
    std::set<int> ids;
    for (const CommandInfo& c : Commands()) {
        // insert() reports false for an id that is already in the set, so a second table row with
        // the same id fails here.
        EXPECT_TRUE(ids.insert(c.id).second) << "twice: " << c.id;
        // The views' commands have their texts and keys in the views' table.
        EXPECT_FALSE(viewcmd::IsViewCommand(c.id)) << "a view's command in the frame's table: " << c.id;
    }
    // Holds `ids` by reference and is used only after the loop above has filled it. A separator
    // passes although it is no command.
    auto known = [&ids](int id) { return id == kIdSeparator || ids.count(id) || viewcmd::IsViewCommand(id); };
    // The sort menu's id passes here without being a command, since it stands for a whole menu;
    // the entries of that menu are checked through SortMenu() below.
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
    // `ready` keeps its default while all panes are marked visible, so a pane toggle that looked
    // at visibility before readiness would come back checked and fail.
    FrameUpdateContext context;
    context.pane_visible.fill(true);
    for (const CommandInfo& c : Commands())
        EXPECT_EQ(FrameCommandState(c.id, context), (CommandState{false, false})) << c.id;
}

TEST(FrameCommands, FrameStateDecidesTogglesAndLayouts)
{
    // The context keeps only a pointer to the profile, so the profile is declared first and
    // outlives it. Auto save is given no value here and is expected unchecked.
    CProfile profile;
    profile.SetString(L"System", L"InternetAccess", L"true");
    FrameUpdateContext c;
    c.ready = true;
    c.pane_visible = {true, false, true, false, true};
    // Layouts count from zero: 1 checks kIdLayout1 + 1 and leaves its neighbours on both sides
    // unchecked.
    c.layout = 1;
    c.menu_bar = false;
    c.split_open = true;
    c.profile = &profile;
    struct Case {
        int id;
        CommandState state;
    };
    // No document is set in the context, so saving and the begin button are expected disabled,
    // while panes, layouts and exit need none and stay enabled.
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
    // As the frame makes it: the title names the current file, or while
    // nothing is selected the file `named` records as current last.
    FrameUpdateContext Context()
    {
        FrameUpdateContext c;
        c.ready = true;
        c.doc = doc_.get();
        // Worked out again at each call, so a test may change the selection or `named` between two
        // queries and needs no other update.
        c.title_file = TitleFileOf(*doc_, named);
        return c;
    }
    // Left empty, it names no file; the tests without a selection set it to choose the file that
    // the title falls back to.
    TaskRef named;
};

} // namespace

TEST_F(FrameCommandsDocTest, StateButtonsFollowTheFirstSelectedTask)
{
    CTask* file = AddFile(L"仕事", settings_.wfile("work.xhc5"));
    CTask* task = AddTask(file, L"報告");
    doc_->current_file = file;
    doc_->SelectTask(task);
    EXPECT_EQ(FrameCommandState(kIdBegin, Context()), (CommandState{true, false}));
    // An actual begin date alone checks the begin button; the end button stays enabled but
    // unchecked.
    task->begin_act = DateValue(45000.0);
    EXPECT_EQ(FrameCommandState(kIdBegin, Context()), (CommandState{true, true}));
    EXPECT_EQ(FrameCommandState(kIdEnd, Context()), (CommandState{true, false}));
    task->stop = DateValue(45001.0);
    EXPECT_EQ(FrameCommandState(kIdStop, Context()).checked, true);
    // Read-only takes away the check as well as the enabling, although begin_act is still set.
    // Save goes off too, but Save As stays on.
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
    // The selected task lies inside a folder, which is not enough: the selected row itself must be
    // the folder.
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
    // The selection is written directly, so current_file stays the bin that was set above.
    doc_->selection = {task};
    EXPECT_FALSE(FrameCommandState(kIdFileClose, Context()).enabled);
}

// While nothing is selected the title names the file that was current
// last: the file commands act on it, as Save does, unless it is the
// recycle bin or no file is named; the selection's own commands wait for a
// selection.
TEST_F(FrameCommandsDocTest, FileCommandsFollowTheFileTheTitleNamesWhileNothingIsSelected)
{
    CTask* file = AddFile(L"仕事", settings_.wfile("work.xhc5"));
    AddTask(file, L"報告");
    CTask* bin = AddRecycler();
    const int fileCommands[] = {kIdFileSave, kIdFileSaveAs, kIdFileClose, 32889, 32985, kIdCsvImport, kIdOptimize,
                                33125, 33127};
    struct Case {
        const char* what;
        CTask* named; // the file the title names
        bool enabled;
    };
    const Case cases[] = {
        {"a task file", file, true},
        {"the recycle bin", bin, false},
        {"no file", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc_->ClearSelection();
        // A null entry becomes an empty reference, the "no file" case, and is never passed to
        // GetTaskRef.
        named = c.named != nullptr ? doc_->GetTaskRef(c.named) : TaskRef{};
        // With no current file, an enabled command can only owe its state to the file the title
        // names.
        ASSERT_EQ(doc_->current_file, nullptr);
        for (int id : fileCommands)
            EXPECT_EQ(FrameCommandState(id, Context()).enabled, c.enabled) << id;
        // These two depend on the selection, so they stay disabled in all three cases, even with a
        // writable file named.
        EXPECT_FALSE(FrameCommandState(33047, Context()).enabled);
        EXPECT_FALSE(FrameCommandState(kIdBegin, Context()).enabled);
    }
    // A read-only file is not saved in place, nor changed.
    named = doc_->GetTaskRef(file);
    doc_->GetFileInfo(file).writable = false;
    // The nine file commands split here: these five go off with the writable flag, the four in the
    // next loop stay on.
    for (int id : {kIdFileSave, kIdCsvImport, kIdOptimize, 33125, 33127})
        EXPECT_FALSE(FrameCommandState(id, Context()).enabled) << id;
    for (int id : {kIdFileSaveAs, kIdFileClose, 32889, 32985})
        EXPECT_TRUE(FrameCommandState(id, Context()).enabled) << id;
}

// 色の変更 is enabled for one selected task that may be edited, and checked
// only then, by the task's own colour or icon; a file row, several tasks or
// a read-only file leave it disabled and unchecked, whatever colours the
// first of them has.
TEST_F(FrameCommandsDocTest, TaskColorIsCheckedOnlyWhereItIsEnabled)
{
    CTask* file = AddFile(L"仕事", settings_.wfile("work.xhc5"));
    CTask* coloured = AddTask(file, L"色付き");
    CTask* plain = AddTask(file, L"無地");
    CTask* iconOnly = AddTask(file, L"アイコン");
    // The file row gets a colour of its own so that its case shows the row being refused for what
    // it is, not for lacking a colour.
    file->color = 0x10000FFu;
    coloured->bgcolor = 0x100FF00u;
    iconOnly->icon_index = 3;
    doc_->current_file = file;
    struct Case {
        const char* what;
        std::vector<CTask*> selection;
        bool readOnly;
        CommandState state;
    };
    const Case cases[] = {
        {"a task with its own colour", {coloured}, false, {true, true}},
        {"a task with only an icon", {iconOnly}, false, {true, true}},
        {"a task without", {plain}, false, {true, false}},
        {"the file with its own colour", {file}, false, {false, false}},
        {"two tasks, the first coloured", {coloured, plain}, false, {false, false}},
        {"a coloured task of a read-only file", {coloured}, true, {false, false}},
        {"nothing selected", {}, false, {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc_->ClearSelection();
        // Filled directly and in the listed order, which puts the coloured task first in the case
        // with two tasks.
        for (CTask* task : c.selection)
            doc_->selection.push_back(task);
        // Set in both directions on each round; otherwise the read-only case would carry over into
        // the one after it.
        doc_->GetFileInfo(file).writable = !c.readOnly;
        EXPECT_EQ(FrameCommandState(kIdTaskColor, Context()), c.state);
    }
}
