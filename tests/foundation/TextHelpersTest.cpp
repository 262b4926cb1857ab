/*
 * Checks the text helpers against tables of inputs and expected results. Helpers that rewrite a
 * string in place get a copy of the row's text, and several output parameters start with stale
 * content, so a call that leaves them alone is noticed. The interning tests work on one
 * process-wide table reached through GetInternTable, so each begins with ReleaseInternedStrings to
 * be independent of the tests run before it. Hashes and wildcards count UTF-16 units, which makes
 * a character such as U+1F600 two units.
 */
#include "foundation/text/TextHelpers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

using Fields = std::vector<std::wstring>;

// ---- ReplaceAllW ------------------------------------------------------------------

TEST(ReplaceAllW, Table)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* search;
        const wchar_t* replacement;
        const wchar_t* expected;
    };
    // The search resumes behind the inserted text. With "b" to "bb", looking at the inserted text
    // again would find a "b" each time and never end. In "aaa" the match at 0 uses two units and
    // leaves a single "a", which gives "ba".
    const Case cases[] = {
        {L"aaaa", L"aa", L"a", L"aa"},         // one pass, no re-scan
        {L"aaa", L"aa", L"b", L"ba"},          // no overlapping occurrences
        {L"abc", L"b", L"bb", L"abbc"},        // a replacement is not searched again
        {L"abcabc", L"abc", L"", L""},
        {L"xyz", L"q", L"r", L"xyz"},
        {L"xyz", L"", L"r", L"xyz"},           // empty search text: unchanged
        {L"", L"a", L"b", L""},
        {L"a\\b\\c", L"\\", L"/", L"a/b/c"},
        {L"\u4e88\u5b9a\u4e88", L"\u4e88", L"[\U0001F600]", L"[\U0001F600]\u5b9a[\U0001F600]"},
        {L"end.", L".", L"...", L"end..."},
    };
    for (const Case& c : cases) {
        std::wstring text = c.text;
        // The replacement comes first and the search text last, with the string to change between
        // them. Both are plain wide strings here, so swapping them would still compile.
        ReplaceAllW(c.replacement, text, c.search);
        EXPECT_EQ(text, c.expected) << c.text << " / " << c.search;
    }
}

// ---- case mapping -------------------------------------------------------------

TEST(CaseMapping, PerUnitAndLocaleIndependent)
{
    // Whatever locale the process selected, the mapping stays the same.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // setlocale returns a pointer into storage that a later setlocale call may overwrite, so the
    // name is copied before the locale changes.
    const std::string saved = previous ? previous : "C";
    // In the "C" locale the C library's own case functions need not map letters outside ASCII, so
    // the full-width, Latin-1 and Greek rows check that the mapping does not lean on them.
    std::setlocale(LC_ALL, "C");

    struct Case {
        const wchar_t* text;
        const wchar_t* upper;
        const wchar_t* lower;
    };
    // Each result has the length of its input, because units map one to one. U+10428 and U+10400
    // are case partners as characters, but the halves of a surrogate pair have no case of their
    // own, so both stay as they are.
    const Case cases[] = {
        {L"abcXYZ019", L"ABCXYZ019", L"abcxyz019"},
        {L"\uFF41\uFF3A", L"\uFF21\uFF3A", L"\uFF41\uFF5A"},          // full-width Latin
        {L"\u00E9\u00C9", L"\u00C9\u00C9", L"\u00E9\u00E9"},          // Latin-1
        {L"\u03B1\u0391", L"\u0391\u0391", L"\u03B1\u03B1"},          // Greek
        {L"\u4e88\u5b9a\u3042", L"\u4e88\u5b9a\u3042", L"\u4e88\u5b9a\u3042"},
        {L"\u00DF", L"\u00DF", L"\u00DF"},                            // no one-unit upper form
        {L"\U00010428\U00010400", L"\U00010428\U00010400", L"\U00010428\U00010400"}, // pairs untouched
        {L"", L"", L""},
    };
    for (const Case& c : cases) {
        std::wstring up = c.text, low = c.text;
        VornApp::MakeUpper(up);
        VornApp::MakeLower(low);
        EXPECT_EQ(up, c.upper) << c.text;
        EXPECT_EQ(low, c.lower) << c.text;
    }
    // The checks above are EXPECT, which lets the test go on after a failure, so the old locale is
    // put back for later tests either way.
    std::setlocale(LC_ALL, saved.c_str());
}

// ---- interning ----------------------------------------------------------------

TEST(InternString, SameTextSameAddress)
{
    ReleaseInternedStrings();
    std::wstring a = L"task owner";
    std::wstring b = L"task owner";
    // The two equal texts must sit at different addresses, or the equality of pa and pb below
    // would prove nothing.
    ASSERT_NE(a.c_str(), b.c_str());
    const wchar_t* pa = InternString(a.c_str());
    const wchar_t* pb = InternString(b.c_str());
    // On wide pointers EXPECT_EQ and EXPECT_NE compare addresses, while EXPECT_STREQ compares the
    // text behind them.
    EXPECT_EQ(pa, pb);
    EXPECT_NE(pa, a.c_str());
    EXPECT_STREQ(pa, L"task owner");
    // The copy does not follow the caller's text.
    a[0] = L'X';
    EXPECT_STREQ(pa, L"task owner");
    // Different texts, exact comparison (case matters).
    EXPECT_NE(InternString(L"Task owner"), pa);
    // This text is a proper prefix of the stored one, so it must not pass for equal where it ends.
    EXPECT_NE(InternString(L"task owne"), pa);
    ReleaseInternedStrings();
}

TEST(InternString, NullAndEmpty)
{
    ReleaseInternedStrings();
    EXPECT_EQ(InternString(nullptr), nullptr);
    std::wstring empty;
    // Empty text gives the address of one shared constant, whatever buffer it came from. Neither
    // it nor null takes up an entry, which the loop over the buckets confirms.
    EXPECT_EQ(InternString(L""), kSharedEmptyString);
    EXPECT_EQ(InternString(empty.c_str()), kSharedEmptyString);
    const InternTable* table = GetInternTable();
    for (const auto& bucket : table->buckets)
        EXPECT_TRUE(bucket.empty());
}

TEST(InternString, HashPicksTheBucket)
{
    // Hash over UTF-16 units: h = h * 399283 + unit * 131925805 (mod 2^32),
    // bucket h % 61. Values computed independently.
    struct Case {
        const wchar_t* text;
        uint32_t hash;
        uint32_t bucket;
    };
    // The hash starts from 0. For "a", unit 97: 97 * 131925805 = 12796803085, less 2 * 2^32 leaves
    // 4206868493, and that % 61 is 16.
    const Case cases[] = {
        {L"a", 4206868493u, 16},
        {L"ab", 3766590289u, 48},
        {L"\u4e88\u5b9a", 3568945482u, 60},
        {L"\U0001F600", 3729530203u, 24}, // a surrogate pair hashes as two units
        {L"Vorn", 3336312153u, 52},
    };
    ReleaseInternedStrings();
    for (const Case& c : cases) {
        EXPECT_EQ(InternHash(c.text), c.hash) << c.text;
        const wchar_t* p = InternString(c.text);
        const InternTable* table = GetInternTable();
        bool found = false;
        // Looks for the very pointer that was returned, and only in the expected bucket, so an
        // equal text stored in another bucket does not count.
        for (const auto& entry : table->buckets[c.bucket])
            found = found || entry.get() == p;
        EXPECT_TRUE(found) << c.text;
    }
    ReleaseInternedStrings();
}

TEST(InternString, ReleaseStartsANewTable)
{
    ReleaseInternedStrings();
    InternString(L"one");
    InternString(L"two");
    InternString(L"one");
    size_t entries = 0;
    for (const auto& bucket : GetInternTable()->buckets)
        entries += bucket.size();
    // Three calls leave two entries, because the second "one" finds the first.
    EXPECT_EQ(entries, 2u);
    ReleaseInternedStrings();
    entries = 0;
    // The table is fetched again here, since the release may have replaced the one counted above.
    for (const auto& bucket : GetInternTable()->buckets)
        entries += bucket.size();
    EXPECT_EQ(entries, 0u);
    EXPECT_STREQ(InternString(L"one"), L"one");
    ReleaseInternedStrings();
}

TEST(InternString, ManyThreadsAgreeOnOneCopy)
{
    ReleaseInternedStrings();
    constexpr int kThreads = 8;
    constexpr int kTexts = 500;
    // All eight inner vectors exist before a thread starts, and each thread appends only to its
    // own, so the recording needs no lock.
    std::vector<std::vector<const wchar_t*>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it while the threads run; seen
        // is captured by reference and outlives them through the joins below.
        threads.emplace_back([t, &seen] {
            for (int i = 0; i < kTexts; ++i) {
                // 7 and 500 share no factor, so i * 7 + t visits each of the 500 texts once per
                // thread, in an order shifted by t. Thread 0 begins with 0, 7, 14 and thread 1
                // with 1, 8, 15, so the threads meet on the same texts at different times.
                std::wstring text = L"user" + std::to_wstring((i * 7 + t) % kTexts);
                seen[t].push_back(InternString(text.c_str()));
            }
        });
    }
    for (auto& th : threads)
        th.join();
    for (int i = 0; i < kTexts; ++i) {
        std::wstring text = L"user" + std::to_wstring(i);
        const wchar_t* p = InternString(text.c_str());
        for (int t = 0; t < kThreads; ++t) {
            // Finds the step at which thread t interned text i. 7 * 143 = 1001, which is 1 mod
            // 500. For i = 5, t = 3: (2 + 500) * 143 % 500 = 286, and 286 * 7 + 3 = 2005 gives
            // text 5 again. Adding kTexts keeps the index from going negative when i < t.
            int index = ((i - t) % kTexts + kTexts) * 143 % kTexts; // inverse of i*7 mod 500 is 143
            ASSERT_EQ(seen[t][index], p) << text;
        }
    }
    size_t entries = 0;
    for (const auto& bucket : GetInternTable()->buckets)
        entries += bucket.size();
    // A text inserted twice by racing threads would push the count above 500.
    EXPECT_EQ(entries, static_cast<size_t>(kTexts));
    ReleaseInternedStrings();
}

// ---- CSV ------------------------------------------------------------------------

TEST(EscapeCsvField, Table)
{
    // Backslash, comma and quote get a backslash in front, and a line feed becomes a backslash and
    // the letter n, so an escaped field holds no line feed. A carriage return is left alone.
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"plain", L"plain"},
        {L"a\\b", L"a\\\\b"},
        {L"a\nb", L"a\\nb"},
        {L"a,b", L"a\\,b"},
        {L"say \"hi\"", L"say \\\"hi\\\""},
        {L"cr\rstays", L"cr\rstays"},
        {L"\\,\"\n", L"\\\\\\,\\\"\\n"},
        {L"", L""},
        {L"\u4e88\u5b9a", L"\u4e88\u5b9a"},
    };
    for (const auto& [in, out] : cases) {
        std::wstring field = in;
        EscapeCsvField(field);
        EXPECT_EQ(field, out) << in;
    }
}

TEST(JoinCsvLine, Table)
{
    struct Case {
        Fields fields;
        std::wstring line;
        int count;
    };
    // Empty fields at the end are dropped from the line, while those before a filled one keep
    // their comma. The count is that of the non-empty fields, not of the fields in the line:
    // "a,,b" has three fields but counts 2.
    const Case cases[] = {
        {{L"a", L"", L"b", L"", L""}, L"a,,b", 2},
        {{L"", L"", L""}, L"", 0},
        {{}, L"", 0},
        {{L"", L"x"}, L",x", 1},
        {{L"one"}, L"one", 1},
        {{L"a,b", L"c\\d", L"e\nf", L"\"q\""}, L"a\\,b,c\\\\d,e\\nf,\\\"q\\\"", 4},
    };
    for (const Case& c : cases) {
        std::wstring out = L"stale";
        EXPECT_EQ(JoinCsvLine(c.fields, out), c.count) << c.line;
        EXPECT_EQ(out, c.line);
    }
}

TEST(SplitCsvLine, Table)
{
    struct Case {
        std::wstring line;
        int count;
        Fields fields;
    };
    // Here the count is that of all fields, empty ones included. An empty line has none, yet a
    // trailing comma opens one more, and a pair of quotes alone makes one empty field. Quotes may
    // open and close inside a field: in a"b,c"d,e the first comma is quoted, so the fields are
    // "ab,cd" and "e".
    const Case cases[] = {
        {L"", 0, {}},
        {L",", 2, {L"", L""}},
        {L"a,b", 2, {L"a", L"b"}},
        {L"a,b,", 3, {L"a", L"b", L""}},
        {L",,a", 3, {L"", L"", L"a"}},
        {L"\"x,y\"", 1, {L"x,y"}},
        {L"a\"b,c\"d,e", 2, {L"ab,cd", L"e"}},
        {L"\\n\\\\\\,\\\"", 1, {L"\n\\,\""}},
        {L"\"\"", 1, {L""}},
        {L" a , b ", 2, {L" a ", L" b "}},
        {L"cr\r", 1, {L"cr\r"}},
        {L"\u4e88\u5b9a,\U0001F600", 2, {L"\u4e88\u5b9a", L"\U0001F600"}},
    };
    for (const Case& c : cases) {
        Fields out = {L"stale"};
        EXPECT_EQ(SplitCsvLine(c.line, out), c.count) << c.line;
        EXPECT_EQ(out, c.fields) << c.line;
    }
}

TEST(SplitCsvLine, BadEscapeFailsWithoutThrowing)
{
    // Only n, backslash, comma and quote may follow a backslash, inside quotes too. A backslash at
    // the end of the line fails as well. Fields already read, such as "ok", are discarded with the
    // rest.
    const std::wstring lines[] = {L"abc\\", L"a\\xb", L"ok,then\\", L"\\t", L"\"quoted\\q\""};
    for (const std::wstring& line : lines) {
        Fields out = {L"stale"};
        int n = 0;
        EXPECT_NO_THROW(n = SplitCsvLine(line, out)) << line;
        EXPECT_EQ(n, -1) << line;
        EXPECT_TRUE(out.empty()) << line;

        // Filled again, because the first call has emptied it and the second must be seen to do so
        // itself.
        out = {L"stale"};
        EXPECT_NO_THROW(n = SplitCsvLineToArray(line.c_str(), out)) << line;
        EXPECT_EQ(n, -1) << line;
        EXPECT_TRUE(out.empty()) << line;
    }
}

TEST(SplitCsvLine, RoundTripsJoinedFields)
{
    // No set ends in an empty field, since JoinCsvLine would drop it and the way back could not
    // restore it. The empty field in the middle survives.
    const Fields sets[] = {
        {L"back\\slash", L"com,ma", L"\"quote\"", L"line\nfeed", L"cr\r\n"},
        {L"a", L"", L"b"},
        {L"\\", L",", L"\"", L"\n"},
        {L"\\n", L"\\,"},
        {L"\u4e88\u5b9a", L"\U0001F600,x"},
    };
    for (const Fields& fields : sets) {
        std::wstring line;
        JoinCsvLine(fields, line);
        Fields back;
        // Compared with the number of fields and not with JoinCsvLine's result, which leaves out
        // empty fields.
        EXPECT_EQ(SplitCsvLine(line, back), static_cast<int>(fields.size())) << line;
        EXPECT_EQ(back, fields) << line;
    }
}

TEST(SplitCsvLineToArray, ZeroTerminatedLine)
{
    Fields out = {L"stale"};
    EXPECT_EQ(SplitCsvLineToArray(L"x,\"y,z\",", out), 3);
    EXPECT_EQ(out, (Fields{L"x", L"y,z", L""}));
    EXPECT_EQ(SplitCsvLineToArray(L"", out), 0);
    EXPECT_TRUE(out.empty());
    out = {L"stale"};
    // Null counts as an empty line, not as a failure: the result is 0 rather than -1, and the old
    // fields still go.
    EXPECT_EQ(SplitCsvLineToArray(nullptr, out), 0);
    EXPECT_TRUE(out.empty());
}

// ---- WildcardMatch ----------------------------------------------------------------

TEST(WildcardMatch, Table)
{
    struct Case {
        const wchar_t* pattern;
        const wchar_t* text;
        bool match;
    };
    // The pattern must cover the whole text. In "*ab" against "aab" the first "a" is followed by
    // the wrong unit, so the search has to move on by one and try again. In "a*b*a" the last "a"
    // has to be the one at the end of the text.
    const Case cases[] = {
        {L"a*c", L"abc", true},
        {L"a*c", L"ac", true},
        {L"a*c", L"abbbc", true},
        {L"a*c", L"ab", false},
        {L"a*c", L"abcd", false},
        {L"?", L"", false},
        {L"*", L"", true},
        {L"**", L"", true},
        {L"", L"", true},
        {L"", L"a", false},
        {L"*", L"anything", true},
        {L"?", L"x", true},
        {L"??", L"x", false},
        {L"a?c", L"abc", true},
        {L"a?c", L"ac", false},
        {L"ABC", L"abc", false},        // case-sensitive
        {L"*.xhc5", L"plan.xhc5", true},
        {L"*.xhc5", L"plan.xhc", false},
        {L"*a*b*c*", L"xxaxxbxxcxx", true},
        {L"*a*b*c*", L"xxaxxcxxbxx", false},
        {L"a*b*a", L"abababa", true},
        {L"*ab", L"aab", true},
        {L"a*", L"a", true},
        {L"*x", L"*x", true},
        {L"\\*", L"\\anything", true},  // no escapes: "\" is an ordinary unit
        {L"?", L"\U0001F600", false},   // one unit of a surrogate pair
        {L"??", L"\U0001F600", true},
        {L"\u4e88*", L"\u4e88\u5b9a", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WildcardMatch(c.pattern, c.text), c.match) << c.pattern << " ~ " << c.text;
}

TEST(WildcardMatch, NullArguments)
{
    EXPECT_TRUE(WildcardMatch(nullptr, nullptr));
    EXPECT_FALSE(WildcardMatch(nullptr, L""));
    EXPECT_FALSE(WildcardMatch(L"*", nullptr));
    EXPECT_FALSE(WildcardMatch(L"", nullptr));
}

TEST(WildcardMatch, LongRunsGiveUpAfter1024Positions)
{
    // A run is the stretch of pattern between stars. One of 1023 units still matches, while one of
    // 1024 fails even against an identical text.
    const std::wstring run1023(1023, L'a');
    const std::wstring run1024(1024, L'a');
    EXPECT_TRUE(WildcardMatch(run1023.c_str(), run1023.c_str()));
    EXPECT_FALSE(WildcardMatch(run1024.c_str(), run1024.c_str()));
    EXPECT_FALSE(WildcardMatch((L"*" + run1024).c_str(), (L"x" + run1024).c_str()));
    // The run of 1023 fits into the 1024 units after "x", and the last star takes what remains.
    EXPECT_TRUE(WildcardMatch((L"*" + run1023 + L"*").c_str(), (L"x" + run1024 + L"y").c_str()));
    // Texts may be long when the pattern's runs are short.
    const std::wstring longText(200000, L'b');
    EXPECT_TRUE(WildcardMatch(L"b*b", longText.c_str()));
    EXPECT_TRUE(WildcardMatch(L"*", longText.c_str()));
    EXPECT_FALSE(WildcardMatch(L"*a", longText.c_str()));
}

TEST(WildcardMatch, ManyStarsStayFast)
{
    // Trying every split would take exponential time here.
    const std::wstring text(3000, L'a');
    // The text holds no "b", so the mismatch shows only at the end of the pattern, where plain
    // backtracking would return to every earlier star.
    EXPECT_FALSE(WildcardMatch(L"*a*a*a*a*a*a*a*a*a*a*a*a*b", text.c_str()));
    EXPECT_TRUE(WildcardMatch(L"*a*a*a*a*a*a*a*a*a*a*a*a*", text.c_str()));
}

// ---- URL encoding ---------------------------------------------------------------

TEST(UrlEncodeCp932, Table)
{
    struct Case {
        std::string text;
        std::string encoded;
    };
    // Bytes that are not letters, digits or one of @*-._ become percent forms, and a space becomes
    // "+". The literal "\x81" "A" is in two pieces because a hex escape would take the A as
    // another digit. That A is encoded since it follows a lead byte, whereas the @ after F0 stays.
    const Case cases[] = {
        {"abcXYZ019", "abcXYZ019"},
        {"@*-._", "@*-._"},
        {"a b", "a+b"},
        {"/?&=%+~", "%2F%3F%26%3D%25%2B%7E"},
        {"\x97\x5C\x92\xE8", "%97%5C%92%E8"},   // 予定: the trail byte 5C is encoded
        {"\x81\x60", "%81%60"},
        {"\xEA\xA4", "%EA%A4"},                   // lead byte from E0-EF
        {"\x81" "A", "%81%41"},                   // the byte after a lead byte, whatever it is
        {"\x81", "%81"},                          // lead byte at the end
        {"\xB1", "%B1"},                          // half-width katakana
        {"\xF0\x40", "%F0@"},                     // F0 starts no double-byte character
        {"\x7F\x01", "%7F%01"},
    };
    for (const Case& c : cases) {
        char out[64];
        // With the area full of '#', the zero that ends the result must come from the call itself.
        std::memset(out, '#', sizeof out);
        const size_t n = UrlEncodeCp932(c.text.c_str(), out, sizeof out);
        EXPECT_EQ(n, c.encoded.size()) << c.encoded;
        EXPECT_EQ(std::string(out), c.encoded);
    }
}

TEST(UrlEncodeCp932, RefusesEmptyTextAndSmallAreas)
{
    char out[16];
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(UrlEncodeCp932("", out, sizeof out), 0u);
    EXPECT_EQ(UrlEncodeCp932(nullptr, out, sizeof out), 0u);
    // "abcd" needs 3 * 4 + 1 = 13 bytes although its encoding is short.
    EXPECT_EQ(UrlEncodeCp932("abcd", out, 12), 0u);
    // None of the three refused calls above has written to the area.
    EXPECT_EQ(out[0], '#');
    EXPECT_EQ(UrlEncodeCp932("abcd", out, 13), 4u);
    EXPECT_STREQ(out, "abcd");
    // The worst case fills the whole area.
    EXPECT_EQ(UrlEncodeCp932("\x01\x02\x03\x04\x05", out, 16), 15u);
    EXPECT_STREQ(out, "%01%02%03%04%05");
}

TEST(UrlEncode, WideText)
{
    // The percent forms hold the bytes of code page 932, not of UTF-8, so U+4E88 becomes 97 5C.
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"\u4e88\u5b9a", L"%97%5C%92%E8"},                   // two percent forms per character
        {L"\u3042\u3044", L"%82%A0%82%A2"},
        {L"a b", L"a+b"},
        {L"\uFF5E", L"%81%60"},
        {L"file name.xhc5", L"file+name.xhc5"},
        {L"", L""},
    };
    for (const auto& [text, encoded] : cases) {
        std::wstring s = text;
        UrlEncode(s);
        EXPECT_EQ(s, encoded) << text;
    }
}

// ---- small tests ------------------------------------------------------------------

TEST(RemoveTrailingBackslashes, Table)
{
    // The whole run of backslashes at the end goes, even if nothing is left; those further in
    // stay.
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"C:\\folder\\", L"C:\\folder"},
        {L"C:\\folder\\\\", L"C:\\folder"},
        {L"C:\\folder", L"C:\\folder"},
        {L"a\\b\\c", L"a\\b\\c"},
        {L"\\\\\\", L""},
        {L"", L""},
        {L"x/", L"x/"},  // only the backslash character counts
    };
    for (const auto& [in, out] : cases) {
        std::wstring s = in;
        RemoveTrailingBackslashes(s);
        EXPECT_EQ(s, out) << in;
    }
}

TEST(IsNonZeroText, Table)
{
    // The text is compared, not read as a number: only null, "" and "0" give false, so "00" and "0
    // " count as non-zero.
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"00", true}, {L"0", false}, {L"", false}, {L"1", true},
        {L" 0", true}, {L"0 ", true}, {L"false", true}, {nullptr, false},
    };
    for (const auto& [text, result] : cases) {
        EXPECT_EQ(IsNonZeroText(text), result) << (text ? text : L"(null)");
        // A std::wstring must not be built from null, so that row tries the pointer overload only.
        if (text) {
            EXPECT_EQ(IsNonZeroText(std::wstring(text)), result) << text;
        }
    }
}
