/*
 * Checks a table of 4 pages by 30 colour slots: its blending arithmetic, its text form in a
 * profile and the way pages inherit from one another. Entries hold alpha, blue, green and red from
 * the top byte down, while the stored texts list red, green, blue and alpha. Load fills pages 1 to
 * 3 from page 0 wherever they have no key of their own, and Save leaves out most entries that
 * equal page 0, so the two must agree for a round trip. Most tests build a profile or set entries
 * directly, then compare packed values.
 */
#include "view/ColorScheme.h"

#include "foundation/settings/Profile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The table is flat, so page 1 slot 2 is entry 32.
uint32_t Entry(const ColorScheme& scheme, int page, int slot) { return scheme.GetEntry(page * 30 + slot); }

} // namespace

TEST(ColorScheme, SlotNames)
{
    EXPECT_STREQ(GetColorSlotName(0), L"Bg");
    EXPECT_STREQ(GetColorSlotName(13), L"PlanEdge");
    EXPECT_STREQ(GetColorSlotName(29), L"HdrHoliday");
    EXPECT_STREQ(GetColorSlotName(30), L"Unknown");
    EXPECT_STREQ(GetColorSlotName(-1), L"Unknown");
}

TEST(ColorScheme, BlendFollowsAlpha)
{
    struct Case {
        uint32_t color, base, expected;
    } cases[] = {
        {0x80FFFFFFu, 0x000000u, MakeRgb(127, 127, 127)},
        {0x00123456u, 0xFF654321u, 0x654321u}, // alpha 0: the base, its top byte dropped
        {0xFF123456u, 0x000000u, 0x123456u},
        {0x40FF0000u, 0x0000FFu, MakeRgb((0 * 64 >> 8) + (255 * 191 >> 8), 0, (255 * 64) >> 8)},
    };
    // The usual sum is color * alpha >> 8 plus base * (255 - alpha) >> 8, so 0x80 over black gives
    // 255 * 128 >> 8 = 127. Alpha 0 and 255 must come out exact: by the sum, 0x12 at alpha 255
    // would drop to 0x11.
    for (const Case& c : cases)
        EXPECT_EQ(BlendSchemeColor(c.color, c.base), c.expected) << std::hex << c.color << " over " << c.base;
}

TEST(ColorScheme, BlendColorPutsOneColourOverAnother)
{
    struct Case {
        uint32_t a;
        int alpha;
        uint32_t b, expected;
    } cases[] = {
        {0xFF123456u, 255, 0x000000u, 0x123456u},                       // 255: a, its top byte dropped
        {0x123456u, 0, 0xFFFFFFu, MakeRgb(254, 254, 254)},              // 0: b * 255 / 256 truncated
        {0xFFFFFFu, 128, 0x000000u, MakeRgb(127, 127, 127)},            // half-way
        {MakeRgb(200, 100, 0), 192, MakeRgb(0, 100, 200), MakeRgb(150, 99, 49)},
    };
    // The weights add up to 255 but the divisor is 256, so results may fall one short. In the last
    // row green is (100 * 192 + 100 * 63) / 256 = 99, although both colours have 100 there. Unlike
    // BlendSchemeColor, alpha 0 does not return the base unchanged.
    for (const Case& c : cases)
        EXPECT_EQ(BlendColor(c.a, c.alpha, c.b), c.expected) << std::hex << c.a << " over " << c.b << " alpha " << c.alpha;
}

TEST(ColorScheme, EmptyStoreGivesFallbacksAndSystemSelection)
{
    CProfile store;
    ColorScheme scheme;
    SystemSelectionColors system;
    // The shadow colour feeds the plain selection and the highlight the focused one. Fills get
    // alpha 0x40 and edges 0xFF, so (10, 20, 30) becomes 0x401E140A and 0xFF1E140A.
    system.shadow = MakeRgb(10, 20, 30);
    system.highlight = MakeRgb(40, 50, 60);
    scheme.Load(store, system);
    for (int page = 0; page < 4; ++page) {
        for (int slot = 0; slot < 30; ++slot) {
            uint32_t expected = kColorFallback;
            if (slot == kColorRowSel)
                expected = 0x401E140Au;
            else if (slot == kColorRowSelFocused)
                expected = 0x403C3228u;
            else if (slot == kColorRowSelEdge)
                expected = 0xFF1E140Au;
            else if (slot == kColorRowSelEdgeFocused)
                expected = 0xFF3C3228u;
            EXPECT_EQ(Entry(scheme, page, slot), expected) << page << "/" << slot;
        }
    }
    // "Bg" of alpha 1 blended over itself: 1 * 1 >> 8 + 1 * 254 >> 8 = 0.
    EXPECT_EQ(scheme.GetColor(0, kColorBg), 0u);
}

TEST(ColorScheme, StoredTextsAreRead)
{
    struct Case {
        const wchar_t* text;
        uint32_t expected;
    } cases[] = {
        {L"10,20,30", 0xFF1E140Au},
        {L"300,20,30,128", 0x801E142Cu},
        {L"1,2,3,4", 0x04030201u},
        // Numbers past the 32-bit range saturate before the modulo.
        {L"99999999999999999999,0,0,255", 0xFF0000FFu},
        {L"-1,0,0", 0xFF0000FFu},
        {L"", 0xFF000000u},
    };
    // A missing fourth number means alpha 255. Numbers are taken modulo 256, so 300 is stored as
    // 44 (0x2C) and -1 as 255.
    for (const Case& c : cases) {
        CProfile store;
        store.SetString(L"ColorSet00", L"Plan", c.text);
        ColorScheme scheme;
        scheme.Load(store);
        EXPECT_EQ(Entry(scheme, 0, kColorPlan), c.expected) << testing::PrintToString(std::wstring(c.text));
    }
}

TEST(ColorScheme, PagesInheritPageZero)
{
    CProfile store;
    store.SetString(L"ColorSet00", L"Plan", L"1,2,3,255");
    store.SetString(L"ColorSet00", L"Bg", L"200,200,200,255");
    store.SetString(L"ColorSet01", L"Act", L"9,9,9,255");
    ColorScheme scheme;
    scheme.Load(store);
    EXPECT_EQ(Entry(scheme, 1, kColorPlan), 0xFF030201u);
    EXPECT_EQ(Entry(scheme, 1, kColorAct), 0xFF090909u);
    // Inheritance goes straight to page 0: the Act colour stored for page 1 does not reach page 2.
    EXPECT_EQ(Entry(scheme, 2, kColorAct), kColorFallback);
    EXPECT_EQ(Entry(scheme, 3, kColorBg), 0xFFC8C8C8u);
}

TEST(ColorScheme, GetColorBlendsOverThePagesBackground)
{
    ColorScheme scheme;
    scheme.SetEntry(1 * 30 + kColorBg, 0xFF000000u);          // page 1 black
    scheme.SetEntry(1 * 30 + kColorPlan, 0x80FFFFFFu);        // half white
    scheme.SetEntry(0 * 30 + kColorBg, 0xFFFFFFFFu);
    EXPECT_EQ(scheme.GetColor(1, kColorPlan), MakeRgb(127, 127, 127));
    // Page and slot numbers wrap, negative ones too.
    EXPECT_EQ(scheme.GetColor(5, kColorPlan + 30), MakeRgb(127, 127, 127));
    // Page -3 must wrap to 1, whereas the plain C++ remainder of -3 by 4 is -3 and would index
    // before the table.
    EXPECT_EQ(scheme.GetColor(-3, kColorPlan - 30), MakeRgb(127, 127, 127));
    // The raw colour drops the alpha without blending, so half white comes back as full white.
    EXPECT_EQ(scheme.GetRawColor(kColorPlan, 1), 0xFFFFFFu);
    EXPECT_EQ(scheme.GetRawColor(-30), 0xFFFFFFu);
    // Entries outside the table are neither read nor written.
    scheme.SetEntry(120, 0x12345678u);
    scheme.SetEntry(-1, 0x12345678u);
    EXPECT_EQ(scheme.GetEntry(120), kColorFallback);
    EXPECT_EQ(scheme.GetEntry(-1), kColorFallback);
}

TEST(ColorScheme, SaveWritesPageZeroAndTheOverridesAndReloadsTheSame)
{
    ColorScheme scheme;
    // The largest value is 29 * 5 = 145, so only the red byte varies and the alpha stays 255.
    for (int slot = 0; slot < 30; ++slot)
        scheme.SetEntry(slot, 0xFF000000u | static_cast<uint32_t>(slot * 5));
    // Equal copies on the other pages count as inherited, which leaves just the two entries set
    // below as overrides.
    for (int page = 1; page < 4; ++page)
        for (int slot = 0; slot < 30; ++slot)
            scheme.SetEntry(page * 30 + slot, scheme.GetEntry(slot));
    scheme.SetEntry(1 * 30 + kColorBgToday, 0x7F010203u);
    scheme.SetEntry(3 * 30 + kColorAct, 0xFF0A0B0Cu);

    CProfile store;
    store.SetString(L"ColorSet01", L"BgOdd", L"5,5,5,5"); // no longer an override: must go
    store.SetString(L"Other", L"Key", L"kept");
    scheme.Save(store);
    EXPECT_TRUE(store.IsModified());

    std::vector<std::wstring> keys;
    store.EnumKeys(L"ColorSet00", keys);
    EXPECT_EQ(keys.size(), 30u);
    keys.clear();
    store.EnumKeys(L"ColorSet02", keys);
    // Plan, PlanEdge and Act are written for a page even when they equal page 0.
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"Plan", L"PlanEdge", L"Act"}));
    keys.clear();
    store.EnumKeys(L"ColorSet01", keys);
    // The three keys that are written regardless, plus the BgToday override.
    EXPECT_EQ(keys.size(), 4u);
    EXPECT_EQ(store.GetString(L"ColorSet01", L"BgOdd", L"gone"), L"gone");
    EXPECT_EQ(store.GetString(L"ColorSet01", L"BgToday", L""), L"3,2,1,127");
    EXPECT_EQ(store.GetString(L"Other", L"Key", L""), L"kept");

    ColorScheme reloaded;
    reloaded.Load(store);
    // Equality covers the entries Save left out, which Load has to restore from page 0.
    EXPECT_TRUE(reloaded == scheme);
}

TEST(ColorScheme, ResetColorDeletesOneKeyOnly)
{
    CProfile store;
    store.SetString(L"ColorSet01", L"Plan", L"1,1,1");
    store.SetString(L"ColorSet01", L"Act", L"2,2,2");
    store.SetString(L"ColorSet00", L"Plan", L"7,7,7");
    // Only the profile changes here; a scheme sees the reset at its next Load, when the slot falls
    // back to the page 0 colour 7,7,7.
    ColorScheme::ResetColor(store, 1, kColorPlan);
    EXPECT_EQ(store.GetString(L"ColorSet01", L"Plan", L"gone"), L"gone");
    EXPECT_EQ(store.GetString(L"ColorSet01", L"Act", L""), L"2,2,2");
    ColorScheme scheme;
    scheme.Load(store);
    EXPECT_EQ(Entry(scheme, 1, kColorPlan), 0xFF070707u);
}
