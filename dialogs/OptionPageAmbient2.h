// The display page of the options dialog: the list font and its size, the
// row-height adjustment and large tool-bar icons ([Ambient]; the options
// dialog tells on OK that they take effect after a restart).
#pragma once

#include "dialogs/OptionPage.h"

#include <string>

class QCheckBox;
class QComboBox;

class COptionPageAmbient2 : public COptionPage {
public:
    static constexpr int kDialogId = 5126;

    explicit COptionPageAmbient2(OptionsHost& host, QWidget* parent = nullptr);

    void SaveToProfile(CProfile& store) override;

    QComboBox* Font() const { return font_; }
    QComboBox* FontSize() const { return font_size_; }
    QComboBox* RowHeight() const { return row_height_; }
    QCheckBox* LargeIcons() const { return large_icons_; }

private:
    void Load();

    QComboBox* font_ = nullptr;
    QComboBox* font_size_ = nullptr;
    QComboBox* row_height_ = nullptr;
    QCheckBox* large_icons_ = nullptr;
    // The stored texts, kept for a list left without a choice.
    std::wstring font_read_;
    std::wstring size_read_;
    std::wstring height_read_;
};
