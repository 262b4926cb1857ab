// The system page of the options dialog: the version line, the system
// information with its copy button, the automatic update check and the
// group and user names of this installation ([System] "Users").
#pragma once

#include "dialogs/OptionPage.h"

#include <string>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class COptionPageSystem : public COptionPage {
public:
    static constexpr int kDialogId = 5109;

    explicit COptionPageSystem(OptionsHost& host, QWidget* parent = nullptr);

    void SaveToProfile(CProfile& store) override;

    // The version line: product, version, " (DebugMode)" in debug mode, CR LF
    // and the notice with the year of the build date.
    static std::wstring VersionLine(bool debugMode);
    // The explanation of the update-check choice (-1: none chosen).
    static std::wstring UpdateCheckExplanation(int index);

    QLabel* VersionLabel() const { return version_; }
    QComboBox* UpdateCheck() const { return update_check_; }
    QLabel* Explanation() const { return explanation_; }
    QPlainTextEdit* SystemInfo() const { return system_info_; }
    QPushButton* CopyButton() const { return copy_; }
    QPlainTextEdit* Users() const { return users_; }

private:
    void Load();
    void UpdateExplanation();
    void CopySystemInfo();

    QLabel* version_ = nullptr;
    QComboBox* update_check_ = nullptr;
    QLabel* explanation_ = nullptr;
    QPlainTextEdit* system_info_ = nullptr;
    QPushButton* copy_ = nullptr;
    QPlainTextEdit* users_ = nullptr;
};
