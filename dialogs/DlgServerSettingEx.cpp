/*
 * Edits how the current task's file syncs: through the service with an access code, through an own
 * FTP server, and with the smartphone app. The choices live in a ServiceSettingState; the controls
 * are read into it before each action and enabled from its answers. The FTP and QR dialogs work on
 * the state's working descriptor, so their results stay provisional until OK passes the file
 * record to the state. The constructor connects the signals first and then calls Open, which fills
 * the controls and only at its end lets code edits through.
 */
#include "dialogs/DlgServerSettingEx.h"

#include "dialogs/DialogButtons.h"
#include "dialogs/DlgMobileQRcode.h"
#include "dialogs/DlgServerSetting.h"
#include "dialogs/DlgUpdate.h"
#include "document/VornDoc.h"
#include "foundation/app/UiServices.h"
#include "sync/ServiceSettings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

namespace {

QString Q(const std::wstring& text) { return QString::fromStdWString(text); }

constexpr wchar_t kServiceHost[] = L"https://connect.vorn.example.jp";
constexpr wchar_t kProductSite[] = L"https://vorn.example.jp";
// The sign-up form's number on the service: a fixed address that the service
// keeps for this product line, not the program's version (which moves on
// with each release while the form stays where it is).
constexpr int kSignUpFormNumbers[4] = {5, 10, 4, 4};

} // namespace

// Each number is padded to three digits, so 5, 10, 4, 4 become 005010004004. These twelve
// characters and the terminator fit the buffer of 16; a number above 999 would take more room.
std::wstring ServiceSignUpAddress()
{
    wchar_t digits[16];
    std::swprintf(digits, 16, L"%03d%03d%03d%03d", kSignUpFormNumbers[0], kSignUpFormNumbers[1],
                  kSignUpFormNumbers[2], kSignUpFormNumbers[3]);
    return std::wstring(kServiceHost) + L"/app/v" + digits;
}

std::wstring ServiceTestVersionAddress() { return std::wstring(kProductSite) + L"/vorn/test5/"; }

// The openers start with the real modal dialogs; the setters can replace them before a button is
// pressed.
CDlgServerSettingEx::CDlgServerSettingEx(CVornDoc* doc, QWidget* parent)
    : QDialog(parent), ftp_opener_(EditServerDescriptor), qr_opener_(ShowMobileQRcode)
{
    setObjectName(QStringLiteral("DlgServerSettingEx"));
    setWindowTitle(QStringLiteral(" - Vornコネクト設定"));

    sync_ = new QCheckBox(QStringLiteral("Vornコネクト(ネット同期)"), this);
    sync_->setObjectName(QStringLiteral("sync"));

    code_group_ = new QGroupBox(QStringLiteral("アクセスコード "), this);
    code_ = new QLineEdit(code_group_);
    code_->setObjectName(QStringLiteral("code"));
    code_->setMinimumWidth(300);
    new_ = new QPushButton(QStringLiteral("新規..."), code_group_);
    new_->setObjectName(QStringLiteral("new"));
    // Push buttons in a dialog are auto-default, so without this Enter in the code field could
    // press this button instead of OK. The same holds for the connect and FTP buttons.
    new_->setAutoDefault(false);
    auto* codeRow = new QHBoxLayout(code_group_);
    codeRow->addWidget(code_, 1);
    codeRow->addWidget(new_);

    auto* mobileGroup = new QGroupBox(QStringLiteral("モバイル"), this);
    mobile_ = new QCheckBox(QStringLiteral("スマートフォンアプリと同期 （テスト中）"), mobileGroup);
    mobile_->setObjectName(QStringLiteral("mobile"));
    connect_ = new QPushButton(QStringLiteral("接続..."), mobileGroup);
    connect_->setObjectName(QStringLiteral("connect"));
    connect_->setAutoDefault(false);
    auto* mobileRow = new QHBoxLayout(mobileGroup);
    mobileRow->addWidget(mobile_, 1);
    mobileRow->addWidget(connect_);

    ftp_group_ = new QGroupBox(QStringLiteral("FTP "), this);
    own_server_ = new QCheckBox(QStringLiteral("既存のサーバーを使用"), this);
    own_server_->setObjectName(QStringLiteral("ownServer"));
    ftp_ = new QPushButton(QStringLiteral("設定..."), ftp_group_);
    ftp_->setObjectName(QStringLiteral("ftp"));
    ftp_->setAutoDefault(false);
    auto* ftpRow = new QHBoxLayout(ftp_group_);
    // Adding the box to this layout makes the FTP group its parent, although it was created on the
    // dialog. UpdateControls has to allow for that.
    ftpRow->addWidget(own_server_, 1);
    ftpRow->addWidget(ftp_);

    // Both server dialogs share the internet sync page.
    const OkCancelHelp buttons = MakeOkCancelHelp(this, L"::/howto_netsync.htm");
    ok_ = buttons.ok;
    cancel_ = buttons.cancel;
    help_ = buttons.help;

    auto* notice = new QLabel(QStringLiteral("【お知らせ】 Vornコネクトは試験的に運用しています。\n"
                                             "接続に問題が発生した場合はテスト版をお試しください。"),
                              this);
    link_ = new QLabel(this);
    link_->setObjectName(QStringLiteral("testVersion"));
    link_->setText(QStringLiteral("<a href=\"%1\">Vorn.5 テスト版</a>").arg(Q(ServiceTestVersionAddress())));
    link_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // With this off the label emits linkActivated instead of opening the link itself, so the
    // address goes through OpenHttpsAddress.
    link_->setOpenExternalLinks(false);
    connect(link_, &QLabel::linkActivated, this,
            [](const QString& address) { OpenHttpsAddress(address.toStdWString()); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sync_);
    layout->addWidget(code_group_);
    layout->addWidget(mobileGroup);
    layout->addWidget(ftp_group_);
    layout->addLayout(buttons.row);
    layout->addWidget(notice);
    layout->addWidget(link_);
    setLayout(layout);

    // clicked, unlike toggled, is silent when code sets the box. Open can therefore set the three
    // boxes one by one without ReadControls copying half-filled controls back into the state.
    connect(sync_, &QCheckBox::clicked, this, [this]() {
        ReadControls();
        UpdateControls();
    });
    connect(own_server_, &QCheckBox::clicked, this, [this]() {
        ReadControls();
        UpdateControls();
    });
    connect(mobile_, &QCheckBox::clicked, this, [this]() {
        ReadControls();
        UpdateControls();
    });
    // textChanged also fires for setText, which is why OnCodeChanged waits for ready_.
    connect(code_, &QLineEdit::textChanged, this, [this]() { OnCodeChanged(); });
    connect(new_, &QPushButton::clicked, this, [this]() { OnNew(); });
    connect(ftp_, &QPushButton::clicked, this, [this]() { OnFtp(); });
    connect(connect_, &QPushButton::clicked, this, [this]() { OnConnect(); });

    Open(doc);
}

CDlgServerSettingEx::~CDlgServerSettingEx() = default;

// The key lives in the settings that settings_ holds. Another call may replace them, so a
// reference from an earlier call must not be used after a later one.
const vt::buffer& CDlgServerSettingEx::Key()
{
    static const vt::buffer noKey;
    settings_ = GetServiceSettings();
    return settings_ ? settings_->descriptor_key : noKey;
}

// Picks the file of the selected task, or the document's current file when no task is selected. A
// null document, no file or a read-only file all lead to empty settings without a record.
void CDlgServerSettingEx::Open(CVornDoc* doc)
{
    CTask* node = nullptr;
    if (doc != nullptr) {
        CTask* task = doc->GetSelectedTask();
        node = task != nullptr ? doc->GetFileNode(task) : doc->current_file;
    }
    if (node != nullptr && !doc->IsTaskReadOnly(node)) {
        // The pointer refers to the document's own record, not to a copy, so the document must
        // keep that record while the dialog is open.
        record_ = &doc->GetFileInfo(node);
        file_name_ = record_->name;
        setWindowTitle(Q(file_name_) + QStringLiteral(" - Vornコネクト設定"));
        state_.Open(record_->inet, record_->server, Key());
    } else {
        state_.Open(false, std::wstring(), Key());
    }
    sync_->setChecked(state_.sync);
    own_server_->setChecked(state_.own_server);
    mobile_->setChecked(state_.mobile);
    code_->setText(Q(state_.code_edit));
    UpdateControls();
    // Set only after the code field is filled, so that the filling does not count as an edit by
    // the user.
    ready_ = true;
}

// The state does not follow the controls by itself; whatever uses it for an action must call this
// first.
void CDlgServerSettingEx::ReadControls()
{
    state_.sync = sync_->isChecked();
    state_.own_server = own_server_->isChecked();
    state_.mobile = mobile_->isChecked();
    state_.code_edit = code_->text().toStdWString();
}

void CDlgServerSettingEx::UpdateControls()
{
    const ServiceSettingEnables e = state_.Enables();
    code_group_->setEnabled(e.code_group);
    code_->setEnabled(e.code_group);
    new_->setEnabled(e.code_group);
    // Qt disables the children of a disabled group, so the group must be on as soon as the check
    // box may be used. The FTP button is then held back by its own line below.
    ftp_group_->setEnabled(e.ftp_group || e.own_server);
    // The check box sits in the FTP group but follows its own rule.
    own_server_->setEnabled(e.own_server);
    ftp_->setEnabled(e.ftp_group);
    mobile_->setEnabled(e.mobile);
    connect_->setEnabled(e.connect);
}

void CDlgServerSettingEx::OnCodeChanged()
{
    if (!ready_)
        return;
    // The state decides whether the edit matters; on false the buttons keep their enabling.
    if (!state_.CodeEdited(code_->text().toStdWString()))
        return;
    // Only the two controls that depend on the code are updated. With a complete code and the
    // mobile box unchecked, the box becomes available while the connect button stays off.
    mobile_->setEnabled(state_.CodeComplete());
    connect_->setEnabled(state_.CodeComplete() && mobile_->isChecked());
}

void CDlgServerSettingEx::OnNew()
{
    const std::wstring address = ServiceSignUpAddress();
    const MsgAnswer answer =
        ShowSystemMessageBox(L"Vorn.5 Professional - Vornコネクト",
                             L"標準ブラウザで利用登録フォームを表示します。\n" + address, MsgIcon::Information,
                             MsgButtons::YesNo);
    if (answer == MsgAnswer::Yes)
        OpenHttpsAddress(address);
}

// The order matters: the controls go into the state, the state into the working descriptor, and
// only then does the FTP dialog get it. Otherwise it would edit a descriptor without the latest
// choices.
void CDlgServerSettingEx::OnFtp()
{
    ReadControls();
    state_.StoreServiceFields(Key());
    // An opener may be set empty, and calling an empty std::function throws.
    if (!ftp_opener_)
        return;
    // Cancel returns no value and leaves the working descriptor alone. An edited one replaces it
    // in the state only; the file record is not touched here.
    if (std::optional<std::wstring> edited = ftp_opener_(this, state_.WorkingDescriptor(), file_name_))
        state_.ReplaceDescriptor(*edited);
}

void CDlgServerSettingEx::OnConnect()
{
    // Without a record there is nothing to build the connection text from.
    if (record_ == nullptr)
        return;
    ReadControls();
    // One reference serves both calls below, so the fields are stored and the text is made with
    // the same key.
    const vt::buffer& key = Key();
    state_.StoreServiceFields(key);
    if (qr_opener_)
        qr_opener_(this, state_.ConnectionText(*record_, key));
}

void CDlgServerSettingEx::accept()
{
    ReadControls();
    // record_ is null for a read-only file or when no file was found. Every outcome but Closed
    // shows its message and keeps the dialog open with the user's input.
    const ServiceSettingOk outcome = state_.Ok(record_, Key());
    if (outcome != ServiceSettingOk::Closed) {
        ShowSystemMessageBox(L"", ServiceSettingState::OkMessage(outcome),
                             outcome == ServiceSettingOk::Invalid ? MsgIcon::None : MsgIcon::Error,
                             MsgButtons::Ok);
        return;
    }
    QDialog::accept();
}

bool EditSyncServiceSettings(QWidget* owner, CVornDoc& doc)
{
    CDlgServerSettingEx dialog(&doc, owner);
    // Both conditions are needed: after Cancel nothing is to be saved, and an OK that changed
    // nothing returns false too, so the caller can skip saving.
    return dialog.exec() == QDialog::Accepted && dialog.Changed();
}
