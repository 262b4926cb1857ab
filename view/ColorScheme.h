// The colour scheme of the main window: 4 pages of 30 colours (0xAABBGGRR)
// that the chart, the list, the header and the panes paint with, loaded from
// and saved to the settings sections "ColorSet00" to "ColorSet03".
//
// Entry index = page * 30 + slot; the colour options read and write entries
// by that index, so the layout is part of the interface. Page 0 is for days
// from today on, page 1 for past days, page 2 for holidays from today on and
// page 3 for past holidays; only the bar slots (Plan, PlanEdge, Act) are read
// from pages 1 to 3.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class CProfile;

// The slots of a page (the settings key of each is GetColorSlotName).
enum ColorSlot : int32_t {
    kColorBg = 0,
    kColorBgOdd = 1,
    kColorBgToday = 2,
    kColorBgHoliday = 3,
    kColorColSel = 4,
    kColorColSelFocused = 5,
    kColorColSelEdge = 6,
    kColorColSelEdgeFocused = 7,
    kColorRowSel = 8,
    kColorRowSelFocused = 9,
    kColorRowSelEdge = 10,
    kColorRowSelEdgeFocused = 11,
    kColorPlan = 12,
    kColorPlanEdge = 13,
    kColorAct = 14,
    kColorBorder = 15,
    kColorBorderWeek = 16,
    kColorBorderMonth = 17,
    kColorTaskNameS = 18,
    kColorTaskNameA = 19,
    kColorTaskNameB = 20,
    kColorTaskNameC = 21,
    kColorTaskNameD = 22,
    kColorLink = 23,
    kColorLinkHover = 24,
    kColorLinkVisited = 25,
    kColorProgLeft = 26,
    kColorProgRight = 27,
    kColorHdrNormal = 28,
    kColorHdrHoliday = 29,
};

inline constexpr int32_t kColorSlotCount = 30;
inline constexpr int32_t kColorPageCount = 4;
// Every entry before Load fills it: RGB (1,1,1) with alpha 1.
inline constexpr uint32_t kColorFallback = 0x01010101u;

// The settings key of a slot; "Unknown" for any number outside 0..29.
const wchar_t* GetColorSlotName(int32_t slot);

// An opaque RGB (0x00BBGGRR): the colour's RGB over the base's by the colour's
// alpha (0 gives the base, 255 the colour; otherwise per channel
// (c * a) >> 8 plus (b * (255 - a)) >> 8). Only the base's low three bytes
// count.
uint32_t BlendSchemeColor(uint32_t color, uint32_t base);

// Colour a over colour b (both 0x00BBGGRR) with an alpha of 0 to 255: alpha
// 255 gives a's RGB; otherwise per channel (a * alpha) / 256 plus
// (b * (255 - alpha)) / 256, each division truncating. Only the low three
// bytes of a and b count.
uint32_t BlendColor(uint32_t a, int alpha, uint32_t b);

// RGB of a 0xAABBGGRR value and back.
inline constexpr uint32_t MakeRgb(uint32_t r, uint32_t g, uint32_t b)
{
    return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}
inline constexpr uint32_t RgbRed(uint32_t c) { return c & 0xFF; }
inline constexpr uint32_t RgbGreen(uint32_t c) { return (c >> 8) & 0xFF; }
inline constexpr uint32_t RgbBlue(uint32_t c) { return (c >> 16) & 0xFF; }

// The system colours the selection slots start from when the settings do
// not name them (the GUI passes its palette's; the defaults stand in for
// tests and for a run without a palette).
struct SystemSelectionColors {
    uint32_t shadow = MakeRgb(105, 105, 105);    // dark shadow of 3-D elements
    uint32_t highlight = MakeRgb(0, 120, 215);   // selected items
};

class ColorScheme {
public:
    // Every entry kColorFallback.
    ColorScheme();

    // The RGB to paint with: the entry of slot (slot mod 30) on page (page
    // mod 4), both taken non-negative; opaque entries as they are, others
    // blended over the same page's "Bg" RGB.
    uint32_t GetColor(int32_t page, int32_t slot) const;
    // The entry's RGB without alpha and without blending (texts, header,
    // links). Same index rule as GetColor.
    uint32_t GetRawColor(int32_t slot, int32_t page = 0) const;

    // Entries by index page * 30 + slot; an index outside 0..119 reads as
    // kColorFallback and is not written.
    uint32_t GetEntry(int32_t index) const;
    void SetEntry(int32_t index, uint32_t value);

    // Refills the whole table from the store: fallbacks, the four selection
    // slots of page 0 from the system colours, then page 0's keys and, for
    // pages 1 to 3, page 0's values overlaid by the page's own keys.
    void Load(const CProfile& store, const SystemSelectionColors& system = {});
    // Replaces the four sections in the store: every slot of page 0; on
    // pages 1 to 3 the bar slots always and any other slot only where it
    // differs from page 0. Reloading gives the same table.
    void Save(CProfile& store) const;
    // Deletes one key from the store so that the next Load gives the slot
    // its inherited or default value again; the table is not touched.
    static void ResetColor(CProfile& store, int32_t page, int32_t slot);

    // "ColorSet%02d" of a page.
    static std::wstring SectionName(int32_t page);

    friend bool operator==(const ColorScheme& a, const ColorScheme& b) { return a.entries_ == b.entries_; }

private:
    static int32_t Index(int32_t page, int32_t slot);

    std::array<uint32_t, kColorPageCount * kColorSlotCount> entries_;
};
