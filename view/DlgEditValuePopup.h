// CDlgEditValuePopup: the one in-place editor of the task list. A hidden
// child of the list's viewport that is laid exactly over the cell being
// edited: a one-line text editor, or an editable drop-down of choices when
// the column's settings give them. The typed value goes back into the task
// through the document's change protocol (note, change, commit, notice).
// While it is open the auto-save countdown is held off; the main window hears
// UM_INPLACE_EDIT with 0 when editing starts and 1 when it ends.
//
// Keys in the text editor: Left at the start and Right at the end (nothing
// selected) write back and ask the list to move on to the previous or next
// column; Up and Down write back; Enter writes back and closes; Escape closes
// without writing. Losing the focus writes back and closes. UI thread only.
#pragma once

#include "model/Task.h"

#include <QFont>
#include <QRect>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class CProfile;
class CVornDoc;
class QComboBox;
class QLineEdit;

class CDlgEditValuePopup : public QWidget {
public:
    static constexpr int kDialogId = 190;
    static constexpr int kEditId = 1169;
    static constexpr int kComboId = 1321;
    // The drop-down's list reaches this much below the cell.
    static constexpr int kDropHeight = 200;

    explicit CDlgEditValuePopup(QWidget* parent);

    void SetDocument(CVornDoc* doc) { doc_ = doc; }
    // The settings the column settings are read from; null: the
    // application's (none: no column has settings).
    void SetSettings(const CProfile* settings) { settings_ = settings; }
    // Called with (display column, next) when the editor asks the list to
    // edit the next (true) or previous (false) editable column.
    void SetMoveRequest(std::function<void(int, bool)> request) { move_request_ = std::move(request); }

    // The "Default" and "List" of the data column's settings (empty texts
    // for missing keys); false, both empty, when it has none.
    bool GetColumnSetting(int dataColumn, std::wstring& defaultTemplate, std::wstring& list) const;
    // Opens the editor over the cell (viewport coordinates of the list).
    void BeginEdit(CTask* task, int displayColumn, int lastColumn, int dataColumn, const QRect& cell);
    // Writes the edited value back once per opening (see the class comment).
    void CommitEdit();
    // Hides an open editor without writing anything back.
    void CloseEdit();
    // Leaves an open editor as losing the focus does: writes back and hides.
    void FinishEdit() { Leave(); }
    // Point size in tenths and face name.
    void SetEditFont(int tenthsOfPoint, const QString& face);

    bool IsOpen() const { return open_; }
    bool IsPending() const { return pending_; }
    bool HasChoices() const { return !choices_.empty(); }
    const std::vector<std::wstring>& Choices() const { return choices_; }
    const std::wstring& OpeningText() const { return opening_text_; }
    const std::wstring& DefaultTemplate() const { return default_template_; }
    int DisplayColumn() const { return display_column_; }
    int DataColumn() const { return data_column_; }
    const QRect& CellRect() const { return cell_rect_; }
    const QRect& DropRect() const { return drop_rect_; }
    QLineEdit* TextEditor() const { return edit_; }
    QComboBox* ChoiceEditor() const { return combo_; }
    // The control that takes the typing now.
    QWidget* ActiveEditor() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Loss of focus: write back, hide, tell the main window, repaint the list.
    void Leave();
    bool HandleEditKey(int key);
    std::wstring CurrentText() const;
    void NotifyInplaceEdit(bool ended);

    CVornDoc* doc_ = nullptr;
    const CProfile* settings_ = nullptr;
    std::function<void(int, bool)> move_request_;
    bool open_ = false;
    bool pending_ = false;
    TaskRef task_ref_;
    QRect cell_rect_;
    QRect drop_rect_;
    std::wstring opening_text_;
    std::vector<std::wstring> choices_;
    std::wstring default_template_;
    QFont font_;
    int display_column_ = 0;
    int last_column_ = 0;
    int data_column_ = 0;
    QLineEdit* edit_ = nullptr;
    QComboBox* combo_ = nullptr;
};
