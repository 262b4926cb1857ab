// The page "詳細" of the task and the file property: the one selected task's
// To-Do state, bookmark, own holidays and colours (through their dialogs),
// the dependency of a folder's children, the access restriction with its
// permitted names, the recurring-task rules of a folder with the automatic
// deletion of old tasks, and the creation and modification times and id.
// Every action is one undo step; rights are checked in each handler, not
// only by disabling its control. Dialogs open through GetPageDialogs.
#pragma once

#include "panes/PropPage.h"

#include <QString>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QTreeWidget;
class QWheelEvent;

class CPropPageMisc : public CPropPage {
public:
    static constexpr int kDialogId = 5112;
    // A folder holds at most this many rules.
    static constexpr int kRuleLimit = 101;

    explicit CPropPageMisc(CVornDoc* doc, QWidget* parent = nullptr);
    // Stores the width of the rule list's name column ([Property.Reserve]
    // "NameCX").
    ~CPropPageMisc() override;

    QCheckBox* TodoCheck() const { return todo_; }
    QCheckBox* BookmarkCheck() const { return bookmark_; }
    QCheckBox* ColorCheck() const { return color_; }
    QCheckBox* HolidayCheck() const { return holiday_; }
    QComboBox* DependencyList() const { return dependency_; }
    QComboBox* AccessList() const { return access_; }
    QTextEdit* OwnerText() const { return owner_text_; }
    QPushButton* OwnerButton() const { return owner_button_; }
    QTreeWidget* RuleList() const { return rules_; }
    QPushButton* AddButton() const { return add_; }
    QPushButton* EditButton() const { return edit_; }
    QPushButton* DeleteButton() const { return delete_; }
    QComboBox* AutoDeleteList() const { return auto_delete_; }
    QLineEdit* CreatedEdit() const { return created_; }
    QLineEdit* ModifiedEdit() const { return modified_; }
    QLineEdit* IdEdit() const { return id_; }

    // The handlers of the controls (a click or a choice runs them).
    void ToggleTodo();
    void ToggleBookmark();
    void EditHolidays();
    void EditColor();
    void EditOwners();
    void SetAccessMode(int mode);
    void SetDependency(int relationship);
    void AddRule();
    // The rule of the selected row; nothing without a selected row.
    void EditRule();
    void DeleteRule();
    void SetAutoDeleteLimit(int index);

    // UM_PAGE_FOCUS as every page, but the focus never stays in the owner
    // text: it goes on to the rule list.
    intptr_t OnAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

protected:
    // The wheel over any control of the page scrolls the page's host: a
    // combo box or the rule list under the mouse never takes it.
    bool eventFilter(QObject* watched, QEvent* event) override;

    void OnModifiedTask(const void* sender) override;
    void OnSelchangeTask(uintptr_t sender) override;
    void OnSettingsChanged() override;
    void UpdatePage() override;

private:
    // The single task when it may be changed, else null.
    CTask* EditableTask() const;
    // Commits the noted change, announces it (sender: the page or none) and
    // reloads.
    void Finish(bool fromPage);
    int SelectedRule() const;
    void UpdateGeneral(CTask* task);
    void UpdateRules(CTask* task);
    void UpdateChecks(CTask* task);
    void UpdateInfo(CTask* task);
    void UpdateRuleButtons();
    // Passes a wheel turned over the page to the host above it.
    void ForwardWheel(const QWheelEvent& event);
    // When the focus sits in the owner text, moves it to the rule list and
    // leaves the owner text without a selection, at its start.
    void MoveFocusFromOwnerText();

    QCheckBox* todo_;
    QCheckBox* bookmark_;
    QCheckBox* color_;
    QCheckBox* holiday_;
    QComboBox* dependency_;
    QComboBox* access_;
    QTextEdit* owner_text_;
    QPushButton* owner_button_;
    QTreeWidget* rules_;
    QPushButton* add_;
    QPushButton* edit_;
    QPushButton* delete_;
    QComboBox* auto_delete_;
    QLineEdit* created_;
    QLineEdit* modified_;
    QLineEdit* id_;

    bool editable_ = false;
    bool rules_editable_ = false;
    bool folder_ = false;
    int shown_rule_count_ = 0;
    int shown_todo_ = -1;
    int shown_holiday_ = -1;
    int shown_bookmark_ = -1;
    int shown_color_ = -1;
    int shown_limit_ = -1;
    bool initialised_ = false;
};
