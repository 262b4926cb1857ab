/*
 * Holds the XML helpers to their limits: which texts parse as a document with a single root, which
 * attribute texts survive writing and reading, and which number texts convert. Failure has rules
 * too, as a failed parse leaves no nodes behind and a failed integer conversion leaves its output
 * alone.
 */
#include "model/XmlDom.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Gives elements nested exactly depth deep with no text inside, to probe both sides of the nesting
// limit: 256 levels parse, 257 do not.
std::string Nested(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<e>";
    for (int i = 0; i < depth; ++i)
        text += "</e>";
    return text;
}

} // namespace

TEST(XmlDom, BoundedParsing)
{
    struct Case {
        const char* what;
        std::string text;
        bool ok;
    } cases[] = {
        {"one root", "<a/>", true},
        {"declaration, comment and blanks", "<?xml version='1.0'?>\r\n<!-- c -->\r\n<a>x</a>\r\n", true},
        {"two roots", "<a/><b/>", false},
        {"trailing text", "<a/>x", false},
        {"leading text", "x<a/>", false},
        {"trailing entity", "<a/>&amp;", false},
        {"no root", "<!-- only -->", false},
        {"empty", "", false},
        {"unclosed", "<a><b></a>", false},
        {"256 levels", Nested(256), true},
        {"257 levels", Nested(257), false},
    };
    for (const Case& c : cases) {
        pugi::xml_document doc;
        EXPECT_EQ(ParseXmlText(doc, c.text, true), c.ok) << c.what;
        if (!c.ok) {
            // A parser may have built part of the tree before it met the error, so the document
            // must be emptied again.
            EXPECT_FALSE(doc.first_child()) << c.what;
        }
    }
}

TEST(XmlDom, AttributeTextsRoundTrip)
{
    // XML readers turn a raw line break or tab in an attribute into a blank, so the first value
    // survives only if these are written as character references.
    const std::wstring values[] = {L"a\r\nb\tc", L"<&>\"'", L"日本語\U0001F600", L"  two  blanks  ", L""};
    for (const std::wstring& v : values) {
        pugi::xml_document doc;
        SetXmlAttr(doc.append_child("e"), "v", v);
        pugi::xml_document back;
        ASSERT_TRUE(ParseXmlText(back, SerializeXml(doc), true));
        EXPECT_EQ(GetXmlAttr(back.document_element(), "v"), v);
    }
}

TEST(XmlDom, StrictNumbers)
{
    struct Case {
        const wchar_t* text;
        bool ok;
        int32_t value;
    } cases[] = {
        {L"12", true, 12},   {L" -3 ", true, -3}, {L"", false, 0},          {L"1.5", false, 0},
        {L"x", false, 0},    {L"12x", false, 0},  {L"2147483648", false, 0}, {L"+7", true, 7},
    };
    for (const Case& c : cases) {
        // The 99 is no expected result; finding it afterwards shows that a failed conversion did
        // not touch the output. 2147483648 is one more than an int32_t holds.
        int32_t v = 99;
        EXPECT_EQ(ParseStrictInt32(c.text, v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : 99) << c.text;
    }
    double d = 0;
    EXPECT_TRUE(ParseStrictReal(L"0.5", d));
    EXPECT_DOUBLE_EQ(d, 0.5);
    EXPECT_FALSE(ParseStrictReal(L"0,5", d));
    EXPECT_FALSE(ParseStrictReal(L"nan", d));
    uint32_t u = 0;
    EXPECT_TRUE(ParseStrictUInt32(L"4294967295", u));
    EXPECT_EQ(u, 4294967295u);
    EXPECT_FALSE(ParseStrictUInt32(L"-1", u));
}
