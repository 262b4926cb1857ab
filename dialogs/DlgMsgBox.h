// The error report dialog behind the error boxes: the report (message,
// program and system description, command line) in a read-only edit, a
// button that copies it to the clipboard and one that closes the dialog.
// Enter and Escape close it too.
#pragma once

#include <QDialog>

#include <string>

class QPlainTextEdit;
class QPushButton;

class CDlgMsgBox : public QDialog {
public:
    explicit CDlgMsgBox(QWidget* parent = nullptr);

    // Before the dialog is shown. An empty title shows the product name.
    void SetMessage(const std::wstring& message) { message_ = message; }
    void SetTitle(const std::wstring& title) { title_ = title; }
    // The report as the edit shows it and the copy button copies it. Left
    // empty, the dialog builds it from the message when it opens.
    void SetReport(const std::wstring& report) { report_ = report; }

    const std::wstring& Report() const { return report_; }
    QPlainTextEdit* ReportEdit() const { return edit_; }
    QPushButton* CopyButton() const { return copy_; }
    QPushButton* CloseButton() const { return close_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Initialise();

    std::wstring message_;
    std::wstring title_;
    std::wstring report_;
    QPlainTextEdit* edit_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* copy_ = nullptr;
    QPushButton* close_ = nullptr;
    bool initialised_ = false;
};
