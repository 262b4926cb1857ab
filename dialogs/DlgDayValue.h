// CDlgDayValue: the holiday settings dialog ("休日設定"): the working-day
// rules of one calendar by weekday or by date range, each with a name and a
// value (below 1.0 a holiday). Opened without a calendar it shows the rules
// of the current file record's calendar (the system-wide holidays); the
// Misc property page opens it for a copy of a task's own calendar in
// task-calendar mode, where the check box "システムの休日設定を併用" becomes
// the calendar's inherit flag on Save. The edits themselves live in
// DayValueWorkList; the widgets wire and forward. Enter presses the button
// that has the focus; in the edits and lists it adds nothing and keeps the
// dialog open; Escape works as the Cancel button.
// UI thread only.
#pragma once

#include "dialogs/DayValueWorkList.h"
#include "model/Calendar.h"

#include <QDialog>

#include <functional>
#include <vector>

class CDlgDayValueImport;
class CDlgDayValueList;
class CVornDoc;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CDlgDayValue : public QDialog {
public:
    // The help context of the dialog, opened by its help button.
    static constexpr int kHelpContext = 0x20095;

    // `doc` answers the current file's calendar when no calendar is given
    // (may be null: then nothing is shown).
    explicit CDlgDayValue(CVornDoc* doc, QWidget* parent = nullptr);
    ~CDlgDayValue() override;

    // Before the dialog is shown: the calendar to edit (its rules are shown
    // and, on Save, its inherit flag is set) and the task-calendar mode.
    void SetCalendar(CCalendar* calendar) { calendar_ = calendar; }
    void SetTaskCalendarMode(bool on) { task_mode_ = on; }
    // Runs the preset dialog modally (tests answer it); true for OK.
    void SetImportRunner(std::function<bool(CDlgDayValueImport&)> runner) { import_runner_ = std::move(runner); }

    // The rules after Save (a copy of the shown calendar's rules before).
    const std::vector<DayValue>& Result() const { return result_; }

    // Fills the controls (also done when the dialog is first shown).
    void Initialise();
    // Refills the list from the working list.
    void RefreshList();
    // Moves the selected rules before (after false) or after the item at
    // `target`; nothing when that item is selected or focused.
    void MoveSelectedRules(int target, bool after);

    DayValueWorkList& Work() { return work_; }
    CDlgDayValueList* List() const { return list_; }
    QRadioButton* WeekdayMode() const { return by_weekday_; }
    QRadioButton* DateMode() const { return by_date_; }
    QLineEdit* NameEdit() const { return name_; }
    QLineEdit* ValueEdit() const { return value_; }
    QComboBox* Weekday() const { return weekday_; }
    QDateEdit* BeginDate() const { return begin_; }
    QDateEdit* EndDate() const { return end_; }
    QComboBox* YearFilter() const { return filter_; }
    QCheckBox* UseSystem() const { return use_system_; }
    QPushButton* Button(int id) const;

    // Button ids.
    static constexpr int kAdd = 1031;
    static constexpr int kDelete = 1033;
    static constexpr int kMoveTop = 1041;
    static constexpr int kMoveUp = 1038;
    static constexpr int kMoveDown = 1039;
    static constexpr int kMoveBottom = 1042;
    static constexpr int kSortAll = 5;
    static constexpr int kPresets = 3;
    static constexpr int kSave = 4;
    static constexpr int kCancel = 2;
    static constexpr int kHelp = 1246;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnMode();
    void OnWeekday();
    void OnBeginChanged();
    void OnEndChanged();
    void OnAdd();
    void OnDelete();
    void OnMove(int button);
    void OnSortAll();
    void OnPresets();
    void OnSave();
    void OnFilterChosen(int index);
    void FillFilter();
    void SelectFilterText(const std::wstring& text);
    bool IsDateMode() const;

    CVornDoc* doc_;
    CCalendar* calendar_ = nullptr;
    bool task_mode_ = false;
    bool initialised_ = false;
    bool syncing_dates_ = false;
    std::vector<DayValue> result_;
    DayValueWorkList work_;
    std::function<bool(CDlgDayValueImport&)> import_runner_;

    QRadioButton* by_weekday_ = nullptr;
    QRadioButton* by_date_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* value_ = nullptr;
    QComboBox* weekday_ = nullptr;
    QLabel* weekday_label_ = nullptr;
    QDateEdit* begin_ = nullptr;
    QLabel* begin_label_ = nullptr;
    QDateEdit* end_ = nullptr;
    QLabel* end_label_ = nullptr;
    QComboBox* filter_ = nullptr;
    CDlgDayValueList* list_ = nullptr;
    QCheckBox* use_system_ = nullptr;
    std::vector<std::pair<int, QPushButton*>> buttons_;
};
