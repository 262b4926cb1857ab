/*
 * Checks the 64-byte FileKey and its text form: writing, reading back, refusing wrong lengths,
 * clearing and generating. The text is four separate 22-character base64 pieces of 16 bytes each,
 * 88 characters in all, so damage inside one piece does not shift the others. SequentialKey() and
 * kSequentialKeyText give the same known key as bytes and as text for the tests to start from.
 */
#include "foundation/base/FileKey.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <unordered_set>
#include <vector>

namespace {

FileKey SequentialKey()
{
    FileKey key;
    for (int i = 0; i < 64; ++i)
        key.bytes[i] = static_cast<uint8_t>(i);
    return key;
}

const wchar_t kSequentialKeyText[] =
    L"AAECAwQFBgcICQoLDA0ODwEBESExQVFhcYGRobHB0eHwICEiIyQlJicoKSorLC0uLwMDEyMzQ1Njc4OTo7PD0+Pw";

} // namespace

TEST(FileKey, TextIsFourIdentifierTexts)
{
    FileKey key = SequentialKey();
    std::wstring text = key.ToText();
    ASSERT_EQ(text.size(), 88u);
    EXPECT_EQ(text, std::wstring(L"AAECAwQFBgcICQoLDA0ODw") + L"EBESExQVFhcYGRobHB0eHw" +
                        L"ICEiIyQlJicoKSorLC0uLw" + L"MDEyMzQ1Njc4OTo7PD0+Pw");
    std::wstring written = L"old content";
    EXPECT_TRUE(key.WriteText(written));
    EXPECT_EQ(written, text);

    FileKey back;
    EXPECT_TRUE(back.FromText(text));
    EXPECT_EQ(back, key);
}

TEST(FileKey, ZeroKeyText)
{
    FileKey key;
    // A non-zero byte first, so that Clear() has something to undo.
    key.bytes[5] = 1;
    key.Clear();
    EXPECT_TRUE(key.IsZero());
    EXPECT_EQ(key.ToText(), std::wstring(88, L'A'));
}

TEST(FileKey, WrongLengthsLeaveTheKeyAlone)
{
    std::wstring good = SequentialKey().ToText();
    const std::wstring rejected[] = {
        L"",
        good.substr(0, 87),
        good + L"A",
        good.substr(0, 66),
        good + L"==",
    };
    for (const std::wstring& text : rejected) {
        FileKey key;
        // The 0x5a fill shows up a refused read that clears or partly overwrites the key.
        std::memset(key.bytes, 0x5a, sizeof key.bytes);
        FileKey before = key;
        EXPECT_FALSE(key.FromText(text)) << text.size();
        EXPECT_EQ(key, before);
    }
}

TEST(FileKey, PiecesAreReadSeparately)
{
    // A stray character inside the first piece: that piece loses bytes, the
    // others are unaffected because the split is positional.
    std::wstring text = kSequentialKeyText;
    // Index 21 is the last character of the first piece. The 21 good ones give 15 bytes and a lone
    // character, which is too little for the sixteenth.
    text[21] = L'*';
    FileKey key;
    ASSERT_TRUE(key.FromText(text));
    FileKey expected = SequentialKey();
    EXPECT_NE(std::memcmp(key.bytes, expected.bytes, 16), 0);
    EXPECT_EQ(std::memcmp(key.bytes + 16, expected.bytes + 16, 48), 0);
}

TEST(FileKey, CountsUtf16Units)
{
    // 87 characters plus one non-BMP character are 89 UTF-16 units.
    std::wstring text = std::wstring(kSequentialKeyText).substr(0, 87) + L"\U0001F600";
    FileKey key;
    EXPECT_FALSE(key.FromText(text));
    // 86 characters plus the same character are 88 units and are read.
    text = std::wstring(kSequentialKeyText).substr(0, 86) + L"\U0001F600";
    EXPECT_TRUE(key.FromText(text));
}

TEST(FileKey, GeneratedKeysAreFreshAndNonZero)
{
    FileKey a, b;
    a.Generate();
    b.Generate();
    EXPECT_FALSE(a.IsZero());
    EXPECT_FALSE(a == b);
    FileKey back;
    ASSERT_TRUE(back.FromText(a.ToText()));
    EXPECT_EQ(back, a);
}
