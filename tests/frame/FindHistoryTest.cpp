/*
 * Checks a list of searched texts kept newest first: how a commit reorders and cuts it, and how it
 * survives a trip through a settings profile. Commit gets its limit from the caller, while Load
 * and Save take it from the profile.
 */
#include "shell/frame/FindHistory.h"

#include "foundation/settings/Profile.h"

#include <gtest/gtest.h>

using frame::FindHistory;

TEST(FindHistory, CommitPutsTheTextInFrontOnceAndKeepsTheLimit)
{
    FindHistory history;
    struct Step {
        std::wstring text;
        int max;
        std::vector<std::wstring> after;
    };
    // The steps share one history, so their order matters: 会議 returns from the end to the front,
    // then 新規 pushes out 報告 as a fourth entry.
    const Step steps[] = {
        {L"会議", 3, {L"会議"}},
        {L"会議", 3, {L"会議"}},
        {L"", 3, {L"会議"}},
        {L"報告", 3, {L"報告", L"会議"}},
        {L"a,b", 3, {L"a,b", L"報告", L"会議"}},
        {L"会議", 3, {L"会議", L"a,b", L"報告"}},
        {L"新規", 3, {L"新規", L"会議", L"a,b"}},
    };
    for (const Step& s : steps) {
        history.Commit(s.text, s.max);
        EXPECT_EQ(history.Entries(), s.after) << "after " << s.text.size();
    }
}

TEST(FindHistory, AMaxCountOfZeroKeepsNothing)
{
    CProfile profile;
    profile.SetInt(L"Finder", L"MaxCount", 0);
    // With two entries stored, an empty list after Load can be put down to the limit.
    profile.SetString(L"Finder", L"Text", L"a,b");
    FindHistory history;
    history.Load(profile);
    EXPECT_TRUE(history.Entries().empty());
    history.Commit(L"会議", FindHistory::MaxCount(profile));
    EXPECT_TRUE(history.Entries().empty());
}

TEST(FindHistory, TheHistoryGoesThroughTheSettingsAsOneCsvLine)
{
    CProfile profile;
    FindHistory history;
    for (const wchar_t* text : {L"c", L"\"引用\"", L"a,b", L"x\\y"})
        history.Commit(text, 32);
    history.Save(profile);
    FindHistory loaded;
    loaded.Load(profile);
    EXPECT_EQ(loaded.Entries(), history.Entries());

    // Loading and saving take the first MaxCount entries.
    profile.SetInt(L"Finder", L"MaxCount", 2);
    loaded.Load(profile);
    EXPECT_EQ(loaded.Entries(), (std::vector<std::wstring>{L"x\\y", L"a,b"}));
    // history still holds four entries; the limit is raised again before loading, so a size of 2
    // shows that Save did the cutting.
    history.Save(profile);
    profile.SetInt(L"Finder", L"MaxCount", 32);
    loaded.Load(profile);
    EXPECT_EQ(loaded.Entries().size(), 2u);
    EXPECT_EQ(FindHistory::MaxCount(CProfile()), 32);
}
