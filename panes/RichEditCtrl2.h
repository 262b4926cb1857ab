// The rich edit of the property pages and notices: a text edit that marks
// links, has its own context menu and keys for cut, copy and paste (always
// plain text), simple character formatting where its owner allows it, the
// timestamp, the word-wrap switch, and its whole content as RTF. Tab moves
// the focus on rather than typing a tab character.
#pragma once

#include "panes/LinkMarking.h"
#include "panes/RichEditCommands.h"

#include <QTextCursor>
#include <QTextEdit>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QAction;
class QMenu;

class CRichEditCtrl2 : public QTextEdit {
public:
    // `richFormatting` allows the formatting commands and selects the menu
    // that offers them.
    explicit CRichEditCtrl2(bool richFormatting = false, QWidget* parent = nullptr);
    ~CRichEditCtrl2() override;

    // Written by the owner directly. MarkLinks does nothing while
    // link_marking is false.
    bool link_marking = true;
    LinkKinds link_kinds;

    // Called with the whole linked range [start, end) (positions of the
    // document, a paragraph break counting one) when the left button is
    // released over a link. The owner decides what the link does.
    std::function<void(int start, int end)> on_link_click;
    // Runs the context menu at the global point; choosing an item triggers
    // its action, which carries out the command. By default the menu's own
    // modal loop; tests replace it.
    std::function<void(QMenu& menu, const QPoint& globalPos)> run_menu;

    bool IsRichFormatting() const { return rich_formatting_; }
    bool IsFormatted() const { return formatted_; }
    bool IsWordWrap() const { return word_wrap_; }

    // Marks every link of the enabled kinds (adding to the links already
    // marked; marking never removes one), then scrolls vertically to
    // `scrollPosition`, or keeps the current position when it is -1.
    void MarkLinks(int scrollPosition);
    // The linked ranges, merged where they overlap, in order of their start.
    std::vector<std::pair<int, int>> GetLinkRanges() const;

    // The whole content as RTF (ASCII only).
    std::string GetRtf() const;
    // Replaces the content with the RTF text; the text takes the control's
    // font face and size and keeps its colours, bold and indents. The whole
    // text is selected afterwards. False, with the control empty, when the
    // text is not RTF.
    bool SetRtf(std::string_view rtf);

    // The selection (or, without one, the format for typing) gets automatic
    // colours, no bold, no strike-out, and its paragraphs a start indent of 0.
    void ResetFormat();
    // A change of the flag first resets the formatting of the whole text;
    // then the links are marked again.
    void SetFormatted(bool formatted);
    void SetWordWrap(bool wrap);
    // Sets the text `padding` pixels in from the box's sides and top, the
    // document itself without margins, and `bottom` blank pixels under the
    // text: a box whose text area holds whole lines scrolls by whole lines,
    // so that no line shows in part. The padding shows the box's base colour.
    void SetLinePadding(int padding, int bottom);

    // Carries out one of the control's commands (ID_REDIT_...); commands that
    // change the text do nothing on a read-only control.
    void RunCommand(int id);
    RichEditState GetState() const;
    // The command's action (shared by both menus), or null.
    QAction* GetAction(int id) const;
    // Gives every action its enabled and checked state.
    void UpdateCommandStates();
    // The context menu for the control's current state (with formatting
    // commands where they are allowed); the caller owns it.
    std::unique_ptr<QMenu> CreateContextMenu();

    // The text from `start` to `end` with paragraph and line breaks as "\n".
    QString GetTextRange(int start, int end) const;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    // The command a key stands for, or 0.
    static int AcceleratorCommand(const QKeyEvent& event);
    // The document position of the character under a viewport point, or -1.
    int CharacterAt(const QPoint& viewportPos) const;
    // The merged linked range that holds the character, or {-1, -1}.
    std::pair<int, int> LinkAt(int position) const;
    void ApplyLinkSelections();
    void MergeFormat(const QTextCharFormat& modifier);
    void Indent(int twips);
    void CopySelection();

    bool rich_formatting_;
    bool formatted_ = false;
    bool word_wrap_ = true;
    // A marked link: its text as a selection that moves with the edits
    // around it, its kind and the length of its prefix when it was marked.
    struct MarkedLink {
        QTextCursor cursor;
        int kind = 0;
        int prefix_length = 0;
    };
    std::vector<MarkedLink> links_;
    std::map<int, QAction*> actions_;
};
