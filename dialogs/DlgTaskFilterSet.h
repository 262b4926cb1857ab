// The filter list dialog "フィルタ": the saved filters with a summary of
// their conditions; adds, edits (through the filter editor), deletes,
// reorders, exports and imports them. It works on its own copy of the set
// read from "filter.xml" and writes it back only on OK, then announces the
// change (settings changed, then tasks modified), on which the frame
// reloads its set.
//
// A "filter.xml" that exists but cannot be read is never overwritten
// silently: the dialog says so when it opens, and its save first keeps a
// copy of the damaged file beside it ("filter.xml.bak"). A failed write is
// reported with an error box and announces nothing; so is an import of a
// file that is not read, is no well-formed XML, or is no filter file. Message boxes go
// through the UI services; the editor and the file choosers run through
// replaceable functions (the defaults run them modally). UI thread only.
#pragma once

#include "model/TaskFilterSet.h"

#include <QDialog>

#include <functional>
#include <string>

class CDlgTaskFilter;
class QPushButton;
class QTreeWidget;

class CDlgTaskFilterSet : public QDialog {
public:
    using EditorRunner = std::function<bool(CDlgTaskFilter& editor)>;
    using SaveChooser = std::function<std::wstring(const std::wstring& suggested)>;
    using OpenChooser = std::function<std::wstring()>;

    // The preselection of the chart's "＋" tab: a new filter.
    static constexpr int kNewFilter = -3;
    static constexpr int kMaxFilters = 50;

    // Reads the set from `path` (default: the settings folder's "filter.xml").
    explicit CDlgTaskFilterSet(QWidget* parent = nullptr, const std::wstring& path = std::wstring());
    ~CDlgTaskFilterSet() override;

    void SetPreselected(int index) { preselected_ = index; }
    void SetEditorRunner(EditorRunner runner) { run_editor_ = std::move(runner); }
    void SetSaveChooser(SaveChooser chooser) { choose_save_ = std::move(chooser); }
    void SetOpenChooser(OpenChooser chooser) { choose_open_ = std::move(chooser); }

    // Runs the dialog: a saved filter preselected is edited at once and the
    // set saved without showing the list; kNewFilter runs the editor on a new
    // filter and saves only when one was added; otherwise the list is shown
    // modally. The dialog's result.
    int Run();
    // Handles the preselection; true when the run is over without showing
    // the list.
    bool RunPreselected();

    const CTaskFilterSet& Set() const { return set_; }
    bool IsDamaged() const { return damaged_; }
    // The index of the selected row, or -1.
    int SelectedRow() const;
    void SelectRow(int index);

    QTreeWidget* List() const { return list_; }
    QPushButton* AddButton() const { return add_; }
    QPushButton* DeleteButton() const { return delete_; }
    QPushButton* EditButton() const { return edit_; }
    QPushButton* UpButton() const { return up_; }
    QPushButton* DownButton() const { return down_; }
    QPushButton* ExportButton() const { return export_; }
    QPushButton* ImportButton() const { return import_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

    // The text of the "条件" cell of a filter.
    static std::wstring ConditionSummary(const CTaskFilter& filter);
    // The export's suggested file name in the folder (may be empty).
    static std::wstring ExportFileName(const std::wstring& folder);

    bool OnAdd();
    void OnEdit();
    void OnDelete();
    void OnUp();
    void OnDown();
    void OnExport();
    void OnImport();
    // Saves the set, announces the change and ends with OK; a failed save
    // is reported and the dialog stays open.
    void OnOK();
    void accept() override { OnOK(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillList();
    void UpdateButtons();
    bool RunEditor(CDlgTaskFilter& editor);
    // Writes the set; false (reported) when the file could not be written.
    bool SaveSet();

    CTaskFilterSet set_;
    std::wstring path_;
    bool damaged_ = false;
    int preselected_ = -1;
    EditorRunner run_editor_;
    SaveChooser choose_save_;
    OpenChooser choose_open_;
    QTreeWidget* list_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* edit_ = nullptr;
    QPushButton* up_ = nullptr;
    QPushButton* down_ = nullptr;
    QPushButton* export_ = nullptr;
    QPushButton* import_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* help_ = nullptr;
};
