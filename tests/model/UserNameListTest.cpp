/*
 * Pins down how lists of user names are read from and written to their text forms: one name per
 * line, comma-separated with escapes, and a pair of owner attributes. Tables feed a text to a
 * parser or a ready list to a formatter, then compare the names as plain strings and the mode as a
 * number. Lists that start with an old name or with mode 3 show whether a call replaces or keeps
 * what was there.
 */
#include "model/UserNameList.h"

#include "foundation/text/TextHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Duplicates and empty names go in as given, so a test can build lists that the line parser would
// not produce.
UserNameList Names(std::initializer_list<const wchar_t*> names, OwnerMode mode = 0)
{
    UserNameList list;
    for (const wchar_t* n : names)
        list.names.push_back(InternString(n));
    list.owner_mode = mode;
    return list;
}

// Builds a std::wstring from each name, so lists compare by text and order; the mode is left out
// and needs its own check.
std::vector<std::wstring> Texts(const UserNameList& list) { return {list.names.begin(), list.names.end()}; }

} // namespace

TEST(UserNameList, ParseLines)
{
    // CR, LF and CRLF each end a line, empty lines are dropped and a repeated name is kept once,
    // so a, b, blank, a gives a, b. Case and leading blanks make names different.
    struct Case {
        const wchar_t* text;
        std::vector<std::wstring> names;
    } cases[] = {
        {L"a\r\nb\r\n\r\na", {L"a", L"b"}},
        {L"a\rb\nc", {L"a", L"b", L"c"}},
        {L" a\r\na", {L" a", L"a"}},
        {L"\r\n\n\r", {}},
        {L"", {}},
        {L"x\r\n", {L"x"}},
        {L"B\r\nb", {L"B", L"b"}},
    };
    for (const Case& c : cases) {
        // The old name must be gone after parsing, while mode 3 must survive it.
        UserNameList list = Names({L"old"}, 3);
        ParsePrivilegeLines(c.text, list);
        EXPECT_EQ(Texts(list), c.names) << c.text;
        EXPECT_EQ(list.owner_mode, 3);
    }
}

TEST(UserNameList, JoinLines)
{
    // The line break stands between names only, so a single name comes back bare.
    EXPECT_EQ(JoinPrivilegeLines(Names({L"a", L"b"})), L"a\r\nb");
    EXPECT_EQ(JoinPrivilegeLines(Names({})), L"");
    EXPECT_EQ(JoinPrivilegeLines(Names({L"a"})), L"a");
}

TEST(UserNameList, ParseCsv)
{
    // Unlike the line form, this one keeps empty and repeated names. A backslash or quotes protect
    // a comma, and a backslash at the end or before an ordinary letter is an error.
    struct Case {
        const wchar_t* text;
        bool ok;
        std::vector<std::wstring> names;
    } cases[] = {
        {L"a,,b", true, {L"a", L"", L"b"}},
        {L"a,a", true, {L"a", L"a"}},
        {L"", true, {}},
        {L"x\\,y,\"q,r\"", true, {L"x,y", L"q,r"}},
        {L"a,b\\", false, {}},
        {L"a\\z", false, {}},
    };
    for (const Case& c : cases) {
        UserNameList list = Names({L"old"});
        EXPECT_EQ(ParsePrivilegeCsv(c.text, list), c.ok) << c.text;
        // Also checked for the failing texts: they must leave an empty list, neither the old name
        // nor the names read before the error.
        EXPECT_EQ(Texts(list), c.names) << c.text;
    }
}

TEST(UserNameList, InternedNamesAreComparedByIdentity)
{
    UserNameList a, b;
    ParsePrivilegeCsv(L"tanaka,suzuki", a);
    ParsePrivilegeLines(L"suzuki", b);
    ASSERT_EQ(a.names.size(), 2u);
    // Compares the stored elements themselves, one from each parser, without turning them into
    // text first.
    EXPECT_EQ(a.names[1], b.names[0]);
}

TEST(UserNameList, FormatCsv)
{
    EXPECT_EQ(FormatPrivilegeCsv(Names({})), L"");
    EXPECT_EQ(FormatPrivilegeCsv(Names({L"a", L"", L"b"})), L"a,,b");
    // Comma, backslash and quote each get a backslash in front, which is what lets the parser take
    // them as part of a name.
    EXPECT_EQ(FormatPrivilegeCsv(Names({L"a,b", L"c\\d", L"e\"f"})), L"a\\,b,c\\\\d,e\\\"f");
    // Round trip through the CSV form.
    UserNameList back;
    // The name with a line break survives here, whereas the line parser would split it in two.
    ASSERT_TRUE(ParsePrivilegeCsv(FormatPrivilegeCsv(Names({L"a,b", L"c\\d", L"x\ny"})), back));
    EXPECT_EQ(Texts(back), (std::vector<std::wstring>{L"a,b", L"c\\d", L"x\ny"}));
}

TEST(UserNameList, Overlaps)
{
    // One shared name is enough, at whatever position. An empty list shares nothing, not even with
    // another empty list, and case or a trailing blank makes names differ.
    struct Case {
        UserNameList a, b;
        bool overlaps;
    } cases[] = {
        {Names({}), Names({}), false},
        {Names({L"a"}), Names({}), false},
        {Names({}), Names({L"a"}), false},
        {Names({L"a", L"b"}), Names({L"c", L"b"}), true},
        {Names({L"a"}), Names({L"A"}), false},
        {Names({L"a"}), Names({L"a "}), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrivilegeOverlaps(c.a, c.b), c.overlaps);
}

TEST(UserNameList, EnsureAccess)
{
    UserNameList user = Names({L"u1", L"u2"});
    // If user and target share no name, the user's first name goes in front of the target: u1, u2
    // against x gives u1, x. A target that already holds u2 stays as it is, and so does one met by
    // a null user.
    struct Case {
        const UserNameList* user;
        UserNameList target;
        std::vector<std::wstring> result;
    } cases[] = {
        {&user, Names({L"x"}), {L"u1", L"x"}},
        {&user, Names({L"u2"}), {L"u2"}},
        {&user, Names({}), {L"u1"}},
        {nullptr, Names({L"x"}), {L"x"}},
    };
    UserNameList empty;
    for (Case& c : cases) {
        EnsurePrivilegeAccess(c.user, c.target);
        EXPECT_EQ(Texts(c.target), c.result);
    }
    // An empty user list has no first name to put in, so it acts like a null one.
    UserNameList target = Names({L"x"});
    EnsurePrivilegeAccess(&empty, target);
    EXPECT_EQ(Texts(target), (std::vector<std::wstring>{L"x"}));
}

TEST(UserNameList, ClearAndKeywords)
{
    UserNameList list = Names({L"a"}, 3);
    ClearPrivilege(list);
    EXPECT_TRUE(list.names.empty());
    // Clearing resets the mode as well as the names.
    EXPECT_EQ(list.owner_mode, 0);

    struct Case {
        const wchar_t* keyword;
        OwnerMode mode;
    } cases[] = {{L"res", 2}, {L"none", 1}, {L"RES", 3}, {L"NONE", 3}, {L"", 3}, {L"res ", 3}};
    // Only the exact lower-case words select modes 2 and 1. Every other text in the table,
    // including one with a trailing blank, ends at 3, which is also the mode the list starts with.
    for (const Case& c : cases) {
        UserNameList l = Names({}, 3);
        SetPrivilegeModeKeyword(l, c.keyword);
        EXPECT_EQ(l.owner_mode, c.mode) << c.keyword;
    }
}

TEST(UserNameList, ListsDiffer)
{
    // Order counts: the same two names swapped make different lists.
    EXPECT_TRUE(PrivilegeListsDiffer(Names({L"a", L"b"}), Names({L"b", L"a"})));
    EXPECT_FALSE(PrivilegeListsDiffer(Names({}), Names({})));
    EXPECT_FALSE(PrivilegeListsDiffer(Names({L"a", L"b"}), Names({L"a", L"b"})));
    EXPECT_TRUE(PrivilegeListsDiffer(Names({L"a"}), Names({L"a", L"b"})));
}

TEST(UserNameList, OwnerAttributesReadAndWriteBack)
{
    // Names without a mode word read as mode 3 and write no word back. An owner that is present
    // but empty reads as mode 1 and is written as none, while an absent owner with no known mode
    // word reads as 0.
    struct Case {
        const wchar_t* owner;   // null: absent
        const wchar_t* mode;    // null: absent
        OwnerMode readMode;
        std::vector<std::wstring> names;
        const wchar_t* writtenOwner;
        const wchar_t* writtenMode;
    } cases[] = {
        {L"a,b", nullptr, 3, {L"a", L"b"}, L"a,b", L""},
        {L"a,b", L"res", 2, {L"a", L"b"}, L"a,b", L"res"},
        {nullptr, L"none", 1, {}, L"", L"none"},
        {L"", nullptr, 1, {}, L"", L"none"},
        {nullptr, nullptr, 0, {}, L"", L""},
        {nullptr, L"bogus", 0, {}, L"", L""},
    };
    for (const Case& c : cases) {
        // The strings only provide something to point at; absence is passed on as a null pointer,
        // because an empty owner and a missing one read differently.
        std::wstring owner = c.owner ? c.owner : L"", mode = c.mode ? c.mode : L"";
        UserNameList list = Names({L"stale"}, 3);
        ASSERT_TRUE(ReadOwnerAttributes(list, c.owner ? &owner : nullptr, c.mode ? &mode : nullptr));
        EXPECT_EQ(list.owner_mode, c.readMode);
        EXPECT_EQ(Texts(list), c.names);
        std::wstring outOwner, outMode;
        FormatOwnerAttributes(list, outOwner, outMode);
        EXPECT_EQ(outOwner, c.writtenOwner);
        EXPECT_EQ(outMode, c.writtenMode);
    }
    // Mode 3 without names writes nothing and so reads back as mode 0.
    std::wstring outOwner = L"x", outMode = L"x";
    // Both outputs start as x to show that the call empties them rather than leaving them alone.
    FormatOwnerAttributes(Names({}, 3), outOwner, outMode);
    EXPECT_EQ(outOwner, L"");
    EXPECT_EQ(outMode, L"");
}

TEST(UserNameList, OwnerWithBadEscapeFailsInsteadOfLiftingTheRestriction)
{
    std::wstring owner = L"a\\";
    UserNameList list = Names({L"x"}, 3);
    // The owner text ends in a lone backslash. Reading fails and drops the names, but the mode
    // must not become kOwnerNone, so a list that failed to load cannot be taken for one without an
    // owner rule.
    EXPECT_FALSE(ReadOwnerAttributes(list, &owner, nullptr));
    EXPECT_TRUE(list.names.empty());
    EXPECT_NE(list.owner_mode, kOwnerNone);
}
