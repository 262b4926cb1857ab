/*
 * Checks how a comma-separated text becomes a list of GUIDs and how resource strings are added to
 * a text. The list must keep one entry for each field, so unreadable fields hold their place as
 * null GUIDs. The append calls all work on one string, so each check builds on the text left by
 * the ones before.
 */
#include "foundation/app/AppFormat.h"
#include "foundation/app/AppHelpers.h"
#include "foundation/base/Guid.h"
#include "foundation/text/Unicode.h"

#include <gtest/gtest.h>

#include <vector>

TEST(AppHelpers, GuidListTakesOneEntryPerField)
{
    const GUID a = GuidFromText(L"01234567-89ab-cdef-0123-456789abcdef");
    const GUID b = GuidFromText(L"fedcba98-7654-3210-fedc-ba9876543210");
    ASSERT_FALSE(IsNullGuid(a));
    struct Case {
        const wchar_t* text;
        std::vector<GUID> list;
    };
    // Quotes around a field are taken off, but braces make it unreadable. A lone comma separates
    // two empty fields and so gives two null entries, while an empty text gives no entry.
    const Case cases[] = {
        {L"", {}},
        {L"01234567-89ab-cdef-0123-456789abcdef", {a}},
        {L"01234567-89AB-CDEF-0123-456789ABCDEF,fedcba98-7654-3210-fedc-ba9876543210", {a, b}},
        {L"01234567-89ab-cdef-0123-456789abcdef,,x", {a, GUID_NULL, GUID_NULL}},
        {L"\"fedcba98-7654-3210-fedc-ba9876543210\",{01234567-89ab-cdef-0123-456789abcdef}", {b, GUID_NULL}},
        {L",", {GUID_NULL, GUID_NULL}},
        {L"01234567-89ab-cdef-0123-456789abcdef\\", {}}, // bad escape: nothing readable
    };
    for (const Case& c : cases) {
        std::vector<GUID> list(5, b); // earlier contents never survive
        VornApp::ParseGuidList(c.text, list);
        ASSERT_EQ(list.size(), c.list.size()) << NativePath(c.text);
        for (size_t i = 0; i < list.size(); ++i)
            EXPECT_EQ(list[i], c.list[i]) << NativePath(c.text) << " field " << i;
    }
}

TEST(AppHelpers, ResourceStringsAreAppendedByIdAndTextsAsTheyAre)
{
    std::wstring text = L"[";
    VornApp::AppendResourceString(57344u, text); // the application title
    EXPECT_EQ(text, L"[Vorn.5 Professional");
    VornApp::AppendResourceString(100u, text); // no such string
    EXPECT_EQ(text, L"[Vorn.5 Professional");
    // The low 16 bits equal the title's id, so an id cut to 16 bits would append the title again.
    VornApp::AppendResourceString(57344u + 0x10000u, text); // not an id
    EXPECT_EQ(text, L"[Vorn.5 Professional");
    VornApp::AppendResourceString(L"]日本", text);
    EXPECT_EQ(text, L"[Vorn.5 Professional]日本");
    VornApp::AppendResourceString(std::wstring_view(), text);
    EXPECT_EQ(text, L"[Vorn.5 Professional]日本");
    EXPECT_EQ(VornApp::LoadResourceString(57344), L"Vorn.5 Professional");
    EXPECT_EQ(VornApp::LoadResourceString(100), L"");
}
