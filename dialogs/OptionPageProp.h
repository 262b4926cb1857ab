// The property-window page of the options dialog: which tabs the task
// property window shows ([Property] "Tab", a mask of tab bits written as
// eight upper-case hexadecimal digits).
#pragma once

#include "dialogs/OptionPage.h"

#include <array>
#include <cstdint>

class QCheckBox;

class COptionPageProp : public COptionPage {
public:
    static constexpr int kDialogId = 5120;
    // The boxes in the page's order with the bit each stands for; the first
    // (基本) is always on.
    static constexpr std::array<uint32_t, 7> kBits{0x01, 0x02, 0x40, 0x80, 0x08, 0x10, 0x20};

    explicit COptionPageProp(OptionsHost& host, QWidget* parent = nullptr);

    void SaveToProfile(CProfile& store) override;

    QCheckBox* Box(int index) const { return boxes_.at(static_cast<size_t>(index)); }
    // The mask the boxes stand for.
    uint32_t Mask() const;

private:
    void Load();

    std::array<QCheckBox*, kBits.size()> boxes_{};
};
