/*
 * Feeds hand-written preset lists to ReadCalendarPresets and checks how the returned list sorts
 * them. Presets that can be read go to presets in file order, the name of a damaged one goes to
 * refused, and unreadable is set when the text as a whole is not well-formed XML. Each test writes
 * its files into its own temporary folder.
 */
#include "model/CalendarPresets.h"

#include "foundation/io/FileApi.h"
#include "foundation/text/Cp932.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

void WriteCp932(const std::string& path, const std::wstring& text)
{
    // Binary mode keeps the encoded bytes as they are, and the stream closes on return, so the
    // caller can read the file at once.
    std::ofstream out(path, std::ios::binary);
    out << Cp932FromWide(text);
}

} // namespace

TEST(CalendarPresets, ADamagedPresetIsRefusedAndTheOthersRead)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("calendar_list.ini");
    WriteCp932(path, L"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<list>\n"
                     L"<calendar name=\"日本 2024\" timestamp=\"2024/01/01\">"
                     L"<dayval name=\"元日\" value=\"0\" week=\"-1\" date=\"2024/01/01\"/></calendar>\n"
                     L"<calendar name=\"壊れた\" timestamp=\"2024/02/01\">"
                     L"<dayval name=\"x\" value=\"abc\" week=\"-1\" date=\"2024/01/02\"/></calendar>\n"
                     L"<calendar name=\"会社\" timestamp=\"2024/03/01\">"
                     L"<dayval name=\"創立\" value=\"0\" week=\"-1\" date=\"2024/04/01\"/></calendar>\n"
                     L"</list>\n");
    CalendarPresetList list = ReadCalendarPresets(WidePath(path), DateValue::Null());
    EXPECT_FALSE(list.unreadable);
    ASSERT_EQ(list.presets.size(), 2u);
    EXPECT_EQ(list.presets[0]->name, L"日本 2024");
    EXPECT_EQ(list.presets[1]->name, L"会社");
    ASSERT_EQ(list.presets[1]->GetRules().size(), 1u);
    EXPECT_EQ(list.presets[1]->GetRules()[0].name, L"創立");
    EXPECT_EQ(list.refused, (std::vector<std::wstring>{L"壊れた"}));

    // With a date limit only the newer presets are read.
    list = ReadCalendarPresets(WidePath(path), DateValue::FromDate(2024, 2, 15));
    // The damaged preset dated 2024/02/01 lies before the limit of 2024/02/15 too, so it is left
    // out and not reported in refused.
    ASSERT_EQ(list.presets.size(), 1u);
    EXPECT_EQ(list.presets[0]->name, L"会社");
    EXPECT_TRUE(list.refused.empty());
}

TEST(CalendarPresets, MissingAndUnreadableFiles)
{
    testsupport::TempDir dir;
    CalendarPresetList list = ReadCalendarPresets(dir.wfile("none.ini"), DateValue::Null());
    EXPECT_TRUE(list.presets.empty());
    // A missing file counts as an empty list, unlike the unclosed XML below.
    EXPECT_FALSE(list.unreadable);

    WriteCp932(dir.file("bad.ini"), L"<list><calendar name=\"a\">");
    list = ReadCalendarPresets(dir.wfile("bad.ini"), DateValue::Null());
    EXPECT_TRUE(list.presets.empty());
    EXPECT_TRUE(list.unreadable);
}
