/*
 * Shows an FTP server descriptor as editable fields and turns the fields back into a new
 * descriptor. Load opens the descriptor in a ServerSettingState and fills the controls from it;
 * accept hands the edited values to that same state, which either refuses them, naming the field
 * at fault, or returns the replacement. Both steps need the descriptor key from the current
 * service settings. EditServerDescriptor wraps the sequence in one modal call.
 */
#include "dialogs/DlgServerSetting.h"

#include "dialogs/DialogButtons.h"
#include "foundation/app/UiServices.h"
#include "foundation/text/TextHelpers.h"
#include "sync/ServiceSettings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

QString Q(const std::wstring& text) { return QString::fromStdWString(text); }
std::wstring W(const QString& text) { return text.toStdWString(); }

// The returned reference points into the settings that holder keeps alive, so holder must live as
// long as the key is used. Without service settings the key is an empty buffer, static so that its
// reference stays valid.
const vt::buffer& DescriptorKey(std::shared_ptr<const ServiceSettings>& holder)
{
    static const vt::buffer noKey;
    holder = GetServiceSettings();
    return holder ? holder->descriptor_key : noKey;
}

void Wipe(QString& text)
{
    text.fill(QChar(u' '));
    text.clear();
}

} // namespace

CDlgServerSetting::CDlgServerSetting(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DlgServerSetting"));
    setWindowTitle(QStringLiteral(" - FTP設定"));

    auto* grid = new QGridLayout;
    auto addEdit = [this, grid](const QString& label, const char* name, int row) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        auto* caption = new QLabel(label, this);
        // The buddy lets the caption's Alt letter move the focus to the edit, as Alt+H does for
        // the host.
        caption->setBuddy(edit);
        grid->addWidget(caption, row, 0);
        grid->addWidget(edit, row, 1);
        return edit;
    };
    host_ = addEdit(QStringLiteral("ホストアドレス(&H)"), "host", 0);
    user_ = addEdit(QStringLiteral("ユーザＩＤ(&I)"), "user", 1);
    password_ = addEdit(QStringLiteral("パスワード(&P)"), "password", 2);
    password_->setEchoMode(QLineEdit::Password);
    folder_ = addEdit(QStringLiteral("ホストフォルダ(&D)"), "folder", 3);
    port_ = addEdit(QStringLiteral("ポート番号(&N)"), "port", 4);
    host_->setMinimumWidth(260);

    passive_ = new QCheckBox(QStringLiteral("PAS&Vモード"), this);
    passive_->setObjectName(QStringLiteral("passive"));
    ftps_ = new QCheckBox(QStringLiteral("FTPS (SSL/T&LS暗号化)"), this);
    ftps_->setObjectName(QStringLiteral("ftps"));
    grid->addWidget(passive_, 5, 1);
    grid->addWidget(ftps_, 6, 1);

    const OkCancelHelp buttons = MakeOkCancelHelp(this, L"::/howto_netsync.htm");
    ok_ = buttons.ok;
    cancel_ = buttons.cancel;
    help_ = buttons.help;

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttons.row);
    setLayout(layout);
    // The descriptor is still empty here; SetDescriptor loads again with the real one.
    Load();
}

CDlgServerSetting::~CDlgServerSetting() { WipeText(descriptor_); }

// Refills every control, so anything typed before the call is lost.
void CDlgServerSetting::SetDescriptor(const std::wstring& descriptor)
{
    descriptor_ = descriptor;
    Load();
}

void CDlgServerSetting::SetTitlePrefix(const std::wstring& prefix)
{
    title_prefix_ = prefix;
    setWindowTitle(Q(title_prefix_) + QStringLiteral(" - FTP設定"));
}

// accept relies on the state opened here, so this must run again whenever descriptor_ is replaced
// from outside.
void CDlgServerSetting::Load()
{
    std::shared_ptr<const ServiceSettings> settings;
    state_.Open(descriptor_, DescriptorKey(settings));
    const ServerSettingValues& values = state_.Values();
    host_->setText(Q(values.host));
    user_->setText(Q(values.user));
    // The mask, never the stored password.
    password_->setText(Q(values.password));
    folder_->setText(Q(values.folder));
    port_->setText(Q(values.port));
    passive_->setChecked(values.passive);
    ftps_->setChecked(values.ftps);
}

void CDlgServerSetting::accept()
{
    ServerSettingValues edited;
    edited.host = W(host_->text());
    edited.user = W(user_->text());
    QString password = password_->text();
    edited.password = W(password);
    Wipe(password);
    edited.folder = W(folder_->text());
    edited.port = W(port_->text());
    edited.passive = passive_->isChecked();
    edited.ftps = ftps_->isChecked();
    std::shared_ptr<const ServiceSettings> settings;
    // The key is fetched anew, not kept from Load, so it comes from the service settings as they
    // are at OK.
    ServerSettingOutcome outcome = state_.Apply(edited, DescriptorKey(settings));
    if (outcome.refusal != ServerSettingRefusal::None) {
        ShowSystemMessageBox(L"", ServerSettingState::RefusalText(outcome.refusal, outcome.edit),
                             outcome.refusal == ServerSettingRefusal::NoKey ? MsgIcon::Error : MsgIcon::Warning,
                             MsgButtons::Ok);
        // The refusal's edit number indexes this array, so its order must match that enumeration:
        // host 0, user 1, password 2, folder 3, port 4.
        QLineEdit* edits[] = {host_, user_, password_, folder_, port_};
        edits[static_cast<int>(outcome.edit)]->setFocus();
        return;
    }
    // Reached only after the values were taken; a refusal returns earlier and leaves the old
    // descriptor in place.
    WipeText(descriptor_);
    descriptor_ = std::move(outcome.descriptor);
    QDialog::accept();
}

std::optional<std::wstring> EditServerDescriptor(QWidget* owner, const std::wstring& descriptor,
                                                 const std::wstring& titlePrefix)
{
    CDlgServerSetting dialog(owner);
    dialog.SetDescriptor(descriptor);
    dialog.SetTitlePrefix(titlePrefix);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The result is a copy, since the dialog and its string end with this function.
    return dialog.Descriptor();
}
