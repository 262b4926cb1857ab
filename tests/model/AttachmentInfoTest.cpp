/*
 * Checks that an attachment record started anew gets its own id, key and local creation time, and
 * that a filled record survives the trip through its XML element. The tests fix the time zone and
 * a manual clock, because times are stored in UTC and an absent one is filled from the clock. The
 * round trip compares the written text first and then the whole record read back. The last test
 * gives hand-written elements to the reader to settle which sizes and ids it takes.
 */
#include "model/AttachmentInfo.h"

#include "ModelTestSupport.h"
#include "model/XmlDom.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(AttachmentInfo, InitNewAndClear)
{
    ScopedTimeZone tz("Asia/Tokyo");
    ManualClock clock(UnixMsUtc(2024, 5, 1, 3, 4, 5));
    ScopedClock use(clock);
    AttachmentInfo a, b;
    a.InitNew();
    b.InitNew();
    EXPECT_FALSE(IsNullGuid(a.id));
    EXPECT_EQ(a.origin, a.id);
    EXPECT_NE(a.id, b.id);
    EXPECT_NE(std::memcmp(a.key, b.key, 16), 0);
    // Tokyo is nine hours ahead of UTC, so the clock's 3:04:05 UTC must show as 12:04:05 local
    // time.
    EXPECT_TRUE(a.ct == DateValue::FromDateTime(2024, 5, 1, 12, 4, 5));
    a.Clear();
    EXPECT_TRUE(a == AttachmentInfo());
}

TEST(AttachmentInfo, ElementRoundTrip)
{
    ScopedTimeZone tz("Asia/Tokyo");
    AttachmentInfo a;
    a.id = GuidFromText(L"01234567-89ab-cdef-0123-456789abcdef");
    a.origin = GuidFromText(L"11111111-2222-3333-4444-555555555555");
    a.name = L"見積書.xlsx";
    a.ct = DateValue::FromDateTime(2024, 1, 2, 9, 30, 0);
    a.fm = DateValue::FromDateTime(2024, 1, 1, 8, 0, 0);
    a.size = 4000000000u;
    for (int i = 0; i < 20; ++i)
        a.hash[i] = static_cast<uint8_t>(i + 1);
    for (int i = 0; i < 16; ++i)
        a.key[i] = static_cast<uint8_t>(0xF0 + i);
    pugi::xml_document doc;
    pugi::xml_node task = doc.append_child("task");
    WriteAttachmentElement(task, a);
    std::string xml = SerializeXml(doc);
    // Times go out in UTC: 9:30 in Tokyo is written as 0:30, and 8:00 on January 1 becomes 23:00
    // of the year before.
    EXPECT_NE(xml.find("<att id=\"01234567-89ab-cdef-0123-456789abcdef\" "
                       "origin=\"11111111-2222-3333-4444-555555555555\" name=\"見積書.xlsx\" "
                       "ct=\"2024/01/02 0:30:00\" fm=\"2023/12/31 23:00:00\" size=\"4000000000\" hash=\""),
              std::string::npos)
        << xml;
    EXPECT_EQ(xml.find(" fc="), std::string::npos);
    AttachmentInfo back;
    ManualClock clock(UnixMsUtc(2024, 6, 1));
    ScopedClock use(clock);
    ASSERT_TRUE(ReadAttachmentElement(task.first_child(), back));
    a.fc = DateValue::Now(); // an absent time reads as the reading moment
    EXPECT_TRUE(back == a);

    // Zero hash and null ids write neither; the key is always written.
    pugi::xml_document doc2;
    WriteAttachmentElement(doc2.append_child("task"), AttachmentInfo());
    EXPECT_EQ(SerializeXml(doc2), "<task><att name=\"\" size=\"0\" key=\"AAAAAAAAAAAAAAAAAAAAAA\"/></task>");
}

TEST(AttachmentInfo, ElementReading)
{
    ScopedTimeZone tz("UTC");
    ManualClock clock(UnixMsUtc(2024, 6, 1, 12));
    ScopedClock use(clock);
    // 4294967296 is 2^32, one more than 32 unsigned bits hold, so that read fails. An unreadable
    // id is no failure: a new one takes its place and the origin follows it.
    struct Case {
        const char* xml;
        bool ok;
    } cases[] = {
        {"<att name='a' size='12'/>", true},
        {"<att size='x'/>", false},
        {"<att size='-1'/>", false},
        {"<att size='4294967296'/>", false},
        {"<att size=''/>", false},
        {"<att id='not a guid'/>", true},
    };
    for (const Case& c : cases) {
        pugi::xml_document doc;
        ASSERT_TRUE(ParseXmlText(doc, c.xml, false));
        AttachmentInfo a;
        EXPECT_EQ(ReadAttachmentElement(doc.document_element(), a), c.ok) << c.xml;
        if (c.ok) {
            EXPECT_FALSE(IsNullGuid(a.id));
            EXPECT_EQ(a.origin, a.id);
            EXPECT_TRUE(a.ct == DateValue::FromDateTime(2024, 6, 1, 12, 0, 0));
        }
    }
}
