// The user-column pages of the options dialog: ten user-defined columns of
// the task list each (columns 1 to 10 on the first page, 11 to 20 on the
// second), each with its switch for the chart view, caption, default-value
// template and selection list ("Column%02d"), and on the first page the
// built-in status column's switch and the date format and alignment that
// all user columns share. The lists are filled by eleven idle steps.
#pragma once

#include "dialogs/OptionPage.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class COptionPageUserColumn : public COptionPage {
public:
    static constexpr int kDialogId = 5104;
    static constexpr int kRows = 10;

    explicit COptionPageUserColumn(OptionsHost& host, QWidget* parent = nullptr);

    void SaveToProfile(CProfile& store) override;
    bool Idle() override;
    // 0 for the first page (columns 1 to 10), 1 for the second.
    virtual int GetPageIndex() const { return page_index_; }

    // The caption a token gives: the token without "[]()0123456789".
    static std::wstring CaptionOfToken(const std::wstring& token);
    // The 17 tokens every default-value list offers.
    static const std::vector<std::wstring>& Tokens();

    // Row 0 is the status column, rows 1 to 10 the page's user columns.
    QCheckBox* Switch(int row) const { return rows_.at(static_cast<size_t>(row)).enable; }
    QLineEdit* Caption(int row) const { return rows_.at(static_cast<size_t>(row)).caption; }
    QComboBox* DefaultValue(int row) const { return rows_.at(static_cast<size_t>(row)).default_value; }
    QLineEdit* List(int row) const { return rows_.at(static_cast<size_t>(row)).list; }
    QComboBox* DateFormat() const { return date_format_; }
    QComboBox* Alignment() const { return alignment_; }

protected:
    COptionPageUserColumn(OptionsHost& host, QWidget* parent, int pageIndex);

private:
    struct Row {
        QCheckBox* enable = nullptr;
        QLineEdit* caption = nullptr;
        QComboBox* default_value = nullptr; // rows 1 to 10
        QLineEdit* status_default = nullptr; // row 0
        QLineEdit* list = nullptr;
    };

    void Build();
    void Load();
    int ColumnOf(int row) const { return row + kRows * page_index_; }

    int page_index_;
    int idle_step_ = 0;
    bool filling_ = false;
    std::array<Row, kRows + 1> rows_{};
    QComboBox* date_format_ = nullptr;
    QComboBox* alignment_ = nullptr;
    QLabel* date_format_label_ = nullptr;
    QLabel* alignment_label_ = nullptr;
    int32_t layout_read_ = 0;
};

// The second page: columns 11 to 20, without the shared settings.
class COptionPageUserColumn2 : public COptionPageUserColumn {
public:
    explicit COptionPageUserColumn2(OptionsHost& host, QWidget* parent = nullptr);
};
