/*
 * Edits the shared colour scheme directly: picking a colour or moving a slider writes the shown
 * group's rows into the scheme, redraws a sample chart from it and schedules a repaint. A table of
 * groups decides the list's items and which rows, sliders and sample switches appear. Selecting a
 * group goes the other way, from the scheme into the controls, with selecting_ keeping the slider
 * signals of that step from writing back. The sample has two stages: cell flags are rebuilt when a
 * group is selected or a switch clicked, while the pixels are drawn from those flags again on
 * colour changes and paint events.
 */
#include "dialogs/OptionPageVisual.h"

#include "dialogs/OptionsHost.h"
#include "foundation/settings/ConfigDefaults.h"
#include "foundation/settings/Profile.h"
#include "panes/ColorBtn.h"
#include "view/ChartContext.h"
#include "view/ColorScheme.h"
#include "view/SharedChartObjects.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Outlives the page, so a page opened later in the same run starts with the group used last. The
// setter stores any index unchecked; the constructor clamps it to the table.
int g_lastColorGroup = 0;

// The preview's size in whole cells.
constexpr int kPreviewWidth = 320;
constexpr int kPreviewHeight = 126;

// Cells outside the row are skipped, so the sample pattern can use fixed positions and offsets
// from the middle at any width: with 4 cells, h - 4 is -2 and nothing is written there.
void Set(std::vector<ChartCellFlags>& row, int cell, ChartCellFlags bits)
{
    if (cell >= 0 && cell < static_cast<int>(row.size()))
        row[static_cast<size_t>(cell)] |= bits;
}

void Clear(std::vector<ChartCellFlags>& row, int cell, ChartCellFlags bits)
{
    if (cell >= 0 && cell < static_cast<int>(row.size()))
        row[static_cast<size_t>(cell)] &= ~bits;
}

} // namespace

// Shows the page's bitmap on screen. Being nested in the page class, it may use the page's private
// drawing method and bitmap.
class COptionPageVisual::PreviewArea : public QWidget {
public:
    PreviewArea(COptionPageVisual& page, QWidget* parent) : QWidget(parent), page_(page)
    {
        setFixedSize(kPreviewWidth, kPreviewHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Draws from the scheme anew, so a repaint shows the current colours even if the scheme
        // was changed elsewhere. The painter on the bitmap is gone before the one on the widget is
        // opened.
        page_.PaintPreview();
        if (!page_.preview_shown_)
            return;
        QPainter painter(this);
        painter.drawImage(QPoint(0, 0), page_.bitmap_.Image(), QRect(0, 0, width(), height()));
    }

private:
    COptionPageVisual& page_;
};

int COptionPageVisual::LastColorGroup() { return g_lastColorGroup; }
void COptionPageVisual::SetLastColorGroup(int index) { g_lastColorGroup = index; }

// The selection, plan and actual arguments are the states the three sample switches take when the
// group is selected; preview tells whether the group may show the sample at all.
ColorGroup& COptionPageVisual::AddGroup(std::vector<ColorGroup>& table, const wchar_t* label, bool selection, bool plan,
                                        bool actual, bool preview)
{
    ColorGroup group;
    group.label = label;
    group.selection = selection;
    group.plan = plan;
    group.actual = actual;
    group.preview = preview;
    table.push_back(std::move(group));
    return table.back();
}

// Takes page before slot, while ColorEntry holds slot before page. Both are int, so swapped
// arguments would compile unnoticed.
void COptionPageVisual::AddEntry(ColorGroup& group, const wchar_t* label, int page, int slot, bool alphaEditable)
{
    group.entries.push_back({label, slot, page, alphaEditable});
}

void COptionPageVisual::BlitPreview()
{
    // The preview area copies the bitmap when it paints.
    if (preview_shown_)
        preview_->update();
}

// Builds twelve groups, well under the reserved 64, and each returned reference is last used
// before the next AddGroup call.
std::vector<ColorGroup> COptionPageVisual::BuildColorTable()
{
    std::vector<ColorGroup> table;
    table.reserve(64);
    ColorGroup& bg = AddGroup(table, L"背景", false, false, false, true);
    // The labels count rows from 1 and the flags from 0: the label for even rows goes with
    // kColorBgOdd, as the second row has index 1 and carries CCF_ODD_ROW.
    AddEntry(bg, L"奇数行", 0, kColorBg, false);
    AddEntry(bg, L"偶数行", 0, kColorBgOdd, true);
    ColorGroup& columns = AddGroup(table, L"背景(列)", false, false, false, true);
    AddEntry(columns, L"今日", 0, kColorBgToday, true);
    AddEntry(columns, L"休日", 0, kColorBgHoliday, true);
    AddEntry(columns, L"カーソル", 0, kColorColSelFocused, true);
    ColorGroup& lines = AddGroup(table, L"罫線", false, false, false, true);
    AddEntry(lines, L"縦罫線 項目", 0, kColorBorder, true);
    AddEntry(lines, L"縦罫線 週", 0, kColorBorderWeek, true);
    AddEntry(lines, L"縦罫線 月", 0, kColorBorderMonth, true);
    ColorGroup& selection = AddGroup(table, L"選択", true, false, false, true);
    AddEntry(selection, L"選択１", 0, kColorRowSelFocused, true);
    AddEntry(selection, L"選択枠１", 0, kColorRowSelEdgeFocused, true);
    AddEntry(selection, L"選択２", 0, kColorRowSel, true);
    AddEntry(selection, L"選択枠２", 0, kColorRowSelEdge, true);
    const std::pair<const wchar_t*, int> cells[] = {
        {L"セル(未来)", 0}, {L"セル(休日,未来)", 2}, {L"セル(過去)", 1}, {L"セル(休日,過去)", 3}};
    // The same three slots are offered on four colour pages, so only the page number tells these
    // groups apart. The list order 0, 2, 1, 3 is for display and need not follow the page numbers.
    for (const auto& [label, page] : cells) {
        ColorGroup& group = AddGroup(table, label, false, true, true, true);
        AddEntry(group, L"予定", page, kColorPlan, true);
        AddEntry(group, L"予定枠", page, kColorPlanEdge, true);
        AddEntry(group, L"実績", page, kColorAct, true);
    }
    // Although its preview argument is true, this group never shows the sample, because
    // SelectGroup wants fewer than five entries.
    ColorGroup& names = AddGroup(table, L"タスク名", false, false, false, true);
    AddEntry(names, L"優先度 緊急", 0, kColorTaskNameS, false);
    AddEntry(names, L"優先度 Ａ", 0, kColorTaskNameA, false);
    AddEntry(names, L"優先度 Ｂ", 0, kColorTaskNameB, false);
    AddEntry(names, L"優先度 Ｃ", 0, kColorTaskNameC, false);
    AddEntry(names, L"優先度 Ｄ", 0, kColorTaskNameD, false);
    ColorGroup& links = AddGroup(table, L"リンク", false, false, false, false);
    AddEntry(links, L"通常", 0, kColorLink, false);
    AddEntry(links, L"ポイント時", 0, kColorLinkHover, false);
    ColorGroup& progress = AddGroup(table, L"進捗線", false, true, true, true);
    AddEntry(progress, L"通常", 0, kColorProgRight, false);
    AddEntry(progress, L"遅延", 0, kColorProgLeft, false);
    ColorGroup& header = AddGroup(table, L"日付(チャート上部)", false, false, false, false);
    AddEntry(header, L"通常", 0, kColorHdrNormal, false);
    AddEntry(header, L"休日", 0, kColorHdrHoliday, false);
    return table;
}

// Lays out a fixed pattern around the middle cell h. The page asks for 7 rows of 20 cells, so h is
// 10, today is cell 9 and the cursor column is cell 11; the numbers below refer to that size.
// Later steps add to or take from the flags of earlier ones, so their order matters.
std::vector<std::vector<ChartCellFlags>> COptionPageVisual::BuildPreviewFlags(int rows, int cells, bool selection,
                                                                             bool plan, bool actual)
{
    // A negative count would turn into a huge size_t when the row vector is made.
    rows = std::max(rows, 0);
    cells = std::max(cells, 0);
    std::vector<std::vector<ChartCellFlags>> flags;
    const int n = cells;
    const int h = n / 2;
    for (int i = 0; i < rows; ++i) {
        std::vector<ChartCellFlags> row(static_cast<size_t>(n), (i % 2) != 0 ? CCF_ODD_ROW : 0u);
        // Rows 1 and 3 are selected from cell 1 to 18, leaving one cell free at each end. Only row
        // 1 is focused, so the two rows can show the focused and the unfocused selection colours
        // together.
        if (selection && (i == 1 || i == 3)) {
            for (int c = 1; c <= n - 2; ++c)
                Set(row, c, i == 1 ? (CCF_SELECTED | CCF_FRAME | CCF_FOCUSED) : CCF_SELECTED);
            Set(row, 1, CCF_FRAME_LEFT);
            Set(row, n - 2, CCF_FRAME_RIGHT);
        }
        // Together with the border at cell 2 and the month line at cell 7, the week lines at 12
        // and 17 give a vertical line every five cells.
        for (int c = 12; c < n; c += 5)
            Set(row, c, CCF_WEEK);
        Set(row, 2, CCF_BORDER);
        Set(row, 7, CCF_MONTH);
        Set(row, h - 1, CCF_TODAY);
        Set(row, h + 1, CCF_CURSOR);
        for (int c = 0; c <= h - 2; ++c)
            Set(row, c, CCF_PAST);
        // Cell 6 is a holiday within the past cells 0 to 8, and cell 11 below is one after today,
        // so both kinds of holiday cell appear.
        Set(row, 6, CCF_HOLIDAY_BAR);
        if (i < rows - 1) {
            // m falls by one per row, so the bars start further left going down. Row 2 has m = 5:
            // actual cells 3 to 9 and plan cells 5 to 19. The last row stays without these bars.
            const int m = rows - i;
            // The parity test gives actual bars to every other row, here 0, 2 and 4. The limit h
            // ends them at today's cell at the latest.
            if (actual && (m - 2) % 2 != 0)
                for (int c = m - 2; c < std::min(2 * m + 2, h); ++c)
                    Set(row, c, CCF_ACTUAL);
            if (plan && i != 0)
                for (int c = m; c < std::min(3 * m + 7, n); ++c)
                    Set(row, c, CCF_PLAN);
        }
        Set(row, 11, CCF_HOLIDAY_BAR);
        // The loop above sets no actual flag after today, so these cells supply it. Row 1 has plan
        // and actual together on the holiday cell 11; row 4 has actual alone on 11 and 12, which
        // splits its plan bar into cells 3 to 10 and 13 to 15.
        if (actual) {
            if (i == 1)
                Set(row, 11, CCF_ACTUAL);
            if (i == 4) {
                for (int c : {11, 12}) {
                    Clear(row, c, CCF_PLAN);
                    Set(row, c, CCF_ACTUAL);
                }
            }
        }
        // The progress line bends left in row 2, over cells 6 to 9 with its point at 6, and right
        // in row 3, over cells 9 to 12 with its point at 12. Both rows mark today's cell 9 as on
        // time.
        if (plan) {
            if (i == 2) {
                for (int c = h - 4; c <= h - 1; ++c)
                    Set(row, c, CCF_PROG_BEHIND);
                Set(row, h - 4, CCF_PROG_POINT);
            }
            if (i == 3) {
                for (int c = h - 1; c <= h + 2; ++c)
                    Set(row, c, CCF_PROG_AHEAD);
                Set(row, h + 2, CCF_PROG_POINT);
            }
            if (i == 2 || i == 3)
                Set(row, h - 1, CCF_PROG_ON_TIME);
        }
        // Comes after every step that sets or clears plan and actual flags, so it works on the
        // final bars, including the gap cut into row 4.
        MarkBarEdges(n, row);
        flags.push_back(std::move(row));
    }
    return flags;
}

COptionPageVisual::COptionPageVisual(OptionsHost& host, QWidget* parent) : COptionPage(kDialogId, host, parent)
{
    ScopeTrace trace(TraceLog(), "COptionPageVisual::OnInitDialog");
    groups_ = BuildColorTable();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("設定項目:"), this));
    group_list_ = MakeList({}, this);
    for (const ColorGroup& group : groups_)
        group_list_->addItem(QString::fromStdWString(group.label));
    top->addWidget(group_list_, 1);
    defaults_ = new QPushButton(QStringLiteral("既定値を使用"), this);
    defaults_->setAutoDefault(false);
    top->addWidget(defaults_);
    layout->addLayout(top);

    auto* grid = new QGridLayout;
    for (int r = 0; r < kColorRows; ++r) {
        labels_[static_cast<size_t>(r)] = new QLabel(this);
        buttons_[static_cast<size_t>(r)] = new CColorBtn(this);
        buttons_[static_cast<size_t>(r)]->setMinimumWidth(64);
        buttons_[static_cast<size_t>(r)]->SetPickedHandler([this] { OnColorPicked(); });
        auto* slider = new QSlider(Qt::Horizontal, this);
        slider->setRange(0, 255);
        slider->setPageStep(64);
        slider->setTickInterval(64);
        slider->setTickPosition(QSlider::TicksBelow);
        // Qt emits valueChanged for setValue in code too, so the guard is needed while SelectGroup
        // fills the rows.
        connect(slider, &QSlider::valueChanged, this, [this] {
            if (!selecting_)
                OnColorPicked();
        });
        sliders_[static_cast<size_t>(r)] = slider;
        grid->addWidget(labels_[static_cast<size_t>(r)], r, 0);
        grid->addWidget(buttons_[static_cast<size_t>(r)], r, 1);
        grid->addWidget(slider, r, 2);
    }
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);

    auto* previewRow = new QHBoxLayout;
    preview_ = new PreviewArea(*this, this);
    previewRow->addWidget(preview_);
    auto* switchColumn = new QVBoxLayout;
    const QString names[] = {QStringLiteral("選択"), QStringLiteral("予定"), QStringLiteral("実績")};
    for (size_t i = 0; i < switches_.size(); ++i) {
        switches_[i] = new QCheckBox(names[i], this);
        switches_[i]->setChecked(true);
        switchColumn->addWidget(switches_[i]);
        // The clicked signal comes from the user only, not from setChecked, so SelectGroup can set
        // all three switches and rebuild the sample once.
        connect(switches_[i], &QCheckBox::clicked, this, [this] { RebuildPreview(); });
    }
    switchColumn->addStretch(1);
    previewRow->addLayout(switchColumn);
    previewRow->addStretch(1);
    layout->addLayout(previewRow);
    layout->addStretch(1);

    // The cell count, bitmap and cell size must be set before SelectGroup below, which already
    // draws the sample.
    preview_cells_ = kPreviewWidth / kCellWidth;
    bitmap_.Prepare(kPreviewWidth, kPreviewHeight);
    render_.SetCellSize(kCellWidth, kCellHeight);
    SelectGroup(std::clamp(g_lastColorGroup, 0, static_cast<int>(groups_.size()) - 1));
    render_.ClearCache();

    // Connected after the list is filled and the first group selected, so neither triggers a
    // selection here.
    connect(group_list_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!selecting_ && index >= 0)
            SelectGroup(index);
    });
    connect(defaults_, &QPushButton::clicked, this, [this] { OnResetDefaults(); });
}

// Loads one group from the scheme into the controls; an index outside the table changes nothing.
void COptionPageVisual::SelectGroup(int index)
{
    if (index < 0 || index >= static_cast<int>(groups_.size()))
        return;
    // The list index changes before the rows are loaded. Without this guard the first slider
    // change would make ReadGroupColors write the previous group's remaining colours into the new
    // group's slots.
    selecting_ = true;
    g_lastColorGroup = index;
    group_list_->setCurrentIndex(index);
    const ColorGroup& group = groups_[static_cast<size_t>(index)];
    switches_[0]->setChecked(group.selection);
    switches_[1]->setChecked(group.plan);
    switches_[2]->setChecked(group.actual);
    const ColorScheme& scheme = GetColorScheme();
    for (int r = 0; r < kColorRows; ++r) {
        const size_t row = static_cast<size_t>(r);
        if (r < static_cast<int>(group.entries.size())) {
            const ColorEntry& entry = group.entries[row];
            // The top byte is the opacity and the low 24 bits the colour: 0x80112233 gives slider
            // position 128 and colour 0x112233.
            const uint32_t value = scheme.GetEntry(entry.page * kColorSlotCount + entry.slot);
            labels_[row]->setText(QString::fromStdWString(entry.label) + QLatin1Char(':'));
            labels_[row]->show();
            buttons_[row]->SetColor(value & 0xFFFFFF);
            buttons_[row]->show();
            sliders_[row]->setValue(static_cast<int>(value >> 24));
            sliders_[row]->setVisible(entry.alpha_editable);
        } else {
            labels_[row]->hide();
            buttons_[row]->hide();
            sliders_[row]->hide();
        }
    }
    preview_shown_ = group.preview && group.entries.size() < 5;
    preview_->setVisible(preview_shown_);
    for (QCheckBox* box : switches_)
        box->setVisible(preview_shown_);
    selecting_ = false;
    RebuildPreview();
    update();
}

// Writes all rows of the group, not just the changed one. An entry without an editable opacity is
// stored with 255, whatever its top byte was before.
void COptionPageVisual::ReadGroupColors()
{
    const int index = group_list_->currentIndex();
    if (index < 0 || index >= static_cast<int>(groups_.size()))
        return;
    ColorScheme& scheme = GetColorScheme();
    const ColorGroup& group = groups_[static_cast<size_t>(index)];
    for (size_t i = 0; i < group.entries.size() && i < buttons_.size(); ++i) {
        const ColorEntry& entry = group.entries[i];
        const int slot = (entry.page % kColorPageCount) * kColorSlotCount + entry.slot % kColorSlotCount;
        const uint32_t alpha = entry.alpha_editable ? static_cast<uint32_t>(sliders_[i]->value()) : 255u;
        scheme.SetEntry(slot, (buttons_[i]->Color() & 0xFFFFFF) | (alpha << 24));
    }
}

// The scheme must be updated first, since PaintPreview takes its colours from there and not from
// the controls.
void COptionPageVisual::OnColorPicked()
{
    ReadGroupColors();
    PaintPreview();
    BlitPreview();
}

// Needed when the flags change; a mere colour change keeps preview_rows_. The row count is 126 /
// 18 = 7.
void COptionPageVisual::RebuildPreview()
{
    preview_rows_ = BuildPreviewFlags(kPreviewHeight / kCellHeight, preview_cells_, IsOn(switches_[0]), IsOn(switches_[1]),
                                      IsOn(switches_[2]));
    PaintPreview();
    BlitPreview();
}

// Draws into the bitmap even while the sample is hidden, so PreviewImage always matches the last
// selection.
void COptionPageVisual::PaintPreview()
{
    render_.ClearCache();
    render_.UpdateColors(GetColorScheme());
    QImage& image = bitmap_.Image();
    QPainter painter(&image);
    for (size_t i = 0; i < preview_rows_.size(); ++i) {
        render_.SetRowColor(0);
        render_.DrawRow(&painter, preview_rows_[i], 0, static_cast<int>(i) * kCellHeight, preview_cells_);
    }
}

// Returns a copy of its own, which later drawing leaves unchanged, cut to 320 by 126 pixels for 20
// cells and 7 rows.
QImage COptionPageVisual::PreviewImage() const
{
    return bitmap_.Image().copy(0, 0, preview_cells_ * kCellWidth,
                                static_cast<int>(preview_rows_.size()) * kCellHeight);
}

void COptionPageVisual::OnResetDefaults()
{
    // Only the colours of the group shown go back: each takes the value the
    // distribution and the defaults pass give it, or (with none) the one it
    // inherits; nothing else of the distribution file reaches the store.
    CProfile defaults;
    Host().LoadDistributionDefaults(defaults);
    ApplyConfigDefaults(defaults);
    CProfile& live = Live();
    // Puts the edits made so far into the live store first; otherwise loading the scheme back
    // below would drop unsaved changes in the other groups.
    Host().SaveColorScheme(live);
    const int index = group_list_->currentIndex();
    if (index >= 0 && index < static_cast<int>(groups_.size())) {
        for (const ColorEntry& entry : groups_[static_cast<size_t>(index)].entries) {
            const std::wstring section = ColorScheme::SectionName(entry.page);
            const std::wstring key = GetColorSlotName(entry.slot);
            // A marker text rather than an empty one, so that a key present with empty text is
            // told apart from a missing key.
            const std::wstring none = L"\x1";
            const std::wstring value = defaults.GetString(section, key, none);
            if (value == none)
                ColorScheme::ResetColor(live, entry.page, entry.slot);
            else
                live.SetString(section, key, value);
        }
    }
    live.SetModified(true);
    Host().LoadColorScheme(live);
    // The controls still hold the colours from before the reset, and the next pick would write
    // them back into the scheme.
    SelectGroup(index);
}

// Needs no look at the controls, because each change has already gone into the scheme. It covers
// the whole scheme, not just the group shown.
void COptionPageVisual::SaveToProfile(CProfile& store) { Host().SaveColorScheme(store); }
