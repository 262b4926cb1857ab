/*
 * Shows the version and system texts, lets the user edit the list of names and choose whether
 * updates are checked automatically. The names are stored as CSV but edited as lines, so loading
 * and saving both convert through a UserNameList. The update choice is held as the index of its
 * list: 0 for automatic, 1 for disabled, -1 for not chosen. The constructor builds the widgets,
 * fills them from the live store and connects the signals last.
 */
#include "dialogs/OptionPageSystem.h"

#include "dialogs/OptionSettings.h"
#include "dialogs/OptionsHost.h"
#include "foundation/app/Copyright.h"
#include "foundation/app/SystemInfo.h"
#include "foundation/base/DateValue.h"
#include "foundation/settings/Profile.h"
#include "model/UserNameList.h"
#include "panes/ClipboardText.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {


QGroupBox* Group(const QString& title, QWidget* parent) { return new QGroupBox(title, parent); }

} // namespace

COptionPageSystem::COptionPageSystem(OptionsHost& host, QWidget* parent) : COptionPage(kDialogId, host, parent)
{
    GetSystemInfoText(); // built once per run, before the page needs it

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* versionGroup = Group(QStringLiteral("バージョン情報"), this);
    auto* versionLayout = new QVBoxLayout(versionGroup);
    version_ = new QLabel(versionGroup);
    version_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    versionLayout->addWidget(version_);
    layout->addWidget(versionGroup);

    auto* updateGroup = Group(QStringLiteral("更新の自動確認"), this);
    auto* updateLayout = new QHBoxLayout(updateGroup);
    update_check_ = MakeList({QStringLiteral("自動"), QStringLiteral("無効")}, updateGroup);
    explanation_ = new QLabel(updateGroup);
    updateLayout->addWidget(update_check_);
    updateLayout->addWidget(explanation_, 1);
    layout->addWidget(updateGroup);

    auto* infoGroup = Group(QStringLiteral("システム情報"), this);
    auto* infoLayout = new QVBoxLayout(infoGroup);
    system_info_ = new QPlainTextEdit(infoGroup);
    system_info_->setReadOnly(true);
    system_info_->setLineWrapMode(QPlainTextEdit::NoWrap);
    copy_ = new QPushButton(QStringLiteral("クリップボードにコピー"), infoGroup);
    infoLayout->addWidget(system_info_);
    infoLayout->addWidget(copy_, 0, Qt::AlignRight);
    layout->addWidget(infoGroup, 1);

    auto* usersGroup = Group(QStringLiteral("グループ名またはユーザ名"), this);
    auto* usersLayout = new QVBoxLayout(usersGroup);
    users_ = new QPlainTextEdit(usersGroup);
    usersLayout->addWidget(users_);
    layout->addWidget(usersGroup, 1);

    // Loading before the connects keeps an index change made there from reaching the handler. Load
    // calls UpdateExplanation itself, which also covers an index that did not change and would
    // send no signal.
    Load();
    connect(update_check_, &QComboBox::currentIndexChanged, this, [this] { UpdateExplanation(); });
    connect(copy_, &QPushButton::clicked, this, [this] { CopySystemInfo(); });
}

std::wstring COptionPageSystem::VersionLine(bool debugMode)
{
    std::wstring line = std::wstring(kProductName) + L" " + kFileVersionText;
    if (debugMode)
        line += L" (DebugMode)";
    line += L"\r\n";
    line += kCopyrightNotice;
    return line;
}

// The default case answers -1, the index of a list in which nothing is chosen.
std::wstring COptionPageSystem::UpdateCheckExplanation(int index)
{
    switch (index) {
    case 0: return L"月に１度、自動的に更新の確認を行います。";
    case 1: return L"更新の自動確認は無効です。";
    default: return L"更新の自動確認は未設定です。";
    }
}

void COptionPageSystem::Load()
{
    ScopeTrace trace(TraceLog(), "COptionPageSystem::OnInitDialog");
    // The texts carry CR LF; the widgets get plain line feeds as their line breaks.
    version_->setText(QString::fromStdWString(VersionLine(Host().IsDebugMode())).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    system_info_->setPlainText(QString::fromStdWString(GetSystemInfoText()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));

    UserNameList names;
    ParsePrivilegeCsv(options::ReadText(Live(), keys::SystemUsers), names);
    users_->setPlainText(QString::fromStdWString(JoinPrivilegeLines(names)));

    const std::wstring enable = options::ReadStored(Live(), keys::AutoUpdateCheckEnable);
    // Nothing stored gives -1, exactly "true" gives 0 and any other text gives 1, so a stored
    // "TRUE" shows as disabled.
    update_check_->setCurrentIndex(enable.empty() ? -1 : enable == L"true" ? 0 : 1);
    UpdateExplanation();
}

void COptionPageSystem::UpdateExplanation()
{
    explanation_->setText(QString::fromStdWString(UpdateCheckExplanation(update_check_->currentIndex())));
}

// Copies the source text and not the content of the edit, whose line ends Load changed to plain
// line feeds.
void COptionPageSystem::CopySystemInfo()
{
    // The whole text as Unicode: a narrow copy would cut it at 1024 bytes
    // and lose what code page 932 cannot hold.
    CopyTextToClipboard(GetSystemInfoText());
}

void COptionPageSystem::SaveToProfile(CProfile& store)
{
    // The reverse of the load: the edited lines are parsed into names, and the names are written
    // as CSV.
    UserNameList names;
    ParsePrivilegeLines(users_->toPlainText().toStdWString(), names);
    options::WriteText(store, keys::SystemUsers, FormatPrivilegeCsv(names));
    const int index = update_check_->currentIndex();
    // With no choice made the key is left alone, so an unset setting stays unset instead of
    // turning into "false".
    if (index >= 0)
        options::WriteText(store, keys::AutoUpdateCheckEnable, index == 0 ? L"true" : L"false");
}
