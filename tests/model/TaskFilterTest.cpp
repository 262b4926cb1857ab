/*
 * Builds filters out of text conditions and checks how the condition tree grows, how it judges
 * tasks and which rows it leaves. Conditions go in through AddCondition, which hands back the node
 * in the filter's own tree; later calls name a place in the tree by that node, not by the
 * condition passed in. Children of one node are alternatives, while a node with children needs one
 * of them to pass as well. The tests share no filter, since each builds its own.
 */
#include "model/TaskFilter.h"

#include "foundation/text/Unicode.h"
#include "model/TaskFilterConditionDate.h"
#include "model/TaskFilterConditionMonth.h"
#include "model/TaskFilterConditionPriority.h"
#include "model/TaskFilterConditionState.h"
#include "model/TaskFilterConditionText.h"
#include "model/XmlDom.h"

#include "TaskFilterSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// ---- filters ------------------------------------------------------------------------------------

TEST_F(FilterSetTest, AddConditionAsSiblingOrChild)
{
    CTaskFilter filter;
    auto a = NameContains(L"a");
    TaskFilterConditionPtr first = filter.AddCondition(nullptr, a.get(), false);
    ASSERT_TRUE(first);
    ASSERT_EQ(filter.GetRoot()->children.size(), 1u);
    EXPECT_EQ(filter.GetRoot()->children[0], first);

    // Child of the selected condition: AND refinement.
    TaskFilterConditionPtr child = filter.AddCondition(first.get(), NameContains(L"b").get(), true);
    ASSERT_TRUE(child);
    ASSERT_EQ(first->children.size(), 1u);
    EXPECT_EQ(first->children[0], child);

    // Sibling of the selected condition: appended to its parent.
    TaskFilterConditionPtr sibling = filter.AddCondition(child.get(), NameContains(L"c").get(), false);
    ASSERT_TRUE(sibling);
    EXPECT_EQ(first->children.size(), 2u);
    TaskFilterConditionPtr top = filter.AddCondition(first.get(), NameContains(L"d").get(), false);
    EXPECT_EQ(filter.GetRoot()->children.size(), 2u);
    EXPECT_EQ(filter.GetRoot()->children[1], top);

    // Refusals: no condition, as-child without a selection, a foreign node.
    EXPECT_EQ(filter.AddCondition(first.get(), nullptr, false), nullptr);
    EXPECT_EQ(filter.AddCondition(nullptr, a.get(), true), nullptr);
    // The filter holds its own node for this condition, the one returned as first, so the pointer
    // passed in earlier counts as foreign although its text is the same.
    EXPECT_EQ(filter.AddCondition(a.get(), NameContains(L"e").get(), false), nullptr);
    EXPECT_EQ(filter.AddCondition(a.get(), NameContains(L"e").get(), true), nullptr);
    EXPECT_EQ(filter.GetRoot()->children.size(), 2u);

    // Evaluation: (a AND (b OR c)) OR d.
    struct Case {
        // "a" fails because its node has children and neither b nor c is in the name; "bc" fails
        // because the children do not count without a.
        const wchar_t* name;
        bool pass;
    } cases[] = {{L"ab", true}, {L"ac", true}, {L"a", false}, {L"d", true}, {L"bc", false}};
    TaskPtr task = CTask::Create();
    for (const Case& c : cases) {
        task->name = c.name;
        EXPECT_EQ(filter.Match(TaskMatchContext{task.get(), nullptr}), c.pass) << c.name;
        EXPECT_EQ(filter.PassesRow(TaskMatchContext{task.get(), nullptr}), c.pass) << c.name;
    }
}

TEST_F(FilterSetTest, CloneIsIndependent)
{
    CTaskFilter source;
    source.name = L"src";
    source.remove_empty = true;
    source.AddCondition(nullptr, NameContains(L"x").get(), false);
    TaskFilterPtr copy = CTaskFilter::Clone(source);
    EXPECT_EQ(copy->name, L"src");
    EXPECT_TRUE(copy->remove_empty);
    ASSERT_EQ(copy->GetRoot()->children.size(), 1u);
    // The copy is changed in depth (a new child) and in place (another text), since a copy that
    // shared its nodes could show either change in the source.
    copy->AddCondition(copy->GetRoot()->children[0].get(), NameContains(L"y").get(), true);
    static_cast<CTaskFilterConditionText&>(*copy->GetRoot()->children[0]).text = L"z";
    EXPECT_TRUE(source.GetRoot()->children[0]->children.empty());
    EXPECT_EQ(static_cast<CTaskFilterConditionText&>(*source.GetRoot()->children[0]).text, L"x");

    // Assign leaves remove_empty alone.
    CTaskFilter other;
    other.Assign(source);
    EXPECT_EQ(other.name, L"src");
    EXPECT_FALSE(other.remove_empty);
}

TEST_F(FilterSetTest, RowsOfAFilterDropEmptyFoldersOnRequest)
{
    // The file node has no name, which is why the expected row lists begin with a bare ";".
    TaskPtr file = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
    file->folder = true;
    TaskPtr keep = CTask::Create(file.get());
    keep->name = L"keep folder";
    keep->folder = true;
    TaskPtr hit = CTask::Create(keep.get());
    hit->name = L"hit";
    TaskPtr empty = CTask::Create(file.get());
    empty->name = L"empty folder";
    empty->folder = true;
    TaskPtr miss = CTask::Create(empty.get());
    miss->name = L"miss";

    for (bool removeEmpty : {false, true}) {
        CTaskFilter filter;
        filter.remove_empty = removeEmpty;
        filter.AddCondition(nullptr, NameContains(L"hit").get(), false);
        TaskRowList rows;
        // The row list holds a plain pointer to the filter, so the filter must live until
        // CollectRows is done.
        rows.filter = &filter;
        file->CollectRows(rows);
        std::wstring names;
        for (const TaskRow& r : rows.rows)
            names += r.task->name + L";";
        // "keep folder" does not match "hit" itself but stays for the task inside it. "miss" is
        // dropped both times; its folder goes only when remove_empty is set.
        EXPECT_EQ(names, removeEmpty ? L";keep folder;hit;" : L";keep folder;hit;empty folder;");
    }
}

} // namespace
