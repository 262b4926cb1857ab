/*
 * Builds the page for startup, search history, week start, day change and network access, and
 * moves its values between the controls and a settings store. The constructor creates the
 * controls, has Load fill them from the live store and then connects the handlers. SaveToProfile
 * turns the controls back into settings, while the button that clears the history changes the live
 * store at once. CoupleStartup ties the tray box to the startup box, both after loading and after
 * a click.
 */
#include "dialogs/OptionPageAmbient.h"

#include "dialogs/OptionSettings.h"
#include "dialogs/OptionsHost.h"
#include "foundation/app/UiServices.h"
#include "foundation/settings/Profile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cwchar>

namespace {

// Item i of the time list stands for i - 12 hours: item 0 is -12, item 12 is 0 and item 24 is +12.
// Load and SaveToProfile both rely on this first value, so the list and the conversion have to
// change together.
constexpr int kOffsetFirst = -12;
constexpr int kOffsetItems = 25;
constexpr int kWeekItems = 7;
constexpr int kHistoryKeys = 32;

} // namespace

COptionPageAmbient::COptionPageAmbient(OptionsHost& host, QWidget* parent) : COptionPage(kDialogId, host, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    system_group_ = new QGroupBox(QStringLiteral("システム"), this);
    auto* systemLayout = new QVBoxLayout(system_group_);
    startup_ = new QCheckBox(QStringLiteral("自動起動 (スタートアップでトレイアイコンを追加)"), system_group_);
    tray_ = new QCheckBox(QStringLiteral("常駐モード (ウィンドウを閉じずにタスクトレイにアイコン化)"), system_group_);
    systemLayout->addWidget(startup_);
    systemLayout->addWidget(tray_);
    layout->addWidget(system_group_);

    auto* find = new QGroupBox(QStringLiteral("検索"), this);
    auto* findLayout = new QHBoxLayout(find);
    history_size_ = new QLineEdit(find);
    history_size_->setMaximumWidth(48);
    clear_history_ = new QPushButton(QStringLiteral("検索履歴クリア"), find);
    clear_history_->setAutoDefault(false);
    findLayout->addWidget(history_size_);
    findLayout->addWidget(new QLabel(QStringLiteral("項目が検索履歴に表示されます。"), find), 1);
    findLayout->addWidget(clear_history_);
    layout->addWidget(find);

    auto* row = new QHBoxLayout;
    auto* week = new QGroupBox(QStringLiteral("週区切"), this);
    auto* weekLayout = new QVBoxLayout(week);
    week_start_ = MakeList({}, week);
    weekLayout->addWidget(week_start_);
    auto* change = new QGroupBox(QStringLiteral("日付変更時刻"), this);
    auto* changeLayout = new QVBoxLayout(change);
    time_offset_ = MakeList({}, change);
    changeLayout->addWidget(time_offset_);
    row->addWidget(week);
    row->addWidget(change);
    layout->addLayout(row);

    auto* net = new QGroupBox(QStringLiteral("通信"), this);
    auto* netLayout = new QVBoxLayout(net);
    internet_ = new QCheckBox(QStringLiteral("インターネットへのアクセスを許可"), net);
    check_connection_ = new QCheckBox(QStringLiteral("インターネット接続の有無を確認する(推奨)"), net);
    netLayout->addWidget(internet_);
    netLayout->addWidget(check_connection_);
    layout->addWidget(net);
    layout->addStretch(1);

    Load();

    // These handlers listen to clicked, which setChecked does not send, so Load can set the boxes
    // without running them or raising the startup message.
    connect(startup_, &QCheckBox::clicked, this, [this] { OnStartupClicked(); });
    connect(internet_, &QCheckBox::clicked, this, [this] { check_connection_->setEnabled(IsOn(internet_)); });
    connect(clear_history_, &QPushButton::clicked, this, [this] {
        // At once into the live store; Cancel takes it back with the rest.
        CProfile& live = Live();
        // Goes through all keys "00" to "31" whatever the stored count says, so entries beyond it
        // go too. The 32 keys equal the largest size that HistorySizeOf returns.
        for (int i = 0; i < kHistoryKeys; ++i) {
            wchar_t key[8];
            std::swprintf(key, 8, L"%02d", i);
            live.Delete(L"Finder", key);
        }
        options::WriteNumber(live, keys::FinderCount, 0);
        live.SetModified(true);
    });
}

// A negative offset is shown as the clock time of the evening before: -3 gives "21:00 (-3h)" and 3
// gives "03:00 (+3h)". Both -12 and 12 read 12:00, and only the part in parentheses tells them
// apart.
std::wstring COptionPageAmbient::TimeOffsetItem(int hours)
{
    wchar_t text[32];
    if (hours < 0)
        std::swprintf(text, 32, L"%02d:00 (%dh)", hours + 24, hours);
    else if (hours == 0)
        std::swprintf(text, 32, L"%02d:00 (補正無し)", 0);
    else
        std::swprintf(text, 32, L"%02d:00 (+%dh)", hours, hours);
    return text;
}

// Limits the typed size to 0 to 32: "20" stays 20, "40" becomes 32, and "0", "-5", "abc" or an
// empty field become 0.
int32_t COptionPageAmbient::HistorySizeOf(const QString& text)
{
    bool ok = false;
    const long long value = text.trimmed().toLongLong(&ok);
    if (!ok || value < 1)
        return 0;
    return value > 31 ? 32 : static_cast<int32_t>(value);
}

void COptionPageAmbient::Load()
{
    ScopeTrace trace(TraceLog(), "COptionPageAmbient::OnInitDialog");
    // Holds back repainting while the lists and boxes are filled; the matching call at the end has
    // to be reached, or the page would stay unpainted.
    setUpdatesEnabled(false);
    const QString days[] = {QStringLiteral("日曜日"), QStringLiteral("月曜日"), QStringLiteral("火曜日"), QStringLiteral("水曜日"),
                            QStringLiteral("木曜日"), QStringLiteral("金曜日"), QStringLiteral("土曜日")};
    // The position in the list is the day's number, Sunday 0 to Saturday 6, which matches
    // kWeekItems.
    for (const QString& day : days)
        week_start_->addItem(day);
    for (int h = kOffsetFirst; h < kOffsetFirst + kOffsetItems; ++h)
        time_offset_->addItem(QString::fromStdWString(TimeOffsetItem(h)));

    const CProfile& live = Live();
    history_size_->setText(QString::number(options::ReadNumber(live, keys::FinderMaxCount)));
    tray_->setChecked(options::ReadFlag(live, keys::FrameTasktray));
    startup_->setChecked(options::ReadFlag(live, keys::SystemStartup));
    // The number as read is kept in a member because SaveToProfile passes it to ListValueOf
    // together with the list's index; week_read_ serves the week list in the same way.
    offset_read_ = options::ReadNumber(live, keys::CalendarTimeOfst);
    time_offset_->setCurrentIndex(options::ListIndexOf(offset_read_, kOffsetFirst, kOffsetItems));
    week_read_ = options::ReadNumber(live, keys::CalendarWeekOfst);
    week_start_->setCurrentIndex(options::ListIndexOf(week_read_, 0, kWeekItems));
    internet_->setChecked(options::ReadFlag(live, keys::SystemInternetAccess));
    check_connection_->setChecked(options::ReadFlag(live, keys::SystemCheckConnectedState));
    check_connection_->setEnabled(IsOn(internet_));
    // Runs after both boxes are set, since a startup flag that is on overrides the stored tray
    // flag.
    CoupleStartup();

    // Has to follow CoupleStartup, which enables the tray box when startup is off and would undo
    // the disabling. The check marks stay as loaded, and SaveToProfile still writes them.
    if (Host().IsPortable()) {
        system_group_->setTitle(system_group_->title() + QStringLiteral(" 【ポータブル版は常駐できません】"));
        tray_->setEnabled(false);
        startup_->setEnabled(false);
    }
    setUpdatesEnabled(true);
}

// Startup on forces the tray box on and locks it. Turning startup off only unlocks the tray box,
// which stays checked until the user clears it.
void COptionPageAmbient::CoupleStartup()
{
    if (IsOn(startup_)) {
        tray_->setChecked(true);
        tray_->setEnabled(false);
    } else {
        tray_->setEnabled(true);
    }
}

void COptionPageAmbient::OnStartupClicked()
{
    if (!Host().IsStartupProgramPresent()) {
        // The click has already toggled the box, so it is set back before the message opens; the
        // CoupleStartup call below then unlocks the tray box to match.
        startup_->setChecked(false);
        ShowSystemMessageBox(L"",
                             L"この機能を使用するためにはインストール時の設定で [スタートアップへ登録] "
                             L"にチェックを入れてください。",
                             MsgIcon::Warning, MsgButtons::Ok);
    }
    CoupleStartup();
}

void COptionPageAmbient::SaveToProfile(CProfile& store)
{
    options::WriteNumber(store, keys::FinderMaxCount, HistorySizeOf(history_size_->text()));
    options::WriteFlag(store, keys::FrameTasktray, IsOn(tray_));
    options::WriteFlag(store, keys::SystemStartup, IsOn(startup_));
    options::WriteNumber(store, keys::CalendarTimeOfst,
                         options::ListValueOf(time_offset_->currentIndex(), kOffsetFirst, offset_read_));
    options::WriteNumber(store, keys::CalendarWeekOfst, options::ListValueOf(week_start_->currentIndex(), 0, week_read_));
    options::WriteFlag(store, keys::SystemInternetAccess, IsOn(internet_));
    // Written from the check mark even while the box is disabled, so switching internet access off
    // does not lose this choice.
    options::WriteFlag(store, keys::SystemCheckConnectedState, IsOn(check_connection_));
}
