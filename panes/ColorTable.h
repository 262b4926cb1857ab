// The colour buttons' shared palette: 20 colours with their usage ranks and
// the system colour dialog's 16 custom colours, one copy per process, kept
// in the settings store's section "ColorData". Widget-free.
//
// Colours are colour references (0x00BBGGRR). A rank of 1 marks the most
// recently chosen entry, larger ranks older ones; kFixedRank marks an entry
// that custom colours never replace.
#pragma once

#include <array>
#include <cstdint>

class CProfile;

class ColorTable {
public:
    static constexpr int kPaletteSize = 20;
    static constexpr int kCustomCount = 16;
    static constexpr uint8_t kFixedRank = 255;

    // The default palette and ranks; custom colours white.
    ColorTable();

    // Sets the palette and the ranks to the defaults.
    void SetDefaultColors();

    // Reads "ColorTable" into the palette and "MRU" into the ranks (a stored
    // value fills its table up to the table's size). True when both exist;
    // otherwise both tables get the defaults and the answer is false.
    bool Load(const CProfile& profile);
    // Writes "ColorTable" and "MRU".
    void Store(CProfile& profile) const;
    // Reads "CommonColorTable" into the custom colours when it exists (true);
    // otherwise they stay as they are (false).
    bool LoadCustomColors(const CProfile& profile);
    void StoreCustomColors(CProfile& profile) const;

    // A palette entry was clicked: every entry ranked more recently than it
    // ages by one and the entry gets rank 1 (also when it was fixed).
    void ChooseEntry(int index);
    // A colour from the system colour dialog: the first entry of that colour
    // is chosen; without one the oldest replaceable entry takes the colour
    // (entry 0 when every entry is fixed; the lowest index on a tie). The
    // replaceable entries ranked more recently than the chosen one age by
    // one and the chosen one gets rank 1 unless it is fixed. Returns the
    // chosen index.
    int ChooseCustomColor(uint32_t color);

    std::array<uint32_t, kPaletteSize> palette{};
    std::array<uint8_t, kPaletteSize> ranks{};
    std::array<uint32_t, kCustomCount> custom{};
};

// The process's table.
ColorTable& GetColorTable();
