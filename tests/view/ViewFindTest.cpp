#include "view/ViewFind.h"

#include "model/Task.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A file with tasks A..E; E lies in a recycle bin of its own.
class ViewFindTest : public ::testing::Test {
protected:
    ViewFindTest()
    {
        file_ = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
        file_->name = L"file";
        bin_ = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
        bin_->name = L"bin";
        for (const wchar_t* name : {L"報告書ＡＢＣ", L"abc meeting", L"other", L"ABC"})
            tasks_.push_back(Add(file_.get(), name));
        binned_ = Add(bin_.get(), L"abc in the bin");
        rows_.push_back({file_.get()});
        for (CTask* t : tasks_)
            rows_.push_back({t});
        rows_.push_back({bin_.get()});
        rows_.push_back({binned_});
    }
    CTask* Add(CTask* parent, const wchar_t* name)
    {
        TaskPtr t = CTask::Create(parent);
        t->name = name;
        return t.get();
    }
    CTask* Find(CTask* selected, FindRequest request) const
    {
        return FindNextRow(rows_, selected, request, [this](const CTask* t) { return t == bin_.get() || t == binned_; });
    }

    TaskPtr file_;
    TaskPtr bin_;
    std::vector<CTask*> tasks_;
    CTask* binned_ = nullptr;
    std::vector<TaskRow> rows_;
};

FindRequest Text(const wchar_t* text)
{
    FindRequest r;
    r.text = text;
    return r;
}

} // namespace

TEST_F(ViewFindTest, FullWidthAndHalfWidthTextsMatchEachOther)
{
    // "ａｂｃ" (full width, small) finds "報告書ＡＢＣ" (full width, capitals).
    EXPECT_EQ(Find(nullptr, Text(L"ａｂｃ")), tasks_[0]);
    // Half-width "ABC" finds the full-width name too.
    EXPECT_EQ(Find(nullptr, Text(L"ABC")), tasks_[0]);
    // Full-width capitals find a half-width small name.
    EXPECT_EQ(Find(tasks_[0], Text(L"ＡＢＣ ＭＥＥＴＩＮＧ")), tasks_[1]);
}

TEST_F(ViewFindTest, SearchGoesOnAfterTheSelectionWrapsAndTestsTheStartLast)
{
    EXPECT_EQ(Find(tasks_[0], Text(L"abc")), tasks_[1]);
    EXPECT_EQ(Find(tasks_[1], Text(L"abc")), tasks_[3]);
    // After the last hit the search wraps past the bin's rows to the first.
    EXPECT_EQ(Find(tasks_[3], Text(L"abc")), tasks_[0]);
    // The start alone matches: it is found last.
    EXPECT_EQ(Find(tasks_[2], Text(L"othe")), tasks_[2]);
}

TEST_F(ViewFindTest, WholeTextMustEqualTheCandidate)
{
    FindRequest r = Text(L"abc");
    r.whole_text = 1;
    EXPECT_EQ(Find(nullptr, r), tasks_[3]);
}

TEST_F(ViewFindTest, CandidatesFollowTheOptions)
{
    tasks_[2]->comment = L"needle in comment";
    tasks_[1]->SetUserValue(3, L"user needle");
    FindRequest r = Text(L"needle");
    EXPECT_EQ(Find(nullptr, r), tasks_[1]);
    r.user_columns = 0;
    EXPECT_EQ(Find(nullptr, r), tasks_[2]);
    r.comments = 0;
    EXPECT_EQ(Find(nullptr, r), nullptr);
    r = Text(L"abc");
    r.names = 0;
    EXPECT_EQ(Find(nullptr, r), nullptr);
}

TEST_F(ViewFindTest, NothingForEmptyRowsEmptyTextOrAStartOutsideTheRows)
{
    EXPECT_EQ(FindNextRow({}, nullptr, Text(L"abc"), {}), nullptr);
    EXPECT_EQ(Find(nullptr, Text(L"")), nullptr);
    FindRequest empty = Text(L"");
    empty.empty_text = 1;
    // An empty text occurs in every name: the row after the start.
    EXPECT_EQ(Find(tasks_[0], empty), tasks_[1]);
    TaskPtr stranger = CTask::Create();
    stranger->name = L"abc";
    EXPECT_EQ(Find(stranger.get(), Text(L"abc")), nullptr);
    // A selection in the bin starts from the first row; the bin's task never matches.
    EXPECT_EQ(Find(binned_, Text(L"in the bin")), nullptr);
    EXPECT_EQ(Find(binned_, Text(L"abc")), tasks_[0]);
}
