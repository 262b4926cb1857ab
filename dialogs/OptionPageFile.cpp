/*
 * Edits how and when files are saved, loaded, synced and backed up. The constructor builds the
 * widgets, calls Load to set them from the live profile and then connects the clicks that lead to
 * Refresh. Refresh enables the idle and interval rows according to their check boxes and brings
 * the typed numbers into range. Each automatic save is stored as a single number in which 0 means
 * off, so Load splits it into a box and a text and SaveToProfile joins them again.
 */
#include "dialogs/OptionPageFile.h"

#include "dialogs/OptionSettings.h"
#include "dialogs/OptionsHost.h"
#include "foundation/settings/Profile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace {

// Counts the item for no backup plus the items for 1 to 9 files, so the list index equals the
// number of files.
constexpr int kBackupItems = 10;

QComboBox* MakeNumberBox(const QStringList& suggestions, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    box->addItems(suggestions);
    // A typed number stays in the edit field but is not added to the suggestions when the user
    // presses Enter.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumContentsLength(5);
    return box;
}

// Text that is no number gives 0, and so does one too long for 64 bits. Other values are cut to
// the 32-bit range, so "9999999999" becomes 2147483647 instead of wrapping in the cast.
int32_t NumberOf(const QString& text)
{
    bool ok = false;
    const long long value = text.trimmed().toLongLong(&ok);
    if (!ok)
        return 0;
    return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

} // namespace

COptionPageFile::COptionPageFile(OptionsHost& host, QWidget* parent) : COptionPage(kDialogId, host, parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* group = new QGroupBox(QStringLiteral("ファイル"), this);
    outer->addWidget(group);
    outer->addStretch(1);
    auto* layout = new QVBoxLayout(group);

    save_at_exit_ = new QCheckBox(QStringLiteral("終了時に自動保存"), group);
    layout->addWidget(save_at_exit_);

    save_after_change_ = new QCheckBox(QStringLiteral("更新後に自動保存"), group);
    auto* idleRow = new QHBoxLayout;
    auto* idleBefore = new QLabel(QStringLiteral("(保存までのアイドル時間:"), group);
    idle_seconds_ = MakeNumberBox({QStringLiteral("10"), QStringLiteral("30"), QStringLiteral("60"), QStringLiteral("120")}, group);
    auto* idleAfter = new QLabel(QStringLiteral("秒)"), group);
    idleRow->addWidget(save_after_change_);
    idleRow->addWidget(idleBefore);
    idleRow->addWidget(idle_seconds_);
    idleRow->addWidget(idleAfter);
    idleRow->addStretch(1);
    layout->addLayout(idleRow);
    // The labels belong to the row too, so that Refresh greys the whole phrase and not just the
    // number.
    idle_row_ = {idleBefore, idle_seconds_, idleAfter};

    save_at_intervals_ = new QCheckBox(QStringLiteral("定期的に自動保存"), group);
    auto* intervalRow = new QHBoxLayout;
    auto* intervalBefore = new QLabel(QStringLiteral("(保存間隔:"), group);
    interval_minutes_ = MakeNumberBox({QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("10"), QStringLiteral("30"),
                                       QStringLiteral("60")},
                                      group);
    auto* intervalAfter = new QLabel(QStringLiteral("分)"), group);
    intervalRow->addWidget(save_at_intervals_);
    intervalRow->addWidget(intervalBefore);
    intervalRow->addWidget(interval_minutes_);
    intervalRow->addWidget(intervalAfter);
    intervalRow->addStretch(1);
    layout->addLayout(intervalRow);
    interval_row_ = {intervalBefore, interval_minutes_, intervalAfter};

    restore_ = new QCheckBox(QStringLiteral("自動読み込み (起動時)"), group);
    auto_sync_ = new QCheckBox(QStringLiteral("自動同期 (起動時)  ※通信環境によってはレスポンスが低下します。"), group);
    verify_ = new QCheckBox(QStringLiteral("書き込み内容を検証"), group);
    no_recurring_ = new QCheckBox(QStringLiteral("定期タスクを作成しない"), group);
    no_location_check_ = new QCheckBox(QStringLiteral("ポータブル版でファイルの場所をチェックしない (テスト用) "), group);
    for (QCheckBox* box : {restore_, auto_sync_, verify_, no_recurring_, no_location_check_})
        layout->addWidget(box);

    auto* lists = new QFormLayout;
    QStringList backups{QStringLiteral("作成しない")};
    // Starts at 1 because index 0 is already taken by the item for no backup.
    for (int i = 1; i < kBackupItems; ++i)
        backups << QStringLiteral("%1ファイル").arg(i);
    backup_ = MakeList(backups, group);
    encoding_ = MakeList({QStringLiteral("日本語 (シフト JIS) "), QStringLiteral("Unicode (UTF-16LE)")}, group);
    lists->addRow(QStringLiteral("バックアップの作成(日毎):"), backup_);
    lists->addRow(QStringLiteral("ファイル保存時のエンコード:"), encoding_);
    layout->addLayout(lists);

    update_attachments_ = new QCheckBox(QStringLiteral("編集された添付ファイルの自動更新 (テスト版)"), group);
    layout->addWidget(update_attachments_);

    Load();

    connect(restore_, &QCheckBox::clicked, this, [this] { Refresh(); });
    // The clicked signal comes from the user and not from setChecked, so Load can set the box
    // without this handler replacing the stored time. Switching the box on starts again from 30
    // seconds, whatever the field held before.
    connect(save_after_change_, &QCheckBox::clicked, this, [this] {
        if (IsOn(save_after_change_))
            idle_seconds_->setEditText(QStringLiteral("30"));
        Refresh();
    });
    // Works like the idle row, with 3 minutes as the starting value.
    connect(save_at_intervals_, &QCheckBox::clicked, this, [this] {
        if (IsOn(save_at_intervals_))
            interval_minutes_->setEditText(QStringLiteral("3"));
        Refresh();
    });
}

// Never returns 0, which would be stored as "off". Empty text gives 30, "5" gives 10 and "5000"
// gives 3600.
int32_t COptionPageFile::IdleSecondsOf(const QString& text)
{
    const int32_t seconds = NumberOf(text);
    return seconds == 0 ? 30 : options::Clamp(seconds, 10, 3600);
}

// The lower limit of 1 keeps a switched-on save from being stored as 0: both "0" and "abc" give 1.
int32_t COptionPageFile::IntervalMinutesOf(const QString& text) { return options::Clamp(NumberOf(text), 1, 60); }

void COptionPageFile::Load()
{
    ScopeTrace trace(TraceLog(), "COptionPageFile::OnInitDialog");
    // Nothing on this page enables the box again, so it shows the stored flag without letting the
    // user change it.
    verify_->setEnabled(false);
    if (Host().IsPortable()) {
        // Appends to the present label, so Load may run only once for each page; a second call
        // would add the note twice.
        restore_->setText(restore_->text() + QStringLiteral(" (ポータブル版は常に有効)"));
        restore_->setEnabled(false);
    }
    const CProfile& live = Live();
    // Reopening the files is on until the user turns it off.
    restore_->setChecked(options::ReadFlag(live, keys::RestoreEnable));
    save_at_exit_->setChecked(options::ReadFlag(live, keys::FileAutoSave));
    verify_->setChecked(options::ReadFlag(live, keys::FileVerify));
    auto_sync_->setChecked(options::ReadFlag(live, keys::FileAutoSync));
    // This box and the next are worded as negatives of their settings, so they are inverted here
    // and again in SaveToProfile.
    no_location_check_->setChecked(!options::ReadFlag(live, keys::FileUsbModeCheckPath));
    no_recurring_->setChecked(!options::ReadFlag(live, keys::FileReservation));
    backup_read_ = options::ReadNumber(live, keys::FileBackup);
    backup_->setCurrentIndex(options::ListIndexOf(backup_read_, 0, kBackupItems));
    update_attachments_->setChecked(options::ReadFlag(live, keys::FileAutoUpdateAttachmentFile));
    // Any stored text other than exactly "UTF-16LE" selects Shift JIS, and saving the page then
    // writes "shift_jis".
    encoding_->setCurrentIndex(options::ReadText(live, keys::DocumentEncoding) == L"UTF-16LE" ? 1 : 0);

    // The one number holds both the switch and the time. A stored 0 clears the box but still shows
    // 30 as a proposal; a stored 5 checks the box and shows 10.
    const int32_t idle = options::ReadNumber(live, keys::FileAutoSaveTimer);
    save_after_change_->setChecked(idle != 0);
    idle_seconds_->setEditText(QString::number(idle == 0 ? 30 : options::Clamp(idle, 10, 3600)));
    // Read in the same way: 0 means off and shows 3, and a stored 90 shows 60.
    const int32_t interval = options::ReadNumber(live, keys::FileAutoSaveForceTimer);
    save_at_intervals_->setChecked(interval != 0);
    interval_minutes_->setEditText(QString::number(interval == 0 ? 3 : options::Clamp(interval, 1, 60)));
    Refresh();
}

// Runs at the end of Load and after clicks on the connected boxes, not while the user types. A
// number typed later can therefore still be out of range when the page is saved, which is why
// SaveToProfile converts the text again.
void COptionPageFile::Refresh()
{
    const bool afterChange = IsOn(save_after_change_);
    const bool atIntervals = IsOn(save_at_intervals_);
    for (QWidget* w : idle_row_)
        w->setEnabled(afterChange);
    for (QWidget* w : interval_row_)
        w->setEnabled(atIntervals);
    // Only a switched-on row is rewritten; the text of a disabled row stays as it is.
    if (afterChange)
        idle_seconds_->setEditText(QString::number(options::Clamp(NumberOf(idle_seconds_->currentText()), 10, 3600)));
    if (atIntervals)
        interval_minutes_->setEditText(QString::number(IntervalMinutesOf(interval_minutes_->currentText())));
    no_location_check_->setEnabled(Host().IsPortable());
}

void COptionPageFile::SaveToProfile(CProfile& store)
{
    options::WriteFlag(store, keys::RestoreEnable, IsOn(restore_));
    options::WriteFlag(store, keys::FileAutoSave, IsOn(save_at_exit_));
    // An unchecked box is stored as 0, whatever its field shows. The time last typed is thus not
    // kept once the save is switched off.
    options::WriteNumber(store, keys::FileAutoSaveTimer,
                         IsOn(save_after_change_) ? IdleSecondsOf(idle_seconds_->currentText()) : 0);
    options::WriteNumber(store, keys::FileAutoSaveForceTimer,
                         IsOn(save_at_intervals_) ? IntervalMinutesOf(interval_minutes_->currentText()) : 0);
    options::WriteFlag(store, keys::FileVerify, IsOn(verify_));
    options::WriteFlag(store, keys::FileAutoSync, IsOn(auto_sync_));
    options::WriteFlag(store, keys::FileUsbModeCheckPath, !IsOn(no_location_check_));
    options::WriteFlag(store, keys::FileReservation, !IsOn(no_recurring_));
    options::WriteNumber(store, keys::FileBackup, options::ListValueOf(backup_->currentIndex(), 0, backup_read_));
    options::WriteFlag(store, keys::FileAutoUpdateAttachmentFile, IsOn(update_attachments_));
    options::WriteText(store, keys::DocumentEncoding, encoding_->currentIndex() == 1 ? L"UTF-16LE" : L"shift_jis");
}
