#include "model/TaskFilterConditionText.h"

#include "FilterConditionSupport.h"

#include <string>

namespace {

TEST_F(FilterConditionTest, TextConditionTable)
{
    struct Case {
        int32_t target;
        const wchar_t* text;
        bool negate;
        bool whole;
        const wchar_t* value; // the value of the tested field; nullptr leaves it absent
        bool expected;
    };
    const Case cases[] = {
        // name: case-sensitive substring, no width or case folding
        {0, L"abc", false, false, L"xxabcxx", true},
        {0, L"abc", false, false, L"ABC", false},
        {0, L"abc", true, false, L"ABC", true},
        {0, L"ａｂｃ", false, false, L"abc", false},
        // comment with the empty text: passes empty values, negated passes set ones
        {1, L"", false, false, L"", true},
        {1, L"", false, false, L"some text", false},
        {1, L"", true, false, L"", false},
        {1, L"", true, false, L"some text", true},
        // whole words split at , ; : TAB \ and space
        {1, L"de", false, true, L"abc,de", true},
        {1, L"ab", false, true, L"abc,de", false},
        {1, L"de", false, true, L"abc de", true},
        {1, L"de", false, true, L"abc\\de", true},
        {1, L"de", false, true, L"x;;:\t de ,", true},
        {1, L"de", false, true, L"abcde", false},
        {1, L"de", true, true, L"abcde", true},
        {1, L"a b", false, true, L"a b", false},
        // user values: entry target - 3; missing entry is no value
        {4, L"v1", false, false, L"v1", true},
        {4, L"", false, false, nullptr, true},
        {4, L"v", false, false, nullptr, false},
        {4, L"v", true, false, nullptr, true},
        {13, L"ten", false, false, L"ten", true},
        // a target past the table has no value
        {14, L"", false, false, nullptr, true},
        {14, L"x", false, false, nullptr, false},
    };
    int row = 0;
    for (const Case& c : cases) {
        ++row;
        task->name = L"task";
        task->comment.clear();
        task->properties.clear();
        if (c.value) {
            if (c.target == 0)
                task->name = c.value;
            else if (c.target == 1)
                task->comment = c.value;
            else if (c.target >= 4 && c.target <= 13)
                task->SetUserValue(c.target - 3, c.value);
        }
        auto cond = TextCond(c.target, c.text, c.negate, c.whole);
        EXPECT_EQ(Match(*cond, task.get()), c.expected) << "row " << row;
        // The scratch storage is reused: a second run gives the same answer.
        EXPECT_EQ(Match(*cond, task.get()), c.expected) << "row " << row;
    }
}

TEST_F(FilterConditionTest, TextConditionOnUserColumnPassesFoldersEvenNegated)
{
    for (bool negate : {false, true}) {
        auto cond = TextCond(5, L"needle", negate);
        EXPECT_TRUE(Match(*cond, folder.get())) << negate;
    }
    // Status text (entry 0) is never a target: target 4 reads entry 1.
    task->SetUserValue(0, L"needle");
    EXPECT_FALSE(Match(*TextCond(4, L"needle"), task.get()));
}

TEST_F(FilterConditionTest, TextConditionOnFoldersAndFile)
{
    // The empty text passes a task with a folder among itself and its ancestors.
    EXPECT_TRUE(Match(*TextCond(kTextTargetFolder, L""), task.get()));
    TaskPtr loose = Add(file.get(), L"loose");
    EXPECT_FALSE(Match(*TextCond(kTextTargetFolder, L""), loose.get()));
    EXPECT_TRUE(Match(*TextCond(kTextTargetFolder, L"", true), loose.get()));
    // Folder names up the path; the task's own name only when it is a folder.
    EXPECT_TRUE(Match(*TextCond(kTextTargetFolder, L"Folder"), task.get()));
    EXPECT_TRUE(Match(*TextCond(kTextTargetFolder, L"Sub"), task.get()));
    EXPECT_FALSE(Match(*TextCond(kTextTargetFolder, L"report"), task.get()));
    EXPECT_TRUE(Match(*TextCond(kTextTargetFolder, L"report", true), task.get()));
    // File node's name.
    EXPECT_TRUE(Match(*TextCond(kTextTargetFile, L"plan"), task.get()));
    EXPECT_FALSE(Match(*TextCond(kTextTargetFile, L"other"), task.get()));
}

} // namespace
