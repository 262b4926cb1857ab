/*
 * Keeps a flat table of colours with alpha, fills it from settings, writes it back and hands out
 * opaque RGB for painting. Loading layers values: fallbacks, then system selection colours, then
 * stored keys, with later pages starting from the finished page 0. Saving mirrors that inheritance
 * by leaving out most values that equal page 0. Painting reads wrap their page and slot numbers,
 * whereas access by entry index checks bounds instead.
 */
#include "view/ColorScheme.h"

#include "foundation/settings/Profile.h"

#include <algorithm>
#include <cstdio>

namespace {

const wchar_t* const kSlotNames[kColorSlotCount] = {
    L"Bg",         L"BgOdd",      L"BgToday",   L"BgHoliday",   L"ColSel",      L"ColSelFocused",
    L"ColSelEdge", L"ColSelEdgeFocused",        L"RowSel",      L"RowSelFocused", L"RowSelEdge",
    L"RowSelEdgeFocused",       L"Plan",        L"PlanEdge",    L"Act",         L"Border",
    L"BorderWeek", L"BorderMonth", L"TaskNameS", L"TaskNameA",  L"TaskNameB",   L"TaskNameC",
    L"TaskNameD",  L"Link",       L"LinkHover", L"LinkVisited", L"ProgLeft",    L"ProgRight",
    L"HdrNormal",  L"HdrHoliday",
};

// Non-negative remainder: slot and page numbers may come from settings.
int32_t Wrap(int32_t value, int32_t modulus)
{
    // The remainder takes the sign of the dividend, so slot -1 gives -1 here and becomes 29 below.
    const int32_t r = value % modulus;
    return r < 0 ? r + modulus : r;
}

bool IsBarSlot(int32_t slot) { return slot == kColorPlan || slot == kColorPlanEdge || slot == kColorAct; }

// Red comes first and alpha last: 0x40D77800 becomes "0,120,215,64".
std::wstring FormatRgba(uint32_t c)
{
    wchar_t text[48];
    std::swprintf(text, 48, L"%u,%u,%u,%u", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, (c >> 24) & 0xFF);
    return text;
}

} // namespace

const wchar_t* GetColorSlotName(int32_t slot)
{
    if (slot < 0 || slot >= kColorSlotCount)
        return L"Unknown";
    return kSlotNames[slot];
}

uint32_t BlendSchemeColor(uint32_t color, uint32_t base)
{
    const uint32_t a = color >> 24;
    if (a == 0)
        return base & 0xFFFFFF;
    if (a == 255)
        return color & 0xFFFFFF;
    // Each product is truncated separately, so white over white at alpha 64 gives 63 + 190 = 253,
    // not 255.
    auto channel = [a](uint32_t c, uint32_t b) { return ((c * a) >> 8) + ((b * (255 - a)) >> 8); };
    return MakeRgb(channel(RgbRed(color), RgbRed(base)), channel(RgbGreen(color), RgbGreen(base)),
                   channel(RgbBlue(color), RgbBlue(base)));
}

uint32_t BlendColor(uint32_t a, int alpha, uint32_t b)
{
    if (alpha >= 255)
        return a & 0xFFFFFF;
    // A negative alpha would turn into a huge unsigned factor, so it counts as 0. Even then b is
    // scaled by 255/256: a channel of 200 comes out as 199.
    const uint32_t x = static_cast<uint32_t>(std::max(alpha, 0));
    auto channel = [x](uint32_t ca, uint32_t cb) { return (ca * x) / 256 + (cb * (255 - x)) / 256; };
    return MakeRgb(channel(RgbRed(a), RgbRed(b)), channel(RgbGreen(a), RgbGreen(b)), channel(RgbBlue(a), RgbBlue(b)));
}

ColorScheme::ColorScheme() { entries_.fill(kColorFallback); }

int32_t ColorScheme::Index(int32_t page, int32_t slot)
{
    return Wrap(page, kColorPageCount) * kColorSlotCount + Wrap(slot, kColorSlotCount);
}

uint32_t ColorScheme::GetColor(int32_t page, int32_t slot) const
{
    const uint32_t entry = entries_[Index(page, slot)];
    if ((entry >> 24) == 255)
        return entry & 0xFFFFFF;
    // A translucent background is blended over its own RGB, so before Load this returns 0 while
    // GetRawColor returns 0x010101.
    return BlendSchemeColor(entry, entries_[Index(page, kColorBg)]);
}

uint32_t ColorScheme::GetRawColor(int32_t slot, int32_t page) const { return entries_[Index(page, slot)] & 0xFFFFFF; }

uint32_t ColorScheme::GetEntry(int32_t index) const
{
    if (index < 0 || index >= static_cast<int32_t>(entries_.size()))
        return kColorFallback;
    return entries_[index];
}

void ColorScheme::SetEntry(int32_t index, uint32_t value)
{
    if (index >= 0 && index < static_cast<int32_t>(entries_.size()))
        entries_[index] = value;
}

std::wstring ColorScheme::SectionName(int32_t page)
{
    wchar_t text[32];
    std::swprintf(text, 32, L"ColorSet%02d", page);
    return text;
}

void ColorScheme::Load(const CProfile& store, const SystemSelectionColors& system)
{
    entries_.fill(kColorFallback);
    // These bare slot numbers address page 0. The fills get alpha 64 and the edges are opaque.
    entries_[kColorRowSel] = (system.shadow & 0xFFFFFF) | 0x40000000u;
    entries_[kColorRowSelFocused] = (system.highlight & 0xFFFFFF) | 0x40000000u;
    entries_[kColorRowSelEdge] = (system.shadow & 0xFFFFFF) | 0xFF000000u;
    entries_[kColorRowSelEdgeFocused] = (system.highlight & 0xFFFFFF) | 0xFF000000u;
    for (int32_t page = 0; page < kColorPageCount; ++page) {
        const std::wstring section = SectionName(page);
        for (int32_t slot = 0; slot < kColorSlotCount; ++slot) {
            const int32_t index = page * kColorSlotCount + slot;
            // Page 0 is complete by now, stored keys included, so the later pages inherit the
            // user's colours.
            if (page > 0)
                entries_[index] = entries_[slot];
            entries_[index] = store.GetColorRgba(section, kSlotNames[slot], entries_[index]);
        }
    }
}

void ColorScheme::Save(CProfile& store) const
{
    for (int32_t page = 0; page < kColorPageCount; ++page) {
        const std::wstring section = SectionName(page);
        // Keys skipped below must not survive from an earlier save, or Load would put the old
        // value over the inherited one.
        store.Delete(section);
        for (int32_t slot = 0; slot < kColorSlotCount; ++slot) {
            const uint32_t value = entries_[page * kColorSlotCount + slot];
            if (page == 0 || IsBarSlot(slot) || value != entries_[slot])
                store.SetString(section, kSlotNames[slot], FormatRgba(value));
        }
    }
}

void ColorScheme::ResetColor(CProfile& store, int32_t page, int32_t slot)
{
    // The page is not wrapped here, unlike in the colour reads.
    store.Delete(SectionName(page), GetColorSlotName(slot));
}
