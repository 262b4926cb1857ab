// The FTP server settings dialog: host address, user ID, password, host
// folder, port, passive mode and FTPS of one task file's own server, edited
// on the file's server descriptor. The caller sets the descriptor (and a
// title prefix), runs the dialog and, after OK, takes the rewritten
// descriptor back; the dialog stores nothing and opens no connection.
//
// Values it refuses (see ServerSettingState) keep the dialog open with a
// message box through the UI services. The descriptor and the password are
// never traced; the password edit shows only a mask.
#pragma once

#include "dialogs/ServerSettingState.h"

#include <QDialog>

#include <optional>
#include <string>

class QCheckBox;
class QLineEdit;
class QPushButton;

class CDlgServerSetting : public QDialog {
public:
    explicit CDlgServerSetting(QWidget* parent = nullptr);
    ~CDlgServerSetting() override;

    // Before the dialog is shown.
    void SetDescriptor(const std::wstring& descriptor);
    void SetTitlePrefix(const std::wstring& prefix);
    // After OK: the new descriptor (always rewritten, even without a change).
    const std::wstring& Descriptor() const { return descriptor_; }

    QLineEdit* HostEdit() const { return host_; }
    QLineEdit* UserEdit() const { return user_; }
    QLineEdit* PasswordEdit() const { return password_; }
    QLineEdit* FolderEdit() const { return folder_; }
    QLineEdit* PortEdit() const { return port_; }
    QCheckBox* PassiveCheck() const { return passive_; }
    QCheckBox* FtpsCheck() const { return ftps_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }
    QPushButton* HelpButton() const { return help_; }

    void accept() override;

private:
    void Load();

    ServerSettingState state_;
    std::wstring descriptor_;
    std::wstring title_prefix_;
    QLineEdit* host_ = nullptr;
    QLineEdit* user_ = nullptr;
    QLineEdit* password_ = nullptr;
    QLineEdit* folder_ = nullptr;
    QLineEdit* port_ = nullptr;
    QCheckBox* passive_ = nullptr;
    QCheckBox* ftps_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* help_ = nullptr;
};

// Runs the dialog modally over `owner` on `descriptor`; the edited
// descriptor after OK, nothing after Cancel. The entry of the file page and
// of the sync settings dialog.
std::optional<std::wstring> EditServerDescriptor(QWidget* owner, const std::wstring& descriptor,
                                                 const std::wstring& titlePrefix = std::wstring());
