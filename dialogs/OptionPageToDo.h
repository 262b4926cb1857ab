// The To-Do page of the options dialog: the To-Do pane's tab state, the
// check mark and how long it lasts, grouping, which priorities and checked
// tasks are listed, how far ahead the list looks, and the templates of a
// row's name and status ([ToDo]).
#pragma once

#include "dialogs/OptionPage.h"

#include <array>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QRadioButton;

class COptionPageToDo : public COptionPage {
public:
    static constexpr int kDialogId = 5101;
    // The templates are stored cut to these lengths (UTF-16 units).
    static constexpr size_t kNameFormatMax = 40;
    static constexpr size_t kStatusFormatMax = 60;

    explicit COptionPageToDo(OptionsHost& host, QWidget* parent = nullptr);

    void SaveToProfile(CProfile& store) override;

    QCheckBox* NoSaveTab() const { return no_save_tab_; }
    QCheckBox* EnableCheck() const { return enable_check_; }
    QCheckBox* GroupView() const { return group_view_; }
    QComboBox* GroupMode() const { return group_mode_; }
    // S, A, B, C, D.
    QCheckBox* Priority(int index) const { return priorities_.at(static_cast<size_t>(index)); }
    QCheckBox* Checked() const { return checked_; }
    QComboBox* Threshold() const { return threshold_; }
    QGroupBox* Lifetime() const { return lifetime_; }
    // "次回起動時", "１時間", "１日", "無期限" (LT 1 to 4).
    QRadioButton* LifetimeButton(int index) const { return lifetimes_.at(static_cast<size_t>(index)); }
    QComboBox* NameFormat() const { return name_format_; }
    QComboBox* StatusFormat() const { return status_format_; }

private:
    void Load();
    void Refresh();

    QCheckBox* no_save_tab_ = nullptr;
    QCheckBox* enable_check_ = nullptr;
    QCheckBox* group_view_ = nullptr;
    QComboBox* group_mode_ = nullptr;
    std::array<QCheckBox*, 5> priorities_{};
    QCheckBox* checked_ = nullptr;
    QComboBox* threshold_ = nullptr;
    QGroupBox* lifetime_ = nullptr;
    std::array<QRadioButton*, 4> lifetimes_{};
    QComboBox* name_format_ = nullptr;
    QComboBox* status_format_ = nullptr;
    int32_t group_mode_read_ = 0;
    int32_t threshold_read_ = 0;
};
