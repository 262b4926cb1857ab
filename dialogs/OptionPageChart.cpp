/*
 * Shows the chart settings as check boxes and one list of folder depths. The constructor builds
 * all widgets and then calls Load, which sets them from the live profile; SaveToProfile later
 * writes their state to the store it is given. Two boxes are worded as negatives of their
 * settings, so both directions invert them. No signals are connected here, so a click changes
 * nothing but the box until the page is saved.
 */
#include "dialogs/OptionPageChart.h"

#include "dialogs/OptionSettings.h"
#include "dialogs/OptionsHost.h"
#include "foundation/settings/Profile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Gives the depths 0 to 15. The same constant builds the list and converts the stored number to an
// index, so the two cannot drift apart.
constexpr int kDepthItems = 16;

} // namespace

COptionPageChart::COptionPageChart(OptionsHost& host, QWidget* parent) : COptionPage(kDialogId, host, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    no_save_tab_ = new QCheckBox(QStringLiteral("タブの状態を保存しない(推奨)"), this);
    progress_line_ = new QCheckBox(QStringLiteral("進捗線を表示"), this);
    layout->addWidget(no_save_tab_);
    layout->addWidget(progress_line_);

    auto* folders = new QGroupBox(QStringLiteral("フォルダ"), this);
    auto* folderLayout = new QVBoxLayout(folders);
    one_click_ = new QCheckBox(QStringLiteral("ワンクリックで開く"), folders);
    active_count_ = new QCheckBox(QStringLiteral("未完了タスク数を表示"), folders);
    close_top_ = new QCheckBox(QStringLiteral("最上位フォルダを閉じる (複数ファイル自動読み込み時）"), folders);
    close_all_ = new QCheckBox(QStringLiteral("すべてのフォルダを閉じる (自動読み込み時)"), folders);
    for (QCheckBox* box : {one_click_, active_count_, close_top_, close_all_})
        folderLayout->addWidget(box);
    layout->addWidget(folders);

    auto* aggregate = new QGroupBox(QStringLiteral("集約表示"), this);
    auto* aggregateLayout = new QVBoxLayout(aggregate);
    no_collapse_top_ = new QCheckBox(QStringLiteral("最上位フォルダでは集約表示を行わない（推奨)"), aggregate);
    aggregateLayout->addWidget(no_collapse_top_);
    // The item at index i shows the number i, which is why the conversions in Load and
    // SaveToProfile start from 0.
    QStringList depths;
    for (int i = 0; i < kDepthItems; ++i)
        depths << QString::number(i);
    depth_ = MakeList(depths, aggregate);
    auto* depthRow = new QHBoxLayout;
    depthRow->addWidget(new QLabel(QStringLiteral("集約を行う階層数:"), aggregate));
    depthRow->addWidget(depth_);
    depthRow->addStretch(1);
    aggregateLayout->addLayout(depthRow);
    auto* note = new QLabel(QStringLiteral("(処理速度を優先する場合は、階層数を少なめに設定してください。)"), aggregate);
    note->setWordWrap(true);
    aggregateLayout->addWidget(note);
    layout->addWidget(aggregate);
    layout->addStretch(1);

    Load();
}

void COptionPageChart::Load()
{
    ScopeTrace trace(TraceLog(), "COptionPageChart::OnInitDialog");
    const CProfile& live = Live();
    // The box says "do not save" while the setting says "save": a stored true leaves it unchecked.
    // SaveToProfile has to apply the same negation, or the setting would flip each time the page
    // is saved.
    no_save_tab_->setChecked(!options::ReadFlag(live, keys::ChartSaveTab));
    one_click_->setChecked(options::ReadFlag(live, keys::ChartOneClickOpen));
    active_count_->setChecked(options::ReadFlag(live, keys::ChartShowActiveTaskCount));
    close_top_->setChecked(options::ReadFlag(live, keys::ChartAutoCloseTop));
    close_all_->setChecked(options::ReadFlag(live, keys::ChartAutoCloseAll));
    // Negated for the same reason as the tab state: a checked box means that top folders are not
    // aggregated.
    no_collapse_top_->setChecked(!options::ReadFlag(live, keys::ChartCollapseTop));
    progress_line_->setChecked(options::ReadFlag(live, keys::ChartProgressLine));
    // The number is kept as read, because SaveToProfile passes it along with the list index as the
    // previous value.
    depth_read_ = options::ReadNumber(live, keys::ChartCollapse);
    depth_->setCurrentIndex(options::ListIndexOf(depth_read_, 0, kDepthItems));
}

// Has to mirror Load key by key, including the two negations. A new setting needs a line in both
// methods.
void COptionPageChart::SaveToProfile(CProfile& store)
{
    options::WriteFlag(store, keys::ChartSaveTab, !IsOn(no_save_tab_));
    options::WriteFlag(store, keys::ChartOneClickOpen, IsOn(one_click_));
    options::WriteFlag(store, keys::ChartShowActiveTaskCount, IsOn(active_count_));
    options::WriteFlag(store, keys::ChartAutoCloseTop, IsOn(close_top_));
    options::WriteFlag(store, keys::ChartAutoCloseAll, IsOn(close_all_));
    options::WriteFlag(store, keys::ChartCollapseTop, !IsOn(no_collapse_top_));
    options::WriteFlag(store, keys::ChartProgressLine, IsOn(progress_line_));
    options::WriteNumber(store, keys::ChartCollapse, options::ListValueOf(depth_->currentIndex(), 0, depth_read_));
}
