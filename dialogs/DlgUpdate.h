// The update dialog: asks the update host through a check of its own
// (mode Checking) or shows the result its caller found (mode Newer from the
// automatic check), and offers the download. The download address opens in
// the browser through QDesktopServices, and only when it is an https
// address. Closing the dialog while its check runs aborts the check and
// waits for its thread (at most about a second).
#pragma once

#include "dialogs/UpdateDialogState.h"

#include <QDialog>
#include <QElapsedTimer>

#include <functional>
#include <memory>
#include <string>

class QProgressBar;
class QPushButton;
class QTimer;

// Opens the address with the desktop's browser when it is an absolute https
// address (parsed strictly); false otherwise or when the opener failed.
bool OpenHttpsAddress(const std::wstring& url);

class CDlgUpdate : public QDialog {
public:
    explicit CDlgUpdate(QWidget* parent = nullptr);
    ~CDlgUpdate() override;

    // Before the dialog is shown: the mode with its texts (default Checking,
    // which runs the dialog's own check).
    void SetMode(UpdateCheckState mode, const std::wstring& version = {}, const std::wstring& downloadUrl = {});
    // The check that mode Checking runs (default: one made from the settings
    // in force when the dialog opens).
    void SetCheck(std::unique_ptr<CUpdateCheckThread> check);
    // Asked (queued) after the download address was opened: ends the program.
    void SetExitRequest(std::function<void()> request) { exit_request_ = std::move(request); }
    // The product name shown in the version line carries " (Portable)".
    void SetPortable(bool portable) { portable_ = portable; }

    const UpdateDialogState& State() const { return state_; }
    QPushButton* Button1() const { return button1_; }
    QPushButton* Button2() const { return button2_; }
    QProgressBar* Progress() const { return progress_; }
    CUpdateCheckThread* Check() const { return check_.get(); }
    // One timer step now (tests drive the dialog without waiting).
    void Tick();
    // The look of the current mode.
    UpdateModeLook Look() const;

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Initialise();
    void ApplyMode();
    void OnButton1();
    void EndCheck();

    UpdateDialogState state_;
    std::unique_ptr<CUpdateCheckThread> check_;
    std::function<void()> exit_request_;
    QPushButton* button1_ = nullptr;
    QPushButton* button2_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QTimer* timer_ = nullptr;
    QElapsedTimer opened_;
    bool initialised_ = false;
    bool portable_ = false;
};
