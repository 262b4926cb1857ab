// The sync service settings dialog of the file of the document's current
// task: whether the file syncs, through the sync service with the user's
// access code or through the user's own FTP server (edited with the FTP
// settings dialog), and whether it also syncs with the smartphone app, whose
// connection QR code it shows. OK writes the file record's sync flag and
// server descriptor itself and tells the caller through Changed() whether
// either changed (the caller then saves). A read-only file opens with empty
// settings and no record; OK then writes nothing.
//
// Message boxes go through the UI services, the sign-up form opens in the
// browser, and the FTP and QR dialogs open through replaceable openers (the
// defaults run them modally). Descriptors and codes are never traced.
#pragma once

#include "dialogs/ServiceSettingState.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <string>

class CVornDoc;
struct OpenFileInfo;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The sign-up form and the test version's page.
std::wstring ServiceSignUpAddress();
std::wstring ServiceTestVersionAddress();

class CDlgServerSettingEx : public QDialog {
public:
    using FtpOpener = std::function<std::optional<std::wstring>(QWidget* owner, const std::wstring& descriptor,
                                                                const std::wstring& titlePrefix)>;
    using QrOpener = std::function<void(QWidget* owner, const std::wstring& text)>;

    // Reads the record of the current task's file of `doc` (may be null).
    explicit CDlgServerSettingEx(CVornDoc* doc, QWidget* parent = nullptr);
    ~CDlgServerSettingEx() override;

    void SetFtpOpener(FtpOpener opener) { ftp_opener_ = std::move(opener); }
    void SetQrOpener(QrOpener opener) { qr_opener_ = std::move(opener); }

    // After OK: whether the record's sync flag or descriptor changed.
    bool Changed() const { return state_.Changed(); }
    const ServiceSettingState& State() const { return state_; }
    OpenFileInfo* Record() const { return record_; }

    QCheckBox* SyncCheck() const { return sync_; }
    QCheckBox* OwnServerCheck() const { return own_server_; }
    QCheckBox* MobileCheck() const { return mobile_; }
    QLineEdit* CodeEdit() const { return code_; }
    QPushButton* NewButton() const { return new_; }
    QPushButton* ConnectButton() const { return connect_; }
    QPushButton* FtpButton() const { return ftp_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* HelpButton() const { return help_; }
    QPushButton* CancelButton() const { return cancel_; }
    QGroupBox* CodeGroup() const { return code_group_; }
    QGroupBox* FtpGroup() const { return ftp_group_; }
    QLabel* TestVersionLink() const { return link_; }

    void accept() override;

private:
    void Open(CVornDoc* doc);
    void ReadControls();
    void UpdateControls();
    void OnCodeChanged();
    void OnNew();
    void OnFtp();
    void OnConnect();
    const vt::buffer& Key();

    ServiceSettingState state_;
    OpenFileInfo* record_ = nullptr;
    std::wstring file_name_;
    bool ready_ = false;
    FtpOpener ftp_opener_;
    QrOpener qr_opener_;
    std::shared_ptr<const struct ServiceSettings> settings_;

    QCheckBox* sync_ = nullptr;
    QGroupBox* code_group_ = nullptr;
    QLineEdit* code_ = nullptr;
    QPushButton* new_ = nullptr;
    QCheckBox* mobile_ = nullptr;
    QPushButton* connect_ = nullptr;
    QGroupBox* ftp_group_ = nullptr;
    QCheckBox* own_server_ = nullptr;
    QPushButton* ftp_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* help_ = nullptr;
    QLabel* link_ = nullptr;
};

// Runs the dialog modally over `owner` for the current task's file of the
// document; true when OK changed the file's record (the caller saves). The
// entry of the file page.
bool EditSyncServiceSettings(QWidget* owner, CVornDoc& doc);
