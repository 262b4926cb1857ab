/*
 * Holds 20 palette colours with a usage rank each, plus 16 custom colours, and moves them to and
 * from the settings store as hexadecimal text. Colours pass through a byte vector both ways, which
 * fixes the byte order of the text. Choosing a colour changes the ranks, and the ranks decide
 * which entry a new colour replaces. Choosing changes memory only; the caller has to store the
 * tables afterwards to keep the result.
 */
#include "panes/ColorTable.h"

#include "foundation/settings/Profile.h"
#include "foundation/text/Numbers.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

// The settings store holds text only. Each of the three values keeps the
// bytes the palette had as a binary value, in their order, as two upper-case
// hexadecimal digits per byte and nothing between them:
//   "ColorTable"       160 digits: 20 colour references, each 4 bytes
//                      little-endian (red, green, blue, 0: "FFFFA000" is
//                      red 255, green 255, blue 160);
//   "MRU"               40 digits: 20 ranks, one byte each;
//   "CommonColorTable" 128 digits: 16 colour references as in "ColorTable".
// A text of odd length or with any other character counts as missing.
const std::wstring kSection = L"ColorData";
const std::wstring kPaletteKey = L"ColorTable";
const std::wstring kRanksKey = L"MRU";
const std::wstring kCustomKey = L"CommonColorTable";

std::wstring ToHex(const std::vector<uint8_t>& bytes)
{
    static const wchar_t digits[] = L"0123456789ABCDEF";
    std::wstring text;
    text.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 0xF]);
    }
    return text;
}

// The even length is checked first, so reading text[i + 1] stays in range. One bad digit drops the
// whole value: callers get all the bytes or nothing.
std::optional<std::vector<uint8_t>> ReadHex(const CProfile& profile, const std::wstring& key)
{
    // A missing key and an empty value alike give nothing.
    const std::wstring text = profile.GetString(kSection, key, std::wstring());
    if (text.empty() || text.size() % 2 != 0)
        return std::nullopt;
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = HexDigitValue(text[i]);
        const int low = HexDigitValue(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.push_back(static_cast<uint8_t>(high * 16 + low));
    }
    return bytes;
}

// Shifting from the low byte up gives red, green, blue, 0: Rgb(255, 255, 160) is 0x00A0FFFF and
// yields FF FF A0 00.
template <size_t N>
std::vector<uint8_t> ColorBytes(const std::array<uint32_t, N>& colors)
{
    std::vector<uint8_t> bytes;
    for (uint32_t c : colors)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>(c >> shift));
    return bytes;
}

// Copies the bytes into the colours up to the table's size.
template <size_t N>
void CopyColorBytes(const std::vector<uint8_t>& bytes, std::array<uint32_t, N>& colors)
{
    // A shorter value leaves the remaining colours as they were; bytes past the table are ignored.
    const size_t n = std::min(bytes.size(), N * 4);
    for (size_t i = 0; i < n; ++i) {
        const int shift = static_cast<int>(i % 4) * 8;
        uint32_t& c = colors[i / 4];
        c = (c & ~(0xFFu << shift)) | (static_cast<uint32_t>(bytes[i]) << shift);
    }
}

constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

} // namespace

ColorTable::ColorTable()
{
    SetDefaultColors();
    custom.fill(Rgb(255, 255, 255));
}

void ColorTable::SetDefaultColors()
{
    palette = {Rgb(255, 255, 160), Rgb(160, 255, 255), Rgb(160, 255, 160), Rgb(255, 160, 160), Rgb(128, 128, 128),
               Rgb(255, 0, 0),     Rgb(0, 255, 0),     Rgb(255, 255, 0),   Rgb(0, 0, 255),     Rgb(255, 0, 255),
               Rgb(0, 255, 255),   Rgb(255, 255, 255), Rgb(0, 0, 0),       Rgb(128, 0, 0),     Rgb(0, 128, 0),
               Rgb(128, 128, 0),   Rgb(0, 0, 128),     Rgb(128, 0, 128),   Rgb(0, 128, 128),   Rgb(192, 192, 192)};
    // The first 16 entries are fixed. The last four take custom colours, entry 16 first, since it
    // has the largest replaceable rank.
    ranks.fill(kFixedRank);
    ranks[16] = 4;
    ranks[17] = 3;
    ranks[18] = 2;
    ranks[19] = 1;
}

bool ColorTable::Load(const CProfile& profile)
{
    const std::optional<std::vector<uint8_t>> colors = ReadHex(profile, kPaletteKey);
    if (colors)
        CopyColorBytes(*colors, palette);
    const std::optional<std::vector<uint8_t>> order = ReadHex(profile, kRanksKey);
    if (order)
        std::copy_n(order->begin(), std::min(order->size(), ranks.size()), ranks.begin());
    if (colors && order)
        return true;
    // One of the tables may already hold stored values here, so both are reset to keep colours and
    // ranks matching.
    SetDefaultColors();
    return false;
}

void ColorTable::Store(CProfile& profile) const
{
    // Load accepts the palette and the ranks only as a pair, so both are written.
    profile.SetString(kSection, kPaletteKey, ToHex(ColorBytes(palette)));
    profile.SetString(kSection, kRanksKey, ToHex(std::vector<uint8_t>(ranks.begin(), ranks.end())));
}

bool ColorTable::LoadCustomColors(const CProfile& profile)
{
    const std::optional<std::vector<uint8_t>> colors = ReadHex(profile, kCustomKey);
    if (!colors)
        return false;
    CopyColorBytes(*colors, custom);
    return true;
}

void ColorTable::StoreCustomColors(CProfile& profile) const
{
    profile.SetString(kSection, kCustomKey, ToHex(ColorBytes(custom)));
}

// With the default ranks 4, 3, 2, 1 in entries 16 to 19, choosing entry 17 gives 4, 1, 3, 2.
// Choosing a fixed entry instead ages the four to 5, 4, 3, 2 and gives that entry rank 1, which
// makes it replaceable from then on.
void ColorTable::ChooseEntry(int index)
{
    if (index < 0 || index >= kPaletteSize)
        return;
    const uint8_t chosen = ranks[static_cast<size_t>(index)];
    for (uint8_t& rank : ranks)
        if (rank < chosen)
            ++rank;
    ranks[static_cast<size_t>(index)] = 1;
}

int ColorTable::ChooseCustomColor(uint32_t color)
{
    int index = -1;
    for (int i = 0; i < kPaletteSize && index < 0; ++i)
        if (palette[static_cast<size_t>(i)] == color)
            index = i;
    if (index < 0) {
        index = 0;
        // Starting below 0 lets an entry of rank 0 count, and the strict comparison keeps the
        // lowest index on a tie.
        int oldest = -1;
        for (int i = 0; i < kPaletteSize; ++i) {
            const uint8_t rank = ranks[static_cast<size_t>(i)];
            if (rank != kFixedRank && rank > oldest) {
                oldest = rank;
                index = i;
            }
        }
        palette[static_cast<size_t>(index)] = color;
    }
    const uint8_t chosen = ranks[static_cast<size_t>(index)];
    for (uint8_t& rank : ranks)
        if (rank != kFixedRank && rank < chosen)
            ++rank;
    // A fixed match keeps its rank, though the loop has aged the replaceable entries: choosing red
    // from the defaults turns 4, 3, 2, 1 into 5, 4, 3, 2.
    if (chosen != kFixedRank)
        ranks[static_cast<size_t>(index)] = 1;
    return index;
}

ColorTable& GetColorTable()
{
    static ColorTable table;
    return table;
}
