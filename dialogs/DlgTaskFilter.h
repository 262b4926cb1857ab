// The filter editor: the name, the "空のフォルダを表示しない" switch and the
// condition tree of one filter. Conditions are composed in the seven
// condition panes (DlgTaskFilterPane.h), stacked at one place, and added as
// an alternative ("↓ 追加(OR)", a sibling) or a narrowing ("→
// 絞込条件として追加(AND)", a child) of the selected condition, or replace
// it. Tree edits change the filter object at once (the list dialog hands the
// editor a copy); the name and the switch are written by OK only. Message
// boxes go through the UI services. UI thread only.
#pragma once

#include "model/TaskFilter.h"

#include <QDialog>

#include <vector>

class CDlgTaskFilterPane;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

class CDlgTaskFilter : public QDialog {
public:
    explicit CDlgTaskFilter(QWidget* parent = nullptr);
    ~CDlgTaskFilter() override;

    // Before the dialog is shown: the filter to edit (default: a new one).
    void SetFilter(TaskFilterPtr filter);
    const TaskFilterPtr& Filter() const { return filter_; }

    int PaneCount() const { return static_cast<int>(panes_.size()); }
    CDlgTaskFilterPane* Pane(int index) const { return panes_[static_cast<size_t>(index)]; }
    int CurrentKind() const { return current_; }
    void SelectKind(int index);
    // The condition of the selected tree item, or null.
    CTaskFilterCondition* SelectedCondition() const;
    // Selects the tree item of the condition (anywhere in the tree).
    bool SelectCondition(const CTaskFilterCondition* condition);

    QLineEdit* NameEdit() const { return name_; }
    QCheckBox* RemoveEmptyCheck() const { return remove_empty_; }
    QComboBox* KindList() const { return kinds_; }
    QTreeWidget* Tree() const { return tree_; }
    QPushButton* AddOrButton() const { return add_or_; }
    QPushButton* AddAndButton() const { return add_and_; }
    QPushButton* ReplaceButton() const { return replace_; }
    QPushButton* DeleteButton() const { return delete_; }
    QPushButton* OkButton() const { return ok_; }

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Makes a pane of the class, stacks it and appends its caption to the
    // kind list; returns its index.
    template <class Pane>
    int AddPane();
    void LoadFilter();
    void RebuildTree(const CTaskFilterCondition* select);
    void InsertTreeItems(QTreeWidgetItem* parent, const CTaskFilterCondition& node);
    void LoadSelectedIntoPane();
    void OnAddOr() { AddFromPane(false); }
    void OnAddAnd() { AddFromPane(true); }
    void AddFromPane(bool asChild);
    void OnReplace() { ReplaceFromPane(); }
    void ReplaceFromPane();
    void OnDelete();
    // Unlinks the first occurrence of the condition (depth first below the
    // root) with its subtree; false when it is not in the tree.
    bool RemoveCondition(const CTaskFilterCondition* condition);
    void OnOK();
    void SetEditButtons(bool on);

    TaskFilterPtr filter_;
    std::vector<CDlgTaskFilterPane*> panes_;
    int current_ = 0;
    bool rebuilding_ = false;
    QLineEdit* name_ = nullptr;
    QCheckBox* remove_empty_ = nullptr;
    QComboBox* kinds_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    QPushButton* add_or_ = nullptr;
    QPushButton* add_and_ = nullptr;
    QPushButton* replace_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* help_ = nullptr;
};
