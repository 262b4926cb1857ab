// The colour page of the options dialog: edits the chart's colour scheme in
// place, one group of related colours at a time, each colour with its
// colour button and, where it is blended, an opacity slider, and shows the
// effect at once on a small chart drawn with the chart's own cell renderer.
// The page writes no settings when it closes (the dialog stores the scheme
// on OK and reloads it on Cancel); an export writes the scheme.
#pragma once

#include "dialogs/OptionPage.h"
#include "view/Bitmap2.h"
#include "view/ChartCellFlags.h"
#include "view/ChartCellRender.h"

#include <array>
#include <string>
#include <vector>

class CColorBtn;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;

struct ColorEntry {
    std::wstring label;
    int slot = 0;
    int page = 0;
    bool alpha_editable = false;
};

struct ColorGroup {
    std::wstring label;
    bool selection = false;
    bool plan = false;
    bool actual = false;
    bool preview = true;
    std::vector<ColorEntry> entries; // at most kColorRows
};

class COptionPageVisual : public COptionPage {
public:
    static constexpr int kDialogId = 164;
    static constexpr int kColorRows = 9;
    static constexpr int kCellWidth = 16;
    static constexpr int kCellHeight = 18;

    explicit COptionPageVisual(OptionsHost& host, QWidget* parent = nullptr);

    // Writes the scheme into the store (an export); nothing when closing.
    void SaveToProfile(CProfile& store) override;
    void Close() override {}

    // The groups of the page, in the list's order.
    static std::vector<ColorGroup> BuildColorTable();
    // The preview's cell flags: `rows` rows of `cells` day cells with the
    // selection (S), plan (P) and actual (A) switches.
    static std::vector<std::vector<ChartCellFlags>> BuildPreviewFlags(int rows, int cells, bool selection, bool plan,
                                                                     bool actual);
    // The group selected last in this run (0 at start).
    static int LastColorGroup();
    static void SetLastColorGroup(int index);

    void SelectGroup(int index);
    // A colour button picked a colour or a slider moved: the group's
    // controls go into the scheme and the preview is drawn again.
    void OnColorPicked();
    void OnResetDefaults();

    const std::vector<ColorGroup>& Groups() const { return groups_; }
    QComboBox* GroupList() const { return group_list_; }
    QLabel* Label(int row) const { return labels_.at(static_cast<size_t>(row)); }
    CColorBtn* Button(int row) const { return buttons_.at(static_cast<size_t>(row)); }
    QSlider* Slider(int row) const { return sliders_.at(static_cast<size_t>(row)); }
    QCheckBox* SelectionSwitch() const { return switches_[0]; }
    QCheckBox* PlanSwitch() const { return switches_[1]; }
    QCheckBox* ActualSwitch() const { return switches_[2]; }
    QPushButton* DefaultsButton() const { return defaults_; }
    bool IsPreviewShown() const { return preview_shown_; }
    const std::vector<std::vector<ChartCellFlags>>& PreviewRows() const { return preview_rows_; }
    // The preview as last drawn (its size is whole cells).
    QImage PreviewImage() const;

private:
    class PreviewArea;

    // Appends a group to the table and returns it (valid until the next
    // append; the table reserves room for 64).
    static ColorGroup& AddGroup(std::vector<ColorGroup>& table, const wchar_t* label, bool selection, bool plan,
                                bool actual, bool preview);
    static void AddEntry(ColorGroup& group, const wchar_t* label, int page, int slot, bool alphaEditable);
    void ReadGroupColors();
    void RebuildPreview();
    void PaintPreview();
    // Copies the drawn preview to the page when the preview is shown.
    void BlitPreview();

    std::vector<ColorGroup> groups_;
    QComboBox* group_list_ = nullptr;
    std::array<QLabel*, kColorRows> labels_{};
    std::array<CColorBtn*, kColorRows> buttons_{};
    std::array<QSlider*, kColorRows> sliders_{};
    std::array<QCheckBox*, 3> switches_{};
    QPushButton* defaults_ = nullptr;
    PreviewArea* preview_ = nullptr;
    CBitmap2 bitmap_;
    CChartCellRender render_;
    std::vector<std::vector<ChartCellFlags>> preview_rows_;
    int preview_cells_ = 0;
    bool preview_shown_ = true;
    bool selecting_ = false;
};
