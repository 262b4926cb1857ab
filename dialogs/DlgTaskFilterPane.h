// The condition panes of the filter editor: one small widget per kind of
// condition, owning one condition object of its kind and the controls that
// set its values. The editor drives a pane only through Load (controls from
// the condition), Store (condition from the controls, returned) and Valid;
// what it puts into the filter is always a copy of the pane's condition.
//
// A list left without a selection (after loading a value the list lacks)
// keeps the condition's value for that field. Enter and Escape pressed
// inside a pane are swallowed: they neither close the editor nor the pane.
// UI thread only.
#pragma once

#include "dialogs/FilterPaneItems.h"
#include "model/TaskFilterCondition.h"

#include <QString>
#include <QWidget>

#include <vector>

class QComboBox;
class QHBoxLayout;

class CDlgTaskFilterPane : public QWidget {
public:
    const QString& Caption() const { return caption_; }
    const TaskFilterConditionPtr& Condition() const { return condition_; }

    // Sets the controls from the condition.
    virtual void Load() = 0;
    // Writes the controls into the condition and returns it.
    TaskFilterConditionPtr Store();
    // Whether the pane's condition may be added; the text pane stores first.
    virtual bool Valid() { return true; }

protected:
    CDlgTaskFilterPane(QWidget* parent, TaskFilterConditionPtr condition, const QString& caption);
    virtual void StoreControls() = 0;
    void keyPressEvent(QKeyEvent* event) override;

    // A drop-down list of the items, appended to the pane's row.
    QComboBox* AddList(const std::vector<filterpane::Item>& items, const char* name);
    // A static text appended to the pane's row.
    void AddLabel(const QString& text);
    QHBoxLayout* Row() const { return row_; }
    // The item data of the list's selection into `value`; false, the value
    // left as it was, without a selection.
    static bool ReadData(const QComboBox* list, int32_t& value);
    // Selects the item (-1: none).
    static void Select(QComboBox* list, int index);
    // Selects the first item whose data is `value` plus `bias`, else the
    // first whose data is `bias` (the value 0), else none.
    static void SelectComboByValue(QComboBox* list, int32_t value, int32_t bias = filterpane::kValueBias);

private:
    TaskFilterConditionPtr condition_;
    QString caption_;
    QHBoxLayout* row_ = nullptr;
};
