// The terms of use: the RTF file "EULA.rtf" beside the program in a
// read-only text. In agreement mode OK is enabled only while "同意する" is
// chosen and `agreed` tells whether the user agreed; in re-display mode the
// text is only shown, with OK alone. A file that cannot be read is reported
// with a message box and the dialog ends as cancelled.
#pragma once

#include <QDialog>

#include <string>

class QPushButton;
class QRadioButton;
class QTextEdit;

class CDlgEula : public QDialog {
public:
    explicit CDlgEula(QWidget* parent = nullptr);
    ~CDlgEula() override;

    // Set before the dialog opens; true at construction.
    bool agreement_mode = true;
    // True after OK with "同意する" chosen.
    bool agreed = false;

    // The terms' file (default: "EULA.rtf" in the program's folder).
    void SetTextPath(const std::wstring& path) { path_ = path; }
    const std::wstring& TextPath() const { return path_; }

    QTextEdit* Text() const { return text_; }
    QRadioButton* Disagree() const { return disagree_; }
    QRadioButton* Agree() const { return agree_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // False when the file could not be read (the box was shown).
    bool Initialise();

    QTextEdit* text_ = nullptr;
    QRadioButton* disagree_ = nullptr;
    QRadioButton* agree_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    std::wstring path_;
    bool initialised_ = false;
};
