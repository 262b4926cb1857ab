// The display record of one task in the To-Do list: the texts and numbers
// its status template refers to (state word, plan dates and working days,
// progress, expected progress and their differences, priority), and the
// template's expansion. The list builds one per painted row; the main
// frame's "終了" command builds one for its expected value.
#pragma once

#include <string>

class CTask;
class CVornDoc;

class ToDoItemInfo {
public:
    ToDoItemInfo() = default;

    // Fills the record for the task; a null date template means
    // "[YY]/[MM]/[DD]". A null task leaves the record empty (not valid).
    void Build(CTask* task, CVornDoc* doc, const wchar_t* dateFormat);
    // The template with the record's tokens replaced; empty while the
    // record is not valid.
    std::wstring FormatStatus(const std::wstring& format) const;

    bool valid = false;
    bool progress_ok = false;
    std::wstring value_text;
    std::wstring progress_pct_text;          // [進捗%]
    std::wstring difference_text;            // [進捗差]
    std::wstring difference_paren_text;      // [(進捗差)]
    std::wstring difference_pct_text;        // [進捗差%]
    std::wstring difference_pct_paren_text;  // [(進捗差%)]
    std::wstring expected_value_text;        // [予定]
    std::wstring expected_pct_text;          // [予定%]
    std::wstring state_word;                 // [状態]
    std::wstring value_expected_text;        // [進捗/予定]
    std::wstring pct_expected_pct_text;      // [進捗%/予定%]
    std::wstring plan_begin_text;            // [予定開始日]
    std::wstring plan_end_text;              // [予定終了日]
    std::wstring plan_days_text;             // [予定日数]
    std::wstring priority_text;              // [優先度]
    double actual_pct = 0.0;
    double expected_pct = 0.0;
    double value = 0.0;
    double start_value = 0.0;
    double end_value = 0.0;
    double expected_value = 0.0;
};
