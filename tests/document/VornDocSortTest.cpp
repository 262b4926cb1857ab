/*
 * Checks how CVornDoc gives a folder's children a new order, by a sort key or by reversing the
 * selected tasks. The fixture builds one file holding one folder; a test fills the folder, acts
 * through the document and reads the result back as a comma-separated string. Both operations work
 * on the document's current selection, so that has to be set before the call, and both return
 * false when they refuse to act. A reordering becomes one undo step when the parent folder is
 * noted before it and committed after it.
 */
#include "tests/document/DocumentTestSupport.h"

#include "model/TaskFilter.h"
#include "model/TaskFilterConditionText.h"

namespace {

class VornDocSortTest : public VornDocTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the nodes added next go into the document it
        // prepares.
        VornDocTest::SetUp();
        file_ = AddFile(L"A");
        folder_ = AddTask(file_, L"folder", true);
        doc_->ResetTaskCache();
    }
    // Children of the folder named by the list.
    std::vector<CTask*> Fill(std::initializer_list<const wchar_t*> names)
    {
        std::vector<CTask*> tasks;
        for (const wchar_t* name : names)
            tasks.push_back(AddTask(folder_, name));
        return tasks;
    }
    // Joins the child names in their present order, for example "a,b,c". A null argument stands
    // for the fixture's folder, and an empty folder gives an empty string.
    std::wstring Order(const CTask* folder = nullptr) const
    {
        std::wstring out;
        for (const TaskPtr& child : (folder ? folder : folder_)->children) {
            if (!out.empty())
                out += L",";
            out += child->name;
        }
        return out;
    }
    // Selects the folder alone before sorting. Without the clearing, tasks selected earlier in a
    // test would stay in the selection and SortTask would work on something else.
    bool Sort(int key, const CVornDoc::SortScope& scope = CVornDoc::SortScope::All())
    {
        doc_->ClearSelection();
        doc_->SelectTask(folder_);
        return doc_->SortTask(scope, key);
    }

    // The tree under the document's root owns these nodes; the raw pointers are good as long as
    // the nodes stay in it.
    CTask* file_ = nullptr;
    CTask* folder_ = nullptr;
};

TEST_F(VornDocSortTest, NamesSortUpThenDownThenUpAgain)
{
    // The direction follows from the order found: b,c,a is not ascending, so it is sorted up;
    // a,b,c already is, so it is turned round; c,b,a is not ascending again, so the third call
    // sorts up.
    Fill({L"b", L"c", L"a"});
    EXPECT_TRUE(Sort(CVornDoc::kSortByName));
    EXPECT_EQ(Order(), L"a,b,c");
    EXPECT_TRUE(Sort(CVornDoc::kSortByName));
    EXPECT_EQ(Order(), L"c,b,a");
    EXPECT_TRUE(Sort(CVornDoc::kSortByName));
    EXPECT_EQ(Order(), L"a,b,c");
}

TEST_F(VornDocSortTest, TextsCompareByUtf16CodeUnits)
{
    // U+20B9F is the pair D842 DF9F in UTF-16: below U+FF71 there, although
    // its code point is above. A prefix comes before the longer text.
    Fill({L"ｱ", L"\U00020B9F", L"abc", L"ab", L"Z", L"a"});
    EXPECT_TRUE(Sort(CVornDoc::kSortByName));
    EXPECT_EQ(Order(), L"Z,a,ab,abc,\U00020B9F,ｱ");
}

TEST_F(VornDocSortTest, AnAscendingFolderIsReversedAtOnce)
{
    // No earlier sort is needed for the reversal. The children already stand in ascending order,
    // and that alone decides it.
    Fill({L"a", L"b", L"c"});
    EXPECT_TRUE(Sort(CVornDoc::kSortByName));
    EXPECT_EQ(Order(), L"c,b,a");
}

TEST_F(VornDocSortTest, EqualTextsKeepTheirOrderAndSwapWhenReversed)
{
    std::vector<CTask*> tasks = Fill({L"same", L"same", L"other"});
    tasks[0]->comment = L"first";
    EXPECT_TRUE(Sort(CVornDoc::kSortByName));
    // The sort is stable: "other" moves to the front and the two equal names follow in their old
    // order. The check compares pointers, since the names cannot tell the two apart.
    EXPECT_EQ(folder_->children[1].get(), tasks[0]);
    EXPECT_EQ(folder_->children[2].get(), tasks[1]);
    EXPECT_TRUE(Sort(CVornDoc::kSortByName));
    // The second sort reverses the whole row instead of sorting downwards with ties kept, so the
    // equal pair changes places as well.
    EXPECT_EQ(folder_->children[0].get(), tasks[1]);
    EXPECT_EQ(folder_->children[1].get(), tasks[0]);
}

TEST_F(VornDocSortTest, PrioritiesSortAsTheirDecimalTexts)
{
    const std::vector<CTask*> tasks = Fill({L"urgent", L"A", L"B", L"C", L"D"});
    const TaskPriority priorities[] = {2, 1, 0, -1, -2};
    for (size_t i = 0; i < tasks.size(); ++i)
        tasks[i]->priority = priorities[i];
    // As texts the values are "2", "1", "0", "-1" and "-2". The minus sign comes before the
    // digits, and "-1" before "-2", which puts C (-1) ahead of D (-2) although -2 is the smaller
    // number.
    EXPECT_TRUE(Sort(CVornDoc::kSortByPriority));
    EXPECT_EQ(Order(), L"C,D,B,A,urgent");
    EXPECT_TRUE(Sort(CVornDoc::kSortByPriority));
    EXPECT_EQ(Order(), L"urgent,A,B,D,C");
}

TEST_F(VornDocSortTest, DatesSortEarliestFirstWithUndatedChildrenLast)
{
    const std::vector<CTask*> tasks = Fill({L"none1", L"plan20", L"act8", L"stop12", L"none2", L"plan18"});
    tasks[1]->begin = DateValue::FromDate(2024, 5, 20);
    tasks[1]->end = DateValue::FromDate(2024, 5, 22);
    // The actual begin counts when it is earlier than the plan.
    tasks[2]->begin = DateValue::FromDate(2024, 5, 25);
    tasks[2]->end = DateValue::FromDate(2024, 5, 26);
    tasks[2]->begin_act = DateValue::FromDate(2024, 5, 8);
    // A stop date is enough to place a task that has no begin or end.
    tasks[3]->stop = DateValue::FromDate(2024, 5, 12);
    tasks[5]->begin = DateValue::FromDate(2024, 5, 18);
    tasks[5]->end = DateValue::FromDate(2024, 5, 18);
    EXPECT_TRUE(Sort(CVornDoc::kSortByDate));
    // The dates compared are 8, 12, 18 and 20 May. The two undated children go behind them and
    // keep their order, none1 before none2.
    EXPECT_EQ(Order(), L"act8,stop12,plan18,plan20,none1,none2");
}

TEST_F(VornDocSortTest, DatesOfASubfolderComeFromItsChildren)
{
    CTask* late = AddTask(folder_, L"late");
    late->begin = DateValue::FromDate(2024, 6, 1);
    late->end = late->begin;
    // The subfolder gets no date of its own. Its key is 20 May, taken from the inner task, which
    // beats 1 June and moves it ahead of "late".
    CTask* sub = AddTask(folder_, L"sub", true);
    CTask* inner = AddTask(sub, L"inner");
    inner->begin = DateValue::FromDate(2024, 5, 20);
    inner->end = inner->begin;
    EXPECT_TRUE(Sort(CVornDoc::kSortByDate));
    EXPECT_EQ(Order(), L"sub,late");
}

TEST_F(VornDocSortTest, StatusAndUserColumnsSortByTheirTexts)
{
    const std::vector<CTask*> tasks = Fill({L"done", L"stored", L"plain", L"late"});
    const DateValue past = DateValue::FromDate(2024, 5, 1);
    tasks[0]->end_act = past;     // 完了 (U+5B8C)
    tasks[1]->SetUserValue(0, L"保留"); // U+4FDD
    tasks[3]->begin = past;       // 遅延 (U+9045)
    tasks[3]->end = past;
    // The task fields were written directly, so values cached from before are dropped ahead of the
    // sort by status.
    doc_->ResetTaskCache();
    EXPECT_TRUE(Sort(0));
    EXPECT_EQ(Order(), L"plain,stored,done,late");

    // Key k sorts by user value k: the column after the status.
    tasks[0]->SetUserValue(2, L"2");
    tasks[1]->SetUserValue(2, L"3");
    tasks[2]->SetUserValue(2, L"1");
    // This value goes into column 1, so "late" has nothing in column 2 and sorts before "1", "2"
    // and "3".
    tasks[3]->SetUserValue(1, L"0");
    EXPECT_TRUE(Sort(2));
    EXPECT_EQ(Order(), L"late,plain,done,stored");
    tasks[0]->SetUserValue(20, L"b");
    tasks[1]->SetUserValue(20, L"a");
    EXPECT_TRUE(Sort(20));
    // Neither "late" nor "plain" has a value in column 20. They tie, keep their order and stay
    // ahead of "a" and "b".
    EXPECT_EQ(Order(), L"late,plain,stored,done");
}

TEST_F(VornDocSortTest, FinishedChildrenStayBehindInTheUnfinishedTab)
{
    const std::vector<CTask*> tasks = Fill({L"x", L"b", L"y", L"a", L"c"});
    tasks[0]->end_act = DateValue::FromDate(2024, 5, 1);
    tasks[2]->stop = DateValue::FromDate(2024, 5, 1);
    // x counts as finished through its actual end and y through its stop date, so a, b and c take
    // part. The other two move behind them in their old order.
    const auto unfinished = CVornDoc::SortScope::Unfinished();
    EXPECT_TRUE(Sort(CVornDoc::kSortByName, unfinished));
    EXPECT_EQ(Order(), L"a,b,c,x,y");
    EXPECT_TRUE(Sort(CVornDoc::kSortByName, unfinished));
    // The test for an ascending order looks at the participants alone, so a,b,c is reversed while
    // x,y stays as it was.
    EXPECT_EQ(Order(), L"c,b,a,x,y");
}

TEST_F(VornDocSortTest, OneTakingPartAndTheRestSetAsideChangesNothing)
{
    const std::vector<CTask*> tasks = Fill({L"open", L"done"});
    tasks[1]->end_act = DateValue::FromDate(2024, 5, 1);
    // With one participant there is nothing to compare. By name "done" would come before "open",
    // so a sort that wrongly included both would show in the order.
    EXPECT_FALSE(Sort(CVornDoc::kSortByName, CVornDoc::SortScope::Unfinished()));
    EXPECT_EQ(Order(), L"open,done");
}

TEST_F(VornDocSortTest, AFilterDecidesWhoTakesPart)
{
    Fill({L"keep-b", L"other-z", L"keep-a", L"other-y"});
    TaskFilterPtr filter = CTaskFilter::Create();
    auto condition = std::make_shared<CTaskFilterConditionText>();
    condition->target = kTextTargetName;
    condition->text = L"keep";
    filter->AddCondition(nullptr, condition.get(), false);
    // The scope is built from a raw filter pointer; the local filter variable keeps the object
    // alive during the sort.
    EXPECT_TRUE(Sort(CVornDoc::kSortByName, CVornDoc::SortScope::Matching(filter.get())));
    // The children that do not match are moved behind but not sorted: other-z still precedes
    // other-y.
    EXPECT_EQ(Order(), L"keep-a,keep-b,other-z,other-y");
}

TEST_F(VornDocSortTest, TheReverseKeySwapsTwoChildren)
{
    Fill({L"a", L"b"});
    EXPECT_TRUE(Sort(CVornDoc::kSortReverse));
    EXPECT_EQ(Order(), L"b,a");
}

TEST_F(VornDocSortTest, ASortIsOneUndoableChangeOfTheFolder)
{
    Fill({L"b", L"c", L"a"});
    doc_->SelectTask(folder_);
    // The folder is noted before the sort so that its old child order is there to return to.
    // Noting it afterwards would record the new order as the starting point.
    doc_->NoteTaskChange(folder_);
    ASSERT_TRUE(doc_->SortTask(CVornDoc::SortScope::All(), CVornDoc::kSortByName));
    ASSERT_TRUE(doc_->CommitTaskChange());
    doc_->Undo();
    EXPECT_EQ(Order(), L"b,c,a");
    doc_->Redo();
    EXPECT_EQ(Order(), L"a,b,c");
}

TEST_F(VornDocSortTest, SortingNeedsAnEditableFolderWithSeveralChildrenAndAKnownKey)
{
    std::vector<CTask*> tasks = Fill({L"b", L"a"});
    // Calls SortTask directly, because the Sort helper would select the folder first.
    EXPECT_FALSE(doc_->SortTask(CVornDoc::SortScope::All(), CVornDoc::kSortByName)); // nothing selected
    EXPECT_FALSE(Sort(50));
    EXPECT_FALSE(Sort(-1));
    EXPECT_FALSE(Sort(CVornDoc::kSortByDate)); // no child has a date
    EXPECT_FALSE(doc_->CanSortByDate());
    tasks[0]->check = DateValue::FromDate(2024, 5, 1); // a check mark is no date here
    EXPECT_FALSE(doc_->CanSortByDate());
    // An actual end on a single child is enough to make sorting by date available.
    tasks[0]->end_act = DateValue::FromDate(2024, 5, 1);
    EXPECT_TRUE(doc_->CanSortByDate());

    Record(file_).writable = false;
    EXPECT_FALSE(Sort(CVornDoc::kSortByName));
    EXPECT_FALSE(Sort(CVornDoc::kSortReverse));
    EXPECT_EQ(Order(), L"b,a");
    Record(file_).writable = true;

    // An owner restriction inside the file does not stop the sort tests, but
    // the folder restricted to others keeps its order; a name on its list
    // lifts that.
    static UserNameList me = MakeUsers({L"me"});
    // The host keeps a pointer to the list, so the list must outlive its use there; the pointer is
    // cleared again further down.
    host_.users = &me;
    folder_->owners = MakeUsers({L"someone"}, kOwnerRestrictEdit);
    EXPECT_TRUE(doc_->CanSortFolder(folder_));
    for (int key : {CVornDoc::kSortByName, CVornDoc::kSortReverse, CVornDoc::kSortByPriority, 0, 1})
        EXPECT_FALSE(Sort(key)) << key;
    EXPECT_EQ(Order(), L"b,a");
    folder_->owners = MakeUsers({L"someone", L"me"}, kOwnerRestrictEdit);
    EXPECT_TRUE(Sort(CVornDoc::kSortByName));
    host_.users = nullptr;

    folder_->RemoveAllChildren();
    AddTask(folder_, L"only");
    EXPECT_FALSE(Sort(CVornDoc::kSortByName));
}

TEST_F(VornDocSortTest, AvailabilityFallsBackToTheParentOfASelectedTask)
{
    std::vector<CTask*> tasks = Fill({L"b", L"a"});
    doc_->SelectTask(tasks[0]);
    EXPECT_TRUE(doc_->CanSortFolder());
    EXPECT_TRUE(doc_->CanSortTask());
    // The step up to the parent applies to the selection. A task passed as the argument is judged
    // itself, and this one is no folder.
    EXPECT_FALSE(doc_->CanSortFolder(tasks[0]));
    EXPECT_TRUE(doc_->CanSortFolder(folder_));
    doc_->SelectTask(tasks[1]);
    EXPECT_FALSE(doc_->CanSortFolder()); // two selected
    // Naming the folder does not help while two tasks are selected.
    EXPECT_FALSE(doc_->CanSortFolder(folder_));

    // The selection must be emptied here, or the two selected tasks would already explain the
    // refusal expected for the folder in the bin.
    doc_->ClearSelection();
    CTask* bin = AddRecycler();
    bin->folder = true;
    CTask* binFolder = AddTask(bin, L"deleted", true);
    AddTask(binFolder, L"x");
    AddTask(binFolder, L"y");
    EXPECT_FALSE(doc_->CanSortFolder(binFolder));
}

// ---- reversing the selection ----------------------------------------------------------

TEST_F(VornDocSortTest, ReversingPutsTheSelectedTasksBackInTheirPositions)
{
    struct Case {
        std::vector<int> selected;
        const wchar_t* order;
    } cases[] = {
        {{1, 3, 4}, L"T1,T5,T3,T4,T2"},
        {{0, 1, 2, 3, 4}, L"T5,T4,T3,T2,T1"},
        {{2, 3}, L"T1,T2,T4,T3,T5"},
        {{0, 4}, L"T5,T2,T3,T4,T1"},
    };
    for (const Case& c : cases) {
        folder_->RemoveAllChildren();
        std::vector<CTask*> tasks = Fill({L"T1", L"T2", L"T3", L"T4", L"T5"});
        doc_->ClearSelection();
        for (int index : c.selected)
            doc_->SelectTask(tasks[static_cast<size_t>(index)]);
        EXPECT_TRUE(doc_->ReverseEx());
        EXPECT_EQ(Order(), c.order);
    }
}

TEST_F(VornDocSortTest, ReversingNeedsTwoSelectedTasksOfAnEditableFile)
{
    std::vector<CTask*> tasks = Fill({L"T1", L"T2", L"T3"});
    EXPECT_FALSE(doc_->ReverseEx());
    doc_->SelectTask(tasks[0]);
    EXPECT_FALSE(doc_->CanReverse());
    EXPECT_FALSE(doc_->ReverseEx());
    // The selected tasks need not be neighbours; T1 and T3 are enough.
    doc_->SelectTask(tasks[2]);
    EXPECT_TRUE(doc_->CanReverse());
    Record(file_).writable = false;
    EXPECT_FALSE(doc_->CanReverse());
    EXPECT_FALSE(doc_->ReverseEx());
    EXPECT_EQ(Order(), L"T1,T2,T3");
    Record(file_).writable = true;

    // A folder restricted to others keeps its order, though the test, which
    // asks the file node, allows the command.
    static UserNameList me = MakeUsers({L"me"});
    host_.users = &me;
    folder_->owners = MakeUsers({L"someone"}, kOwnerRestrictEdit);
    EXPECT_TRUE(doc_->CanReverse());
    EXPECT_FALSE(doc_->ReverseEx());
    EXPECT_EQ(Order(), L"T1,T2,T3");
    host_.users = nullptr;
}

TEST_F(VornDocSortTest, AReversalIsUndoneWithItsParent)
{
    std::vector<CTask*> tasks = Fill({L"T1", L"T2", L"T3"});
    doc_->SelectTask(tasks[0]);
    doc_->SelectTask(tasks[2]);
    // The parent is noted rather than the two selected tasks, because the order is kept in the
    // parent's list of children.
    doc_->NoteTaskChange(folder_);
    ASSERT_TRUE(doc_->ReverseEx());
    ASSERT_TRUE(doc_->CommitTaskChange());
    EXPECT_EQ(Order(), L"T3,T2,T1");
    doc_->Undo();
    EXPECT_EQ(Order(), L"T1,T2,T3");
}

} // namespace
