/*
 * Builds the To-Do page, fills it from the live store and writes it back on save. Most controls
 * wait for SaveToProfile, but a click on the check-mark box is written to the live store at once,
 * because Refresh reads that flag from the store to enable the controls that depend on it. The
 * grouping box works differently: its list follows the box itself, and the store is not touched
 * until the save. The numbers behind the two fixed lists are remembered at load and handed back
 * when the list index is turned into a number again.
 */
#include "dialogs/OptionPageToDo.h"

#include "dialogs/OptionSettings.h"
#include "dialogs/OptionsHost.h"
#include "foundation/app/SystemInfo.h"
#include "foundation/settings/Profile.h"
#include "foundation/text/Unicode.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// These counts go to ListIndexOf with the stored numbers and have to match the entries the
// constructor gives threshold_ (nine) and group_mode_ (three); an entry added there needs the
// count raised here.
constexpr int kThresholdItems = 9;
constexpr int kGroupModeItems = 3;
// In the order of the priority boxes: Load and SaveToProfile pair key i with box i, so names,
// boxes and keys must be reordered together.
constexpr settings::FlagKey kPriorityKeys[] = {keys::ToDoS, keys::ToDoA, keys::ToDoB, keys::ToDoC, keys::ToDoD};

// A combo box for free text with suggestions. NoInsert keeps a typed template from being added to
// the list when the user presses Enter; the current text is what gets saved, whether typed or
// picked.
QComboBox* MakeTemplateBox(const QStringList& suggestions, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(suggestions);
    return box;
}

} // namespace

COptionPageToDo::COptionPageToDo(OptionsHost& host, QWidget* parent) : COptionPage(kDialogId, host, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    no_save_tab_ = new QCheckBox(QStringLiteral("タブの状態を保存しない（推奨）"), this);
    enable_check_ = new QCheckBox(QStringLiteral("確認マークの使用"), this);
    layout->addWidget(no_save_tab_);
    layout->addWidget(enable_check_);
    auto* groupRow = new QHBoxLayout;
    group_view_ = new QCheckBox(QStringLiteral("グループで表示"), this);
    group_mode_ = MakeList({QStringLiteral("すべて表示"), QStringLiteral("淡色表示(遅延・今日以外)"),
                            QStringLiteral("淡色表示(進行・今日以外)")},
                           this);
    groupRow->addWidget(group_view_);
    groupRow->addWidget(group_mode_);
    groupRow->addStretch(1);
    layout->addLayout(groupRow);

    auto* middle = new QHBoxLayout;
    auto* shown = new QGroupBox(QStringLiteral("表示条件"), this);
    auto* shownLayout = new QGridLayout(shown);
    const QString names[] = {QStringLiteral("優先度 緊急"), QStringLiteral("優先度 A"), QStringLiteral("優先度 B"),
                             QStringLiteral("優先度 C"), QStringLiteral("優先度 D")};
    for (size_t i = 0; i < priorities_.size(); ++i) {
        priorities_[i] = new QCheckBox(names[i], shown);
        // Fills the grid downwards, three rows to a column: box 4 (D) lands in row 1, column 1.
        // That leaves row 2, column 1 free for the check-mark box below; a sixth priority would
        // collide with it.
        shownLayout->addWidget(priorities_[i], static_cast<int>(i % 3), static_cast<int>(i / 3));
    }
    checked_ = new QCheckBox(QStringLiteral("確認マーク済"), shown);
    shownLayout->addWidget(checked_, 2, 1);
    threshold_ = MakeList({QStringLiteral("今日"), QStringLiteral("1日"), QStringLiteral("2日"), QStringLiteral("3日"),
                           QStringLiteral("7日"), QStringLiteral("14日"), QStringLiteral("21日"), QStringLiteral("28日"),
                           QStringLiteral("すべて")},
                          shown);
    auto* thresholdRow = new QHBoxLayout;
    thresholdRow->addWidget(new QLabel(QStringLiteral("閾値:"), shown));
    thresholdRow->addWidget(threshold_);
    thresholdRow->addStretch(1);
    shownLayout->addLayout(thresholdRow, 3, 0, 1, 2);
    middle->addWidget(shown, 1);

    lifetime_ = new QGroupBox(QStringLiteral("確認マークの有効期限"), this);
    auto* lifetimeLayout = new QVBoxLayout(lifetime_);
    // The group makes the lifetime buttons exclude one another, so the save finds at most one of
    // them checked.
    auto* lifetimeGroup = new QButtonGroup(this);
    const QString lifetimeNames[] = {QStringLiteral("次回起動時"), QStringLiteral("１時間"), QStringLiteral("１日"),
                                     QStringLiteral("無期限")};
    for (size_t i = 0; i < lifetimes_.size(); ++i) {
        lifetimes_[i] = new QRadioButton(lifetimeNames[i], lifetime_);
        lifetimeGroup->addButton(lifetimes_[i]);
        lifetimeLayout->addWidget(lifetimes_[i]);
    }
    middle->addWidget(lifetime_);
    layout->addLayout(middle);

    auto* formats = new QGroupBox(QStringLiteral("書式"), this);
    auto* formatLayout = new QFormLayout(formats);
    name_format_ = MakeTemplateBox({QStringLiteral("[名称]"), QStringLiteral("[フォルダ] [名称]"),
                                    QStringLiteral("[ファイル] [名称]"), QStringLiteral("[フォルダ]: [名称]"),
                                    QStringLiteral("[ファイル]: [名称]")},
                                   formats);
    status_format_ = MakeTemplateBox({QStringLiteral("[進捗%] [(進捗差)]"), QStringLiteral("[進捗/予定]"),
                                      QStringLiteral("[進捗%] [進捗/予定]"), QStringLiteral("[進捗%] [進捗/予定] [(進捗差)]"),
                                      QStringLiteral("[進捗/予定][(進捗差)] [進捗%]/[予定%][(進捗差%)]")},
                                     formats);
    formatLayout->addRow(QStringLiteral("名称:"), name_format_);
    formatLayout->addRow(QStringLiteral("進捗:"), status_format_);
    layout->addWidget(formats);
    layout->addStretch(1);

    Load();

    // The write has to come before Refresh, which reads the flag back from the store; the other
    // way round the dependent controls would show the state before the click. The clicked signal
    // comes from the user and not from setChecked, so loading the page does not set off this
    // write.
    connect(enable_check_, &QCheckBox::clicked, this, [this] {
        // At once into the live store: the dependent controls follow the
        // store, and Cancel takes the write back with everything else.
        options::WriteFlag(Live(), keys::ToDoEnableCheck, IsOn(enable_check_));
        Live().SetModified(true);
        Refresh();
    });
    connect(group_view_, &QCheckBox::clicked, this, [this] { Refresh(); });
}

void COptionPageToDo::Load()
{
    ScopeTrace trace(TraceLog(), "COptionPageToDo::OnInitDialog");
    const CProfile& live = Live();
    name_format_->setEditText(QString::fromStdWString(options::ReadText(live, keys::ToDoNameFmt)));
    status_format_->setEditText(QString::fromStdWString(options::ReadText(live, keys::ToDoStatusFmt)));
    // The stored number is the button's index plus one: 3 checks button 2 (１日). A number outside 1
    // to 4 leaves all the buttons unchecked.
    const int32_t lifetime = options::ReadNumber(live, keys::ToDoLT);
    for (size_t i = 0; i < lifetimes_.size(); ++i)
        lifetimes_[i]->setChecked(lifetime == static_cast<int32_t>(i) + 1);
    enable_check_->setChecked(options::ReadFlag(live, keys::ToDoEnableCheck));
    group_view_->setChecked(options::ReadFlag(live, keys::ToDoGroupView));
    // The number as read is kept beside the list index, because SaveToProfile passes it to
    // ListValueOf together with the index.
    group_mode_read_ = options::ReadNumber(live, keys::ToDoGroupViewMode);
    group_mode_->setCurrentIndex(options::ListIndexOf(group_mode_read_, 0, kGroupModeItems));
    // The box says "do not save" while the key says "save", so the value is inverted here and
    // again in SaveToProfile.
    no_save_tab_->setChecked(!options::ReadFlag(live, keys::ToDoSaveTab));
    for (size_t i = 0; i < priorities_.size(); ++i)
        priorities_[i]->setChecked(options::ReadFlag(live, kPriorityKeys[i]));
    checked_->setChecked(options::ReadFlag(live, keys::ToDoChecked));
    threshold_read_ = options::ReadNumber(live, keys::ToDoThreshold);
    threshold_->setCurrentIndex(options::ListIndexOf(threshold_read_, 0, kThresholdItems));
    // The box is disabled but keeps its check state, so saving the page writes back the grouping
    // flag that was loaded.
    if (VornApp::IsWindows2000OrOlder()) {
        group_view_->setText(group_view_->text() + QStringLiteral(" (WindowsXP以降が必要です)"));
        group_view_->setEnabled(false);
    }
    // Comes last because it reads the state of group_view_, which must be loaded by then.
    Refresh();
}

// Enables the dependent controls without changing their values. The lifetime group and the
// checked-tasks box follow the flag in the live store; the group mode follows the box on the page,
// which needs no store write for that.
void COptionPageToDo::Refresh()
{
    const bool check = options::ReadFlag(Live(), keys::ToDoEnableCheck);
    lifetime_->setEnabled(check);
    checked_->setEnabled(check);
    group_mode_->setEnabled(IsOn(group_view_));
}

void COptionPageToDo::SaveToProfile(CProfile& store)
{
    // The limits count UTF-16 units and the cut is made here, not while typing: of a 45-unit name
    // template the first 40 units are stored, and the field itself is left as it is.
    options::WriteText(store, keys::ToDoNameFmt, Utf16Cut(name_format_->currentText().toStdWString(), kNameFormatMax));
    options::WriteText(store, keys::ToDoStatusFmt,
                       Utf16Cut(status_format_->currentText().toStdWString(), kStatusFormatMax));
    // Starts at 1, the value of button 0, so the loop can begin at button 1. With button 3 checked
    // the result is 4; with none checked, as after loading a number outside 1 to 4, it is 1.
    int32_t lifetime = 1;
    for (size_t i = 1; i < lifetimes_.size(); ++i)
        if (lifetimes_[i]->isChecked())
            lifetime = static_cast<int32_t>(i) + 1;
    options::WriteNumber(store, keys::ToDoLT, lifetime);
    options::WriteFlag(store, keys::ToDoEnableCheck, IsOn(enable_check_));
    options::WriteFlag(store, keys::ToDoGroupView, IsOn(group_view_));
    options::WriteNumber(store, keys::ToDoGroupViewMode,
                         options::ListValueOf(group_mode_->currentIndex(), 0, group_mode_read_));
    options::WriteFlag(store, keys::ToDoSaveTab, !IsOn(no_save_tab_));
    for (size_t i = 0; i < priorities_.size(); ++i)
        options::WriteFlag(store, kPriorityKeys[i], IsOn(priorities_[i]));
    options::WriteFlag(store, keys::ToDoChecked, IsOn(checked_));
    options::WriteNumber(store, keys::ToDoThreshold, options::ListValueOf(threshold_->currentIndex(), 0, threshold_read_));
}
