/*
 * Checks the small converters between attribute texts and values: relationships, colours,
 * hexadecimal bytes and GUIDs.
 */
#include "model/TaskAttributeTexts.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(TaskAttributeTexts, ParseAndFormat)
{
    // Only the exact lower-case words count; anything else reads as 0.
    struct Rel {
        const wchar_t* text;
        int value;
    } rels[] = {{L"prev", 1}, {L"next", 2}, {L"Prev", 0}, {L"", 0}, {L"nexts", 0}};
    for (const Rel& r : rels)
        EXPECT_EQ(ParseRelationship(r.text), r.value) << r.text;
    EXPECT_EQ(FormatRelationship(1), L"prev");
    EXPECT_EQ(FormatRelationship(2), L"next");
    EXPECT_EQ(FormatRelationship(3), L"");

    // Red comes first in the text but sits in the lowest byte, so ff8000 is 0x0080FF. A text
    // without exactly six characters gives 0, while an unreadable pair zeroes just its own byte:
    // zz0102 is 0x020100.
    struct Color {
        const wchar_t* text;
        uint32_t value;
    } colors[] = {
        {L"ff8000", 0x0080FFu}, {L"FF8000", 0x0080FFu}, {L"fff", 0u}, {L"zz0102", 0x020100u}, {L"", 0u},
        {L"0000001", 0u},
    };
    for (const Color& c : colors)
        EXPECT_EQ(ParseColorText(c.text), c.value) << c.text;
    // The top byte has no place in the text and is dropped.
    EXPECT_EQ(FormatColorText(0xFF0080FFu), L"ff8000");
    EXPECT_EQ(ParseHexByte(L'A', L'f'), 0xAF);
    EXPECT_EQ(ParseGuidText(L"01234567-89ab-cdef-0123-456789abcdef"),
              GuidFromText(L"01234567-89AB-CDEF-0123-456789ABCDEF"));
    EXPECT_TRUE(IsNullGuid(ParseGuidText(L"{01234567-89ab-cdef-0123-456789abcdef}")));
}

} // namespace
