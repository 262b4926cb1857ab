// The task page "基本": the state check boxes (actual begin, actual end,
// stop), the priority, the progress flag with its three values, the name and
// the comment of the one selected task, each change written into the task at
// once. A click commits at once; typing in the name, the comment or a value
// is one deferred burst (DeferredTaskCommit), committed when the field loses
// the focus or 300 ms after the last change. A splitter between the name and
// the comment sets the name's height ([Property.Basic] "NameCY"). The
// comment's links follow the settings of [Property.Comment].
#pragma once

#include "panes/AutoSaveHold.h"
#include "panes/BasicPageRules.h"
#include "panes/CommentLinks.h"
#include "panes/DeferredTaskCommit.h"
#include "panes/PropPage.h"

#include "shell/frame/FindRequest.h"

#include <memory>
#include <optional>

class CRichEditCtrl2;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class CPropPageBasic : public CPropPage {
public:
    static constexpr int kDialogId = 141;

    explicit CPropPageBasic(CVornDoc* doc, QWidget* parent = nullptr);
    ~CPropPageBasic() override;

    // UM_PAGE_FOCUS gives the focus to the comment when the page is shown;
    // UM_PAGE_HAS_FOCUS answers 1 exactly when the comment has it.
    intptr_t OnAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

    // The fields a store takes from the controls; the others stay as the
    // task holds them.
    enum StoreFields { kStoreName = 1, kStoreComment = 2, kStorePriority = 4, kStoreValues = 8, kStoreAll = 15 };
    // Writes the controls' values into the task (deferred while the focus
    // is in a text field); nothing while loading or when nothing differs.
    // A box's change stores that box alone, so that a field the user did not
    // touch keeps the very text the task holds (a comment's line breaks as
    // read, its formatted text as stored) instead of the box's rendering.
    void StoreToTask(int fields = kStoreAll);
    // Commits a deferred burst now (what the timer and a field's loss of
    // focus do).
    DeferredTaskCommit& Deferred() { return deferred_; }
    // Replaces what following a comment link does (tests).
    void SetLinkHost(std::unique_ptr<CommentLinkHost> host) { link_host_ = std::move(host); }
    int NameHeight() const { return name_height_; }
    void SetNameHeight(int height);
    // The whole lines the name box shows at its height, as applied to it.
    const basicpage::NameLines& NameLinesShown() const { return name_lines_; }
    // The task the page last loaded.
    CTask* ShownTask() const { return shown_; }

protected:
    void OnModifiedTask(const void* sender) override;
    void OnSelchangeTask(uintptr_t sender) override;
    void OnSettingsChanged() override;
    void UpdatePage() override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ToggleState(basicpage::StateCheck check);
    void ToggleProgress();
    void NameChanged();
    void CommentChanged();
    // Follows the comment's link between the two positions.
    void OnLinkClick(int start, int end);
    // The comment's link kinds and word wrap from [Property.Comment].
    void LoadLinkSettings();
    void LoadComment(const CTask* task);
    // The box shows the task's memo as the task holds it (text, format, bytes).
    bool CommentShows(const CTask& task) const;
    // The name or the comment box takes typing, or not and looks so.
    void ShowTextReadOnly(CRichEditCtrl2* edit, bool readOnly);
    void ShowValueArea(const CTask* task, basicpage::Mode mode);
    void EndSplitterDrag();
    int NameTextHeight() const;
    // The height of a line of the name, and the whole lines the name box
    // shows at its height (applied to the box).
    int NameLineHeight() const;
    void ApplyNameLines();

    QCheckBox* state_checks_[3];
    QLabel* priority_label_;
    QRadioButton* priorities_[5];
    QButtonGroup* priority_group_;
    QCheckBox* progress_check_;
    QWidget* value_area_;
    QLineEdit* value_edits_[3];  // current, start, end
    QLabel* value_labels_[3];    // the values (or their captions) when the edits are hidden
    CRichEditCtrl2* name_;
    QWidget* splitter_;
    CRichEditCtrl2* comment_;

    bool updating_ = false;
    bool reloading_settings_ = false;
    CTask* shown_ = nullptr;
    // A formatted comment as the page loaded it: the task's texts and what
    // the box writes of them, which need not be the bytes the file held.
    // While the box writes that again, the task keeps its own bytes.
    struct LoadedRtf {
        const CTask* task = nullptr;
        std::wstring comment;
        std::string rtf;
        QString box_text;
        std::string box_rtf;
    } loaded_rtf_;
    int name_height_ = 26;
    basicpage::NameLines name_lines_;
    DeferredTaskCommit deferred_;
    // The splitter's drag: where it started and the automatic save held off.
    std::optional<AutoSaveHold> drag_hold_;
    int drag_start_y_ = 0;
    int drag_start_height_ = 0;
    // The value area's press that may switch the progress on.
    bool value_pressed_ = false;
    QPoint value_press_point_;
    FindRequest find_request_;
    std::unique_ptr<CommentLinkHost> link_host_;
};
