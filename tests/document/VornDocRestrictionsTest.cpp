/*
 * Checks how a document decides that editing restrictions keep the current user from moving,
 * deleting or adding tasks, and how a refusal is worded. The fixture builds one small tree in
 * which restrictions are set, inherited and lifted; tables of cases then look tasks up by name and
 * compare the answers. A refusal pairs the kind of obstacle with the node responsible, and a
 * helper flattens it to a short string so that a table row can state both at once.
 */
#include "tests/document/DocumentTestSupport.h"

#include "foundation/text/Unicode.h"

#include <string>

namespace {

// File A: work { free, locked { inner, open { deep } } }, loose, holder
// { mid { buried } }; the bin with gone. "locked" and "buried" are
// restricted to another user, "open" lifts the restriction for its subtree.
class VornDocRestrictionsTest : public VornDocTest {
protected:
    void SetUp() override
    {
        VornDocTest::SetUp();
        // The host holds the address of me_, so assigning to me_ later switches the current user
        // without another call here.
        host_.users = &me_;
        file_ = AddFile(L"A", L"/tmp/a.xhc5");
        CTask* work = AddTask(file_, L"work", true);
        AddTask(work, L"free");
        CTask* locked = AddTask(work, L"locked", true);
        locked->owners = MakeUsers({L"other"}, kOwnerRestrictEdit);
        AddTask(locked, L"inner");
        CTask* open = AddTask(locked, L"open", true);
        // An empty list with kOwnerNone still counts as a setting of its own and ends the
        // inheritance from "locked". "deep" therefore stays editable, while "inner", which sets
        // nothing, is restricted.
        open->owners = MakeUsers({}, kOwnerNone);
        AddTask(open, L"deep");
        AddTask(file_, L"loose");
        CTask* holder = AddTask(file_, L"holder", true);
        CTask* mid = AddTask(holder, L"mid", true);
        AddTask(mid, L"buried")->owners = MakeUsers({L"other"}, kOwnerRestrictEdit);
        CTask* bin = AddRecycler();
        AddTask(bin, L"gone");
    }

    // Joins the reason with the node's name, so a comparison fails for a wrong reason as well as
    // for a wrong node. None returns before node is read and so needs no valid node.
    static std::string Describe(const RestrictedRefusal& refusal)
    {
        switch (refusal.part) {
        case RestrictedPart::None: return "none";
        case RestrictedPart::Task: return "task " + Utf8FromWide(refusal.node->name);
        case RestrictedPart::Folder: return "folder " + Utf8FromWide(refusal.node->name);
        case RestrictedPart::Contents: return "contents " + Utf8FromWide(refusal.node->name);
        }
        // Reached only when part matches none of the cases; no table expects this string, so the
        // comparison fails.
        return "?";
    }

    UserNameList me_ = MakeUsers({L"me"});
    CTask* file_ = nullptr;
};

TEST_F(VornDocRestrictionsTest, AFolderHoldsARestrictedTaskAtAnyDepth)
{
    struct Case {
        const wchar_t* task;
        bool holds;
    };
    const Case cases[] = {
        {L"holder", true},  // two levels down
        {L"mid", true},     // its own child
        {L"buried", false}, // itself restricted, with nothing below
        {L"work", true},    // the restricted folder below it
        {L"locked", true},  // restricted itself, and so is "inner"
        {L"open", false},   // lifts the restriction for "deep"
        {L"A", true},
        {L"loose", false},
        {L"ごみ箱", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(doc_->HoldsRestrictedTask(FindNamed(c.task)), c.holds) << Utf8FromWide(c.task);

    // A name on the list lifts it; so does a file that is read-only anyway.
    me_ = MakeUsers({L"me", L"other"});
    EXPECT_FALSE(doc_->HoldsRestrictedTask(FindNamed(L"holder")));
    // The user goes back to "me" first, so that the next result depends on the writable flag and
    // not on the owner list.
    me_ = MakeUsers({L"me"});
    Record(file_).writable = false;
    EXPECT_FALSE(doc_->HoldsRestrictedTask(FindNamed(L"holder")));
}

TEST_F(VornDocRestrictionsTest, MovesNameWhatKeepsThemFromTheUser)
{
    struct Case {
        const char* what;
        const wchar_t* target;
        // 0 puts the task into the target, -1 or 1 beside it. Beside means that the target's
        // parent is the destination: "inner" with 1 leads into "locked".
        int offset;
        const wchar_t* task;
        std::string refusal;
    };
    // The task's own restriction is named before the folder's: "inner" also leaves the restricted
    // "locked", yet the answer is "task inner". The folder being left counts too, even for a
    // reorder, so "open" is refused although it is editable itself. Contents matter once the
    // parent changes: "holder" beside "loose" stays under "A" and passes, but "mid" beside
    // "holder" moves up to "A" and is refused because of "buried".
    const Case cases[] = {
        {"a free task within its folder", L"locked", 1, L"free", "none"},
        {"a free task beside a restricted one", L"locked", -1, L"free", "none"},
        {"the restricted task itself", L"free", -1, L"locked", "task locked"},
        {"a task below a restricted folder", L"locked", -1, L"inner", "task inner"},
        {"a free task into a restricted folder", L"locked", 0, L"free", "folder locked"},
        {"a free task beside a task in a restricted folder", L"inner", 1, L"loose", "folder locked"},
        {"a lifted task out of its restricted folder", L"work", 0, L"open", "folder locked"},
        {"a lifted task within its restricted folder", L"inner", -1, L"open", "folder locked"},
        {"a task into a lifted folder", L"open", 0, L"loose", "none"},
        {"a folder holding a restricted task into another folder", L"work", 0, L"holder", "contents holder"},
        {"a folder holding a restricted task level up", L"holder", -1, L"mid", "contents mid"},
        {"a folder holding a restricted task within its folder", L"loose", -1, L"holder", "none"},
        {"a free folder into another folder", L"holder", 0, L"work", "contents work"},
        {"into the bin", L"ごみ箱", 0, L"free", "none"},
        {"out of the bin", L"work", 0, L"gone", "none"},
        {"a file node", L"A", 1, L"A", "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Describe(doc_->MoveRestriction(FindNamed(c.target), c.offset, FindNamed(c.task))), c.refusal)
            << c.what;

    // The quick answer leaves the tasks below alone.
    EXPECT_FALSE(doc_->MoveRestriction(FindNamed(L"work"), 0, FindNamed(L"holder"), false));
    // Passing false drops the search below the moved task, but the destination folder is still
    // checked.
    EXPECT_EQ(Describe(doc_->MoveRestriction(FindNamed(L"locked"), 0, FindNamed(L"free"), false)), "folder locked");
}

TEST_F(VornDocRestrictionsTest, DeletionsAndNewChildrenNameWhatKeepsThem)
{
    struct Case {
        const wchar_t* task;
        std::string removal;
        // Here the task is the parent for new children, so its own state decides: "open" accepts
        // them inside "locked", and "holder" does despite "buried" below it.
        std::string folder;
    };
    // "locked" is restricted and also holds the restricted "inner"; removal names the task itself,
    // not its contents.
    const Case cases[] = {
        {L"free", "none", "none"},
        {L"locked", "task locked", "folder locked"},
        {L"inner", "task inner", "folder inner"},
        {L"open", "folder locked", "none"},
        {L"deep", "none", "none"},
        {L"holder", "contents holder", "none"},
        {L"work", "contents work", "none"},
        {L"A", "none", "none"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Describe(doc_->RemovalRestriction(FindNamed(c.task))), c.removal) << Utf8FromWide(c.task);
        EXPECT_EQ(Describe(doc_->FolderRestriction(FindNamed(c.task))), c.folder) << Utf8FromWide(c.task);
    }
    // The root and a null pointer both give an empty refusal, which converts to false.
    EXPECT_FALSE(doc_->FolderRestriction(doc_->root.get()));
    EXPECT_FALSE(doc_->FolderRestriction(nullptr));
}

TEST_F(VornDocRestrictionsTest, TheTextsNameTheFolder)
{
    CTask* locked = FindNamed(L"locked");
    // The wording for a single task says "this task" without its name; the folder and contents
    // wordings quote the node's name.
    EXPECT_EQ(RestrictedRefusalText({RestrictedPart::Task, locked}, RestrictedEdit::Cut),
              L"このタスクは編集が制限されているため、切り取りできません。");
    EXPECT_EQ(RestrictedRefusalText({RestrictedPart::Folder, locked}, RestrictedEdit::Paste),
              L"フォルダ「locked」は編集が制限されているため、貼り付けできません。");
    EXPECT_EQ(RestrictedRefusalText({RestrictedPart::Contents, FindNamed(L"holder")}, RestrictedEdit::Delete),
              L"フォルダ「holder」には編集が制限されているタスクが含まれているため、削除できません。");
    // An empty refusal gives an empty text, not a sentence without a reason.
    EXPECT_EQ(RestrictedRefusalText({}, RestrictedEdit::Delete), L"");
    EXPECT_EQ(RestrictedContentsLeftAloneText(2, RestrictedEdit::Cut),
              L"編集が制限されているタスクを含む 2 件のフォルダは切り取られませんでした。");
}

} // namespace
