// The chart page of the options dialog: the main list's tab state, the
// progress line, how folders open and close, the count of unfinished tasks
// and how many folder levels the chart aggregates ([Chart]).
#pragma once

#include "dialogs/OptionPage.h"

#include <cstdint>

class QCheckBox;
class QComboBox;

class COptionPageChart : public COptionPage {
public:
    static constexpr int kDialogId = 5102;

    explicit COptionPageChart(OptionsHost& host, QWidget* parent = nullptr);

    void SaveToProfile(CProfile& store) override;

    QCheckBox* NoSaveTab() const { return no_save_tab_; }
    QCheckBox* ProgressLine() const { return progress_line_; }
    QCheckBox* OneClickOpen() const { return one_click_; }
    QCheckBox* ActiveCount() const { return active_count_; }
    QCheckBox* AutoCloseTop() const { return close_top_; }
    QCheckBox* AutoCloseAll() const { return close_all_; }
    QCheckBox* NoCollapseTop() const { return no_collapse_top_; }
    QComboBox* Depth() const { return depth_; }

private:
    void Load();

    QCheckBox* no_save_tab_ = nullptr;
    QCheckBox* progress_line_ = nullptr;
    QCheckBox* one_click_ = nullptr;
    QCheckBox* active_count_ = nullptr;
    QCheckBox* close_top_ = nullptr;
    QCheckBox* close_all_ = nullptr;
    QCheckBox* no_collapse_top_ = nullptr;
    QComboBox* depth_ = nullptr;
    int32_t depth_read_ = 0;
};
