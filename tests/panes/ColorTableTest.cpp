// The shared palette: default colours, the ranks a choice leaves, the custom
// colours rotating through the replaceable entries, and the hex text the
// settings store keeps.
#include "panes/ColorTable.h"

#include "foundation/settings/Profile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

// The fallback tells a key that was never written from one that holds an empty text.
std::wstring Stored(const CProfile& profile, const wchar_t* key)
{
    return profile.GetString(L"ColorData", key, L"<none>");
}

} // namespace

TEST(ColorTable, DefaultsAndTheFirstChoiceStoreTheRanks)
{
    CProfile profile;
    ColorTable table;
    // A failed load leaves the defaults in place, which the next lines read.
    EXPECT_FALSE(table.Load(profile)) << "nothing stored yet";
    EXPECT_EQ(table.palette[0], Rgb(255, 255, 160));
    EXPECT_EQ(table.palette[19], Rgb(192, 192, 192));
    EXPECT_EQ(table.ranks[16], 4);
    EXPECT_EQ(table.ranks[0], ColorTable::kFixedRank);

    table.ChooseEntry(5);
    table.Store(profile);
    const std::wstring ranks = Stored(profile, L"MRU");
    // Entry 5 at rank 1, entries 16 to 19 at ranks 5, 4, 3 and 2.
    EXPECT_EQ(ranks, L"FFFFFFFFFF01FFFFFFFFFFFFFFFFFFFF05040302");
    const std::wstring colors = Stored(profile, L"ColorTable");
    ASSERT_EQ(colors.size(), 160u);
    // The lowest byte is written first, so the value 0x00A0FFFF becomes FF FF A0 00.
    EXPECT_EQ(colors.substr(0, 8), L"FFFFA000") << "red, green, blue, 0 of entry 0";
    EXPECT_EQ(colors.substr(5 * 8, 8), L"FF000000");

    ColorTable again;
    // Zeroed so that equal palettes can only come from the store. The ranks need no such step:
    // entry 16 has 5 in the store and 4 by default.
    again.palette.fill(0);
    EXPECT_TRUE(again.Load(profile));
    EXPECT_EQ(again.palette, table.palette);
    EXPECT_EQ(again.ranks, table.ranks);
}

TEST(ColorTable, ChoosingAFixedEntryTwiceKeepsTheOthersInOrder)
{
    ColorTable table;
    table.ChooseEntry(5);
    table.ChooseEntry(18);
    // 18 had rank 3: only the entries above it (5 at 1, 19 at 2) age.
    EXPECT_EQ(table.ranks[18], 1);
    EXPECT_EQ(table.ranks[5], 2);
    EXPECT_EQ(table.ranks[19], 3);
    // Ranks 4 and 5 were already older than the 3 that entry 18 gave up, so they stay.
    EXPECT_EQ(table.ranks[17], 4);
    EXPECT_EQ(table.ranks[16], 5);
}

TEST(ColorTable, CustomColoursReplaceTheOldestReplaceableEntry)
{
    ColorTable table;
    const uint32_t colors[] = {Rgb(1, 2, 3), Rgb(4, 5, 6), Rgb(7, 8, 9), Rgb(10, 11, 12), Rgb(13, 14, 15)};
    // Entries 16 to 19 start at ranks 4, 3, 2, 1. Taking 16 makes it 1 and the others 4, 3, 2, so
    // 17 is the oldest next; after four colours the turn is back at 16.
    const int expected[] = {16, 17, 18, 19, 16};
    for (size_t i = 0; i < std::size(colors); ++i) {
        const int index = table.ChooseCustomColor(colors[i]);
        EXPECT_EQ(index, expected[i]) << "custom colour " << i;
        EXPECT_EQ(table.palette[static_cast<size_t>(index)], colors[i]) << "custom colour " << i;
        EXPECT_EQ(table.ranks[static_cast<size_t>(index)], 1) << "custom colour " << i;
    }
    // The first 16 entries are never replaced while a replaceable one exists, and they do not age
    // either.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(table.ranks[static_cast<size_t>(i)], ColorTable::kFixedRank) << "entry " << i;
}

TEST(ColorTable, ACustomColourAlreadyInThePaletteReplacesNothing)
{
    struct Case {
        const char* name;
        uint32_t color;
        int index;
        uint8_t rank;
    } cases[] = {
        {"a fixed entry keeps its rank", Rgb(255, 0, 0), 5, ColorTable::kFixedRank},
        {"a replaceable entry becomes the newest", Rgb(0, 128, 128), 18, 1},
    };
    for (const Case& c : cases) {
        // A new table for each case, as a choice changes the ranks the next one would start from.
        ColorTable table;
        const ColorTable before = table;
        EXPECT_EQ(table.ChooseCustomColor(c.color), c.index) << c.name;
        EXPECT_EQ(table.palette, before.palette) << c.name;
        // A custom colour that matches a fixed entry leaves its rank alone, whereas ChooseEntry on
        // the same entry would give it rank 1.
        EXPECT_EQ(table.ranks[static_cast<size_t>(c.index)], c.rank) << c.name;
    }
}

TEST(ColorTable, EveryEntryFixedLetsEntryZeroTakeTheCustomColour)
{
    ColorTable table;
    // With no replaceable entry left, the search falls back to entry 0, which takes the colour but
    // remains fixed.
    table.ranks.fill(ColorTable::kFixedRank);
    EXPECT_EQ(table.ChooseCustomColor(Rgb(1, 1, 1)), 0);
    EXPECT_EQ(table.palette[0], Rgb(1, 1, 1));
    EXPECT_EQ(table.ranks[0], ColorTable::kFixedRank);
}

TEST(ColorTable, StoredTextsAreReadUpToTheirTableOrRejected)
{
    // The expected values cover entries 0 and 1: a short text sets only the first and leaves the
    // second at its default. The long texts have 200 and 60 digits where the tables take 160 and
    // 40.
    struct Case {
        const char* name;
        std::wstring colors;
        std::wstring ranks;
        bool loaded;
        uint32_t entry0;
        uint32_t entry1;
        uint8_t rank0;
    } cases[] = {
        {"a short value fills the front", L"01020300", L"07", true, Rgb(1, 2, 3), Rgb(160, 255, 255), 7},
        {"a long value is cut", std::wstring(200, L'a'), std::wstring(60, L'0'), true, 0xAAAAAAAA, 0xAAAAAAAA, 0},
        {"lower-case digits read", L"0a0b0c00", L"0f", true, Rgb(10, 11, 12), Rgb(160, 255, 255), 15},
        {"an odd length is missing", L"0102030", L"07", false, Rgb(255, 255, 160), Rgb(160, 255, 255), 255},
        {"a foreign character is missing", L"01020300", L"0x", false, Rgb(255, 255, 160), Rgb(160, 255, 255), 255},
        {"an empty value is missing", L"", L"07", false, Rgb(255, 255, 160), Rgb(160, 255, 255), 255},
    };
    for (const Case& c : cases) {
        CProfile profile;
        profile.SetString(L"ColorData", L"ColorTable", c.colors);
        profile.SetString(L"ColorData", L"MRU", c.ranks);
        ColorTable table;
        // Both texts must be readable or neither is used: with "0x" as ranks, the good colour text
        // is dropped too, and with an odd colour text the good rank 07 is.
        EXPECT_EQ(table.Load(profile), c.loaded) << c.name;
        EXPECT_EQ(table.palette[0], c.entry0) << c.name;
        EXPECT_EQ(table.palette[1], c.entry1) << c.name;
        EXPECT_EQ(table.ranks[0], c.rank0) << c.name;
    }
}

TEST(ColorTable, CustomColoursStayWhenNoneAreStored)
{
    CProfile profile;
    ColorTable table;
    EXPECT_EQ(table.custom[0], Rgb(255, 255, 255));
    // A value that is not the default, so the failed load is seen to leave the slot alone rather
    // than reset it to white.
    table.custom[3] = Rgb(9, 8, 7);
    EXPECT_FALSE(table.LoadCustomColors(profile));
    EXPECT_EQ(table.custom[3], Rgb(9, 8, 7));
    table.StoreCustomColors(profile);
    // 16 custom colours of eight hex digits each.
    EXPECT_EQ(profile.GetString(L"ColorData", L"CommonColorTable", L"").size(), 128u);
    ColorTable other;
    EXPECT_TRUE(other.LoadCustomColors(profile));
    // Slot 3 of a new table is white, so equality shows that the changed colour made the round
    // trip.
    EXPECT_EQ(other.custom, table.custom);
}
